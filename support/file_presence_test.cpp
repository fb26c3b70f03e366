/*
 * Checks that fileExists is true only for a file that opens for reading and writing. The in-memory
 * tests look at the open itself and at injected errors, and the host test uses permissions and a
 * directory.
 */
#include "support/file_presence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "testkit/memory_file_system.h"

namespace {

// The in-memory file system with one file, under the faulting wrapper.
struct Files {
  Files() { memory.addFile("C:\\BBS\\CONFIG.QV", "config"); }
  MemoryFileSystem memory;
  FaultingFileSystem files{memory};
};

TEST(FileExists, OpensForReadingAndWritingAndClosesAtOnce) {
  Files f;
  EXPECT_TRUE(fileExists(f.files, "C:\\BBS\\CONFIG.QV"));
  ASSERT_EQ(f.memory.opened.size(), 1u);
  EXPECT_EQ(f.memory.opened[0].mode, OpenMode::kReadWrite);
  EXPECT_EQ(f.memory.opened[0].path, "C:\\BBS\\CONFIG.QV");
  // The test must not leave the file open, or repeated checks would use up the file handles.
  EXPECT_EQ(f.memory.openFiles(), 0);
  EXPECT_FALSE(fileExists(f.files, "C:\\BBS\\NONE.QV"));
}

TEST(FileExists, AnyFailedOpenCountsAsMissing) {
  for (std::uint16_t code : {DosError::kFileNotFound, DosError::kPathNotFound,
                             DosError::kAccessDenied, DosError::kTooManyOpenFiles}) {
    // Set up afresh for each code, so that no fault or count is carried over from the pass before.
    Files f;
    f.files.arm({.kind = FaultKind::kFail, .atCall = 1, .error = code});
    EXPECT_FALSE(fileExists(f.files, "C:\\BBS\\CONFIG.QV")) << code;
    // The file is there, so a false answer proves something only if the fault was really met.
    EXPECT_TRUE(f.files.fired) << code;
  }
}

TEST(FileExists, OnTheHostAReadOnlyFileCountsAsMissing) {
  TestHost test;
  std::string writable = test.writeFile("AREA/GOOD.ZIP", "data");
  std::string readOnly = test.writeFile("AREA/LOCKED.ZIP", "data");
  // Leaves the file readable by all and writable by none, so only the writing half of the open can
  // fail.
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  EXPECT_TRUE(fileExists(test.host().files, writable));
  EXPECT_FALSE(fileExists(test.host().files, readOnly));
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA/NONE.ZIP")));
  // A directory is there by name but does not open as a file, so it counts as missing.
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA")));
}

}  // namespace
