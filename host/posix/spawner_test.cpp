#include "host/posix/spawner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testkit/fake_host.h"

namespace fs = std::filesystem;

namespace {

// True while the process runs: it has a /proc entry and is no zombie.
bool isRunning(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A killed process takes a moment to go.
bool goneSoon(const std::string& pid) {
  for (int i = 0; i < 100 && isRunning(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !isRunning(pid);
}

class PosixSpawnerLimits : public ::testing::Test {
 protected:
  // Runs the script in /bin/sh with the test's folder as $1.
  SpawnResult runShell(const std::string& script, const ChildLimits& limits) {
    SpawnOptions options;
    options.limits = limits;
    auto start = std::chrono::steady_clock::now();
    SpawnResult result = spawner.run("/bin/sh", {"-c", script, "sh", dir}, options);
    elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count();
    return result;
  }
  std::string pidFile() const {
    std::ifstream in(dir + "/pid");
    std::string pid;
    in >> pid;
    return pid;
  }

  TestHost testHost;
  PosixSpawner spawner;
  std::string dir = testHost.root().string();
  long long elapsedMs = 0;
};

TEST_F(PosixSpawnerLimits, TimeLimitEndsTheChildAndEverythingItStarted) {
  ChildLimits limits;
  limits.timeLimitMs = 300;
  SpawnResult result = runShell("sleep 30 & echo $! > \"$1/pid\"; sleep 30", limits);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_EQ(result.exitStatus, 128 + 15);  // the TERM ended it
  EXPECT_GE(elapsedMs, 300);
  EXPECT_LT(elapsedMs, 1500);  // no grace was needed
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
}

TEST_F(PosixSpawnerLimits, ChildThatIgnoresTheTermIsKilledAfterTheGrace) {
  ChildLimits limits;
  limits.timeLimitMs = 200;
  limits.graceMs = 300;
  // The job takes the ignored TERM from the shell.
  SpawnResult result =
      runShell("trap '' TERM; sleep 30 & echo $! > \"$1/pid\"; wait", limits);
  EXPECT_EQ(result.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_EQ(result.exitStatus, 128 + 9);
  EXPECT_GE(elapsedMs, 500);
  EXPECT_LT(elapsedMs, 2000);
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
}

TEST_F(PosixSpawnerLimits, JobThatAChildLeavesRunningEndsWithIt) {
  SpawnResult result = runShell("sleep 30 & echo $! > \"$1/pid\"", {});
  EXPECT_EQ(result.stoppedBy, ChildStop::kNone);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_LT(elapsedMs, 1500);
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
}

TEST_F(PosixSpawnerLimits, NoFileGrowsPastTheFileSizeLimit) {
  ChildLimits limits;
  limits.fileSizeLimitBytes = 64 * 1024;
  SpawnResult result = runShell("head -c 10000000 /dev/zero > \"$1/big\"", limits);
  EXPECT_TRUE(result.started);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_EQ(result.stoppedBy, ChildStop::kNone);  // the host stopped it, not the parent
  EXPECT_EQ(fs::file_size(dir + "/big"), 64u * 1024u);
  // The parent's own files know no such limit.
  std::ofstream(dir + "/mine", std::ios::binary) << std::string(200 * 1024, 'm');
  EXPECT_EQ(fs::file_size(dir + "/mine"), 200u * 1024u);
}

TEST_F(PosixSpawnerLimits, ChildThatFillsTheWatchedDirectoryIsEnded) {
  fs::create_directory(dir + "/out");
  ChildLimits limits;
  limits.timeLimitMs = 20000;
  limits.watchedDirectory = dir + "/out";
  limits.directoryLimitBytes = 40 * 4096;
  SpawnResult result =
      runShell("i=0; while :; do i=$((i+1)); : > \"$1/out/F$i\"; done", limits);
  EXPECT_EQ(result.stoppedBy, ChildStop::kDirectoryLimit);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_LT(elapsedMs, 3000);
}

TEST_F(PosixSpawnerLimits, FileSizeLimitThatEndsAProgramIsToldApart) {
  ChildLimits limits;
  limits.fileSizeLimitBytes = 4096;
  // The shell's own exit says that its last program was ended so; a program ended itself
  // says it through its signal.
  SpawnResult viaShell = runShell("head -c 100000 /dev/zero > \"$1/big\"", limits);
  EXPECT_TRUE(viaShell.endedByFileSize);
  EXPECT_NE(viaShell.exitStatus, 0);
  SpawnResult fine = runShell("head -c 100 /dev/zero > \"$1/small\"", limits);
  EXPECT_FALSE(fine.endedByFileSize);
  EXPECT_EQ(fine.exitStatus, 0);
}

TEST_F(PosixSpawnerLimits, StandardOutputGoesToANewFileAndNeverThroughALink) {
  SpawnOptions options;
  options.outputFile = dir + "/out.txt";
  SpawnResult result = spawner.run("/bin/sh", {"-c", "echo listed"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(testHost.readFile("out.txt"), "listed\n");
  fs::create_symlink(dir + "/target", dir + "/link");
  options.outputFile = dir + "/link";
  EXPECT_FALSE(spawner.run("/bin/sh", {"-c", "echo x"}, options).started);
  EXPECT_FALSE(fs::exists(dir + "/target"));
}

TEST_F(PosixSpawnerLimits, StandardErrorGoesToItsOwnNewFileOrIntoTheOutputsFile) {
  SpawnOptions options;
  options.outputFile = dir + "/out.txt";
  options.errorFile = dir + "/said.txt";
  EXPECT_EQ(spawner.run("/bin/sh", {"-c", "echo listed; echo said >&2"}, options).exitStatus, 0);
  EXPECT_EQ(testHost.readFile("out.txt"), "listed\n");
  EXPECT_EQ(testHost.readFile("said.txt"), "said\n");
  options.outputFile = dir + "/both.txt";
  options.errorFile = options.outputFile;
  EXPECT_EQ(spawner.run("/bin/sh", {"-c", "echo listed; echo said >&2"}, options).exitStatus, 0);
  EXPECT_EQ(testHost.readFile("both.txt"), "listed\nsaid\n");
  // Made new, never through a link.
  fs::create_symlink(dir + "/target", dir + "/link");
  options.outputFile = dir + "/out2.txt";
  options.errorFile = dir + "/link";
  EXPECT_FALSE(spawner.run("/bin/sh", {"-c", "echo x >&2"}, options).started);
  EXPECT_FALSE(fs::exists(dir + "/target"));
}

TEST_F(PosixSpawnerLimits, WorkerReturnsItsStatusAndReportAndIsHeldToTheLimits) {
  std::string report;
  SpawnResult done = spawner.runWorker(
      [](std::string& out) {
        out = "from the worker";
        return 7;
      },
      SpawnOptions{}, &report);
  EXPECT_TRUE(done.started);
  EXPECT_EQ(done.exitStatus, 7);
  EXPECT_EQ(report, "from the worker");

  SpawnOptions options;
  options.limits.timeLimitMs = 300;
  options.limits.graceMs = 200;
  auto start = std::chrono::steady_clock::now();
  SpawnResult endless = spawner.runWorker(
      [](std::string& out) {
        out = "never sent";
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
      },
      options, &report);
  long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  EXPECT_EQ(endless.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_LT(tookMs, 3000);
  EXPECT_EQ(report, "");
}

TEST_F(PosixSpawnerLimits, ChildReadsTheNullDeviceAndHasNoTerminal) {
  // Its standard input is the null device, and /proc gives 0 for its controlling
  // terminal: a session of its own, outside any terminal's foreground group.
  SpawnResult result = runShell(
      "[ \"$(readlink /proc/self/fd/0)\" = /dev/null ] || exit 3\n"
      "read -r _ _ _ _ _ _ tty _ < /proc/$$/stat; [ \"$tty\" = 0 ] || exit 4\n"
      "(exec 3</dev/tty) 2>/dev/null && exit 5; exit 0",
      {});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(PosixSpawnerLimits, ProgramThatCannotStartThroughTheGuardIsReportedAsBefore) {
  SpawnResult result = spawner.run(dir + "/no-such-program", {}, {});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.errorCode, DosError::kFileNotFound);
}

TEST_F(PosixSpawnerLimits, WorkerEndsAtItsMemoryAndProcessorBounds) {
  std::string report;
  if (PosixSpawner::boundsWorkerMemory()) {
    SpawnOptions options;
    options.limits.workerMemoryBytes = 64u * 1024 * 1024;
    SpawnResult greedy = spawner.runWorker(
        [](std::string&) {
          static char* volatile kept = nullptr;
          kept = new char[256u * 1024 * 1024];
          kept[0] = 1;
          return 0;
        },
        options, &report);
    EXPECT_EQ(greedy.stoppedBy, ChildStop::kMemoryLimit);
    SpawnResult modest = spawner.runWorker(
        [](std::string&) {
          static char* volatile kept = nullptr;
          kept = new char[16u * 1024 * 1024];
          kept[0] = 1;
          return 0;
        },
        options, &report);
    EXPECT_EQ(modest.stoppedBy, ChildStop::kNone);
    EXPECT_EQ(modest.exitStatus, 0);
  }
  SpawnOptions options;
  options.limits.workerProcessorSeconds = 1;
  options.limits.timeLimitMs = 20000;
  auto start = std::chrono::steady_clock::now();
  SpawnResult spinning = spawner.runWorker(
      [](std::string&) {
        volatile unsigned long counter = 0;
        for (;;) counter = counter + 1;
        return 0;
      },
      options, &report);
  EXPECT_EQ(spinning.stoppedBy, ChildStop::kProcessorTimeLimit);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

}  // namespace
