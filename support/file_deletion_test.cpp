/*
 * Checks deleteFile first over an in-memory file system whose calls can be made to fail, then on
 * the test host with written files. Both tests compare the returned code and then look at what
 * became of the file.
 */
#include "support/file_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(DeleteFile, ReturnsTheDosCodeOfTheRemove) {
  Files f;
  f.memory.addFile("C:\\TEMP\\FILE_ID.DIZ", "x");
  f.memory.addFile("X", "x");
  EXPECT_EQ(deleteFile(f.files, "C:\\TEMP\\FILE_ID.DIZ"), 0);
  EXPECT_EQ(f.memory.removed, std::vector<std::string>{"C:\\TEMP\\FILE_ID.DIZ"});
  // Armed after the first delete has gone through, so only the second meets the fault; no error is
  // named here, and access denied is what comes back.
  f.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kRemove, .atCall = 1});
  EXPECT_EQ(deleteFile(f.files, "X"), DosError::kAccessDenied);
  // A refused delete must leave the file with its content.
  EXPECT_EQ(f.memory.text("X"), "x");
}

TEST(DeleteFile, OnTheHostRemovesOrNamesTheError) {
  TestHost test;
  std::string list = test.writeFile("AREA/FILES.BBS", "x");
  EXPECT_EQ(deleteFile(test.host().files, list), 0);
  EXPECT_FALSE(test.exists("AREA/FILES.BBS"));
  // The directory is still there, so a second delete reports the file as not found; a missing
  // directory, below, has its own code.
  EXPECT_EQ(deleteFile(test.host().files, list), DosError::kFileNotFound);
  EXPECT_EQ(deleteFile(test.host().files, test.path("NOWHERE/FILES.BBS")),
            DosError::kPathNotFound);
}

}  // namespace
