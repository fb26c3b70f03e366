// A signal that ends the run while a duplicate is being copied takes the copy's part away
// with it, through the real file system and the run's signal handler.
#include "filebase/file_move.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "host/native_signal_cleanup.h"

namespace fs = std::filesystem;

namespace {

TEST(FileMoveSignalDeathTest, SignalDuringTheCopyRemovesItsPart) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TestHost testHost;
    fs::create_directories(testHost.path("DUPES"));
    std::string from = testHost.writeFile("FILES/FOO.ZIP", std::string(100000, 'x'));
    FaultingFileSystem spy{testHost.host().files};
    Host host = testHost.hostWith(spy);
    // The second batch of the copy meets the signal: the part holds the first by then.
    int writes = 0;
    spy.limitWrite = [&](const std::string& path, std::uint64_t,
                         std::size_t) -> std::optional<std::size_t> {
      if (path.find("DUPES") != std::string::npos && ++writes == 2) ::raise(signal);
      return std::nullopt;
    };
    EXPECT_EXIT(
        {
          installSignalCleanup();
          bool moved = false;
          (void)moveFile(host, from, testHost.path("DUPES/FOO.ZIP"), &moved,
                         MoveBudget{8192, 2});
          std::exit(0);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_TRUE(fs::is_empty(testHost.path("DUPES")));
    EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), std::string(100000, 'x'));
  }
}

// A run of another installation that moves its duplicates into the same directory sees
// the copy's lock and leaves the part alone while it grows; once whole, it is free.
TEST(FileMoveLockTest, ThePartHoldsItsLockWhileItGrows) {
  TestHost testHost;
  fs::create_directories(testHost.path("DUPES"));
  std::string from = testHost.writeFile("FILES/FOO.ZIP", std::string(100000, 'x'));
  FaultingFileSystem spy{testHost.host().files};
  Host host = testHost.hostWith(spy);
  // Another opening of the file tries the lock, as the other run would.
  FileSystem& other = testHost.host().files;
  auto lockedElsewhere = [&other](const std::string& path) {
    std::unique_ptr<FileLock> lock;
    return other.lockFile(path, 0, &lock).ok() && !lock;
  };
  int lockedWrites = 0;
  spy.limitWrite = [&](const std::string& path, std::uint64_t,
                       std::size_t) -> std::optional<std::size_t> {
    if (path.find("DUPES") != std::string::npos && lockedElsewhere(path)) ++lockedWrites;
    return std::nullopt;
  };
  bool moved = false;
  ASSERT_TRUE(moveFile(host, from, testHost.path("DUPES/FOO.ZIP"), &moved, MoveBudget{8192, 2}).ok());
  EXPECT_TRUE(moved);
  EXPECT_GT(lockedWrites, 3);
  EXPECT_FALSE(lockedElsewhere(testHost.path("DUPES/FOO.ZIP")));
}

// Through the host itself the kernel makes the copy: every byte arrives, whatever the
// size, the part's name is free again after each move, and its lock is let go.
TEST(FileMoveHostTest, TheHostsOwnCopyCarriesEveryByteAndLeavesNoPart) {
  TestHost testHost;
  fs::create_directories(testHost.path("DUPES"));
  const Host& host = testHost.host();
  FileSystem& other = testHost.host().files;
  for (std::size_t sizeBytes : {std::size_t{0}, std::size_t{1}, std::size_t{150},
                                std::size_t{70000}, std::size_t{3} << 20}) {
    SCOPED_TRACE(sizeBytes);
    std::string bytes(sizeBytes, '\0');
    for (std::size_t i = 0; i < sizeBytes; ++i) bytes[i] = static_cast<char>(i * 31 + i / 4093);
    std::string from = testHost.writeFile("FILES/FOO.ZIP", bytes);
    std::string to = testHost.path("DUPES/FOO.ZIP");
    bool moved = false;
    MoveEnd end = MoveEnd::kNoSource;
    ASSERT_TRUE(moveFile(host, from, to, &moved, MoveBudget{8192, 2}, &end).ok());
    EXPECT_TRUE(moved);
    EXPECT_EQ(end, MoveEnd::kMoved);
    EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), bytes);
    EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), bytes);  // the caller removes it
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testHost.path("DUPES"))) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"FOO.ZIP"});
    std::unique_ptr<FileLock> lock;
    ASSERT_TRUE(other.lockFile(to, 0, &lock).ok());
    EXPECT_TRUE(lock != nullptr);
  }
  EXPECT_TRUE(testHost.screen.text().empty());
}

}  // namespace
