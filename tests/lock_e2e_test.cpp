// Two runs on one installation: a run that finds the installation locked by another
// waits for it, gives up after MLDLOCKWAIT with exit code 75 and nothing changed, and
// goes on as soon as the holder is gone, also when the holder was killed. The programs
// run here wait in real time, as they must for a lock another process holds: the waits
// are kept to about a second, and each is bounded.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testkit/fake_host.h"
#include "host/native_file_system.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The test's own file system takes the lock without waiting, so its clock never runs.
FakeClock unusedClock;

class TwoRunsTest : public InstallationTest {
 protected:
  void SetUp() override { build(sampleDescription()); }

  std::string lockFile() const { return path("DATA/MELDITOR.LCK").string(); }

  // Every directory and file below the root, with the files' bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      std::string relative = fs::relative(entry.path(), root()).string();
      tree[relative] = entry.is_directory() ? "<dir>" : readFile(relative);
    }
    return tree;
  }
};

TEST_F(TwoRunsTest, ARunThatFindsTheInstallationHeldGivesUpAfterTheWaitChangingNothing) {
  NativeFileSystem files{DriveMap{}, unusedClock};
  std::unique_ptr<FileLock> holder;
  ASSERT_TRUE(files.lockFile(lockFile(), 0, &holder).ok());
  ASSERT_NE(holder, nullptr);
  const std::map<std::string, std::string> before = snapshot();

  // A real run and a dry run alike, side by side: each waits its second for the lock,
  // the two in one second, and is killed after 30 if it never gives up.
  const std::vector<std::vector<std::string>> runs = {{"-T"}, {"-N", "-T"}};
  std::vector<ChildRunResult> results(runs.size());
  std::vector<Clock::duration> waited(runs.size());
  std::vector<std::thread> runners;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runners.emplace_back([&, i] {
      const Clock::time_point start = Clock::now();
      results[i] = run(runs[i], {{"MLDLOCKWAIT", "1"}}, 30);
      waited[i] = Clock::now() - start;
    });
  }
  for (std::thread& runner : runners) runner.join();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const ChildRunResult& result = results[i];
    EXPECT_GE(waited[i], std::chrono::seconds(1));
    EXPECT_EQ(result.exitCode, 75);
    EXPECT_EQ(result.standardError,
              "MELDITOR: another run holds the installation (C:\\DATA\\MELDITOR.LCK); gave up "
              "after 1 second\n");
    // The banner and no more.
    EXPECT_EQ(rows(result).size(), 4u) << result.standardOutput;
  }
  EXPECT_EQ(snapshot(), before);
}

#if defined(_WIN32)
// The holder on Windows: this test program, running this test alone, takes the lock as a
// run does and waits to be killed (the minute is only its bound: it is killed long before).
TEST(TwoRunsHolder, DISABLED_HoldsTheLockUntilKilled) {
  const char* lock = std::getenv("MLDTEST_LOCK");
  const char* held = std::getenv("MLDTEST_HELD");
  ASSERT_TRUE(lock != nullptr && held != nullptr);
  NativeFileSystem files{DriveMap{}, unusedClock};
  std::unique_ptr<FileLock> holder;
  ASSERT_TRUE(files.lockFile(lock, 0, &holder).ok());
  ASSERT_NE(holder, nullptr);
  std::ofstream(held, std::ios::binary).flush();
  std::this_thread::sleep_for(std::chrono::seconds(60));
}
#endif

TEST_F(TwoRunsTest, AHolderKilledWhileTheRunWaitsLetsTheRunTossToTheEnd) {
  // The holder takes the lock, says so with a file outside the installation's folders,
  // and is killed a second or a few later; the kernel then drops its lock.
  const std::string held = path("HELD").string();
  ChildRunResult holderResult;
  std::thread holder([&] {
#if defined(_WIN32)
    // Killed five seconds after it started (TerminateProcess, exit code 137).
    holderResult = runChild(ChildRunRequest{
        MELDITOR_TESTS_BINARY,
        {"--gtest_also_run_disabled_tests",
         "--gtest_filter=TwoRunsHolder.DISABLED_HoldsTheLockUntilKilled"},
        {{"MLDTEST_LOCK", lockFile()}, {"MLDTEST_HELD", held}},
        {},
        5});
#else
    holderResult = runChild(ChildRunRequest{
        "/bin/sh",
        {"-c", "exec 9>>\"$1\"; flock -x 9 || exit 1; : >\"$2\"; sleep 1; kill -9 $$", "holder",
         lockFile(), held},
        {{"PATH", "/usr/bin:/bin"}},
        {}});
#endif
  });
  // The holder is another process: its lock is looked for until it is there, 20 seconds
  // at most.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!fs::exists(held) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(held)) << "the holder never took the lock";

  Clock::time_point start = Clock::now();
  ChildRunResult result = run({"-T"}, {{"MLDLOCKWAIT", "30"}}, 60);
  Clock::duration waited = Clock::now() - start;
  holder.join();

  EXPECT_EQ(holderResult.exitCode, 128 + 9);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, sampleTossHints());
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  std::vector<std::string> shown = rows(result);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Number of file records written: 7");
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), 5u);
  EXPECT_TRUE(fs::exists(lockFile()));
}

}  // namespace
