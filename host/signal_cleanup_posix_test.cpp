#include "host/signal_cleanup_posix.h"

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

// A private directory as the run makes one, with a tree in it.
std::string makePrivateDirectory() {
  std::string templ = (fs::temp_directory_path() / "MLDXXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) return {};
  fs::create_directories(fs::path(templ) / "A/B/C");
  std::ofstream(fs::path(templ) / "A/B/C/FILE_ID.DIZ") << "extracted";
  return templ;
}

// Ended by a signal, or (under a sanitizer, whose report takes the fault) by a failure.
bool endedByFault(int status) {
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST(SignalCleanupDeathTest, FaultOfTheProgramsOwnCodeRemovesThePrivateDirectoryFirst) {
  std::string dir = makePrivateDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePrivateDirectory(dir);
        volatile std::uintptr_t nowhere = 8;  // no page there
        *reinterpret_cast<volatile int*>(nowhere) = 1;
        std::exit(0);
      },
      endedByFault, "");
  EXPECT_FALSE(fs::exists(dir));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

TEST(SignalCleanupDeathTest, SignalFromOutsideEndsTheProcessByItselfAfterTheRemoval) {
  std::string dir = makePrivateDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EXIT(
      {
        installSignalCleanup();
        notePrivateDirectory(dir);
        ::kill(::getpid(), SIGUSR2);
        std::exit(0);
      },
      testing::KilledBySignal(SIGUSR2), "");
  EXPECT_FALSE(fs::exists(dir));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
