#include "host/posix/signal_cleanup.h"
#include "testkit/scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A private directory as the run makes one (MLD and six characters, the owner's alone),
// inside the test's own, with a tree in it; path is empty when it could not be made.
struct PrivateDirectory {
  PrivateDirectory() {
    fs::path dir = parent / "MLDa1B2c3";
    std::error_code error;
    fs::create_directories(dir / "A/B/C", error);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return;
    std::ofstream(dir / "A/B/C/FILE_ID.DIZ") << "extracted";
    path = dir.string();
  }
  ScopedTempDir parent{"mldcleanup-"};
  std::string path = {};
};

// Ended by a signal, or (under a sanitizer, whose report takes the fault) by a failure.
bool endedByFault(int status) {
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST(SignalCleanupDeathTest, FaultOfTheProgramsOwnCodeRemovesThePrivateDirectoryFirst) {
  PrivateDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePrivateDirectory(dir.path);
        volatile std::uintptr_t nowhere = 8;  // no page there
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        std::exit(0);
      },
      endedByFault, "");
  EXPECT_FALSE(fs::exists(dir.path));
}

TEST(SignalCleanupDeathTest, SignalFromOutsideEndsTheProcessByItselfAfterTheRemoval) {
  PrivateDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePrivateDirectory(dir.path);
        ::kill(::getpid(), SIGUSR2);
        std::exit(0);
      },
      testing::KilledBySignal(SIGUSR2), "");
  EXPECT_FALSE(fs::exists(dir.path));
}

// The spawner took an INT while a child ran; a HUP that comes after it ends the run by
// the INT all the same, and the private directory goes first.
TEST(SignalCleanupDeathTest, LaterSignalEndsTheProcessByTheFirstOneNoted) {
  PrivateDirectory dir;
  ASSERT_FALSE(dir.path.empty());
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePrivateDirectory(dir.path);
        noteEndingSignal(SIGINT);
        ::kill(::getpid(), SIGHUP);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_FALSE(fs::exists(dir.path));
}

TEST(SignalCleanupDeathTest, SignalRemovesThePartialFileButNotOneForgotten) {
  ScopedTempDir parent{"mldpartial-"};
  const std::string partial = (parent.path() / "~MLD0001.TMP").string();
  const std::string done = (parent.path() / "~MLD0002.TMP").string();
  std::ofstream(partial) << "part";
  std::ofstream(done) << "whole";
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePartialFile(done);
        forgetPartialFile(done);
        notePartialFile(partial);
        ::kill(::getpid(), SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(done));
}

}  // namespace
