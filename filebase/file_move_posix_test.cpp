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

#include "host/fake_host.h"
#include "host/faulting_file_system.h"
#include "host/signal_cleanup_posix.h"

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

}  // namespace
