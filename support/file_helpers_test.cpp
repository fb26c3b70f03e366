/*
 * Checks the file and clock helpers. Most file tests run on an in-memory file system under a
 * wrapper that can make a chosen call fail, which reaches DOS errors that are hard to provoke; two
 * others use real files through the test host. The clock tests set a fake time and compare the
 * finished text.
 */
#include "support/file_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/fake_host.h"
#include "host/faulting_file_system.h"
#include "host/memory_file_system.h"

namespace {

// The in-memory file system with one file, under the faulting wrapper.
struct Files {
  // The wrapper is built over memory, so memory has to stay declared before it.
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
  // No handle may stay open after the presence test.
  EXPECT_EQ(f.memory.openFiles(), 0);
  EXPECT_FALSE(fileExists(f.files, "C:\\BBS\\NONE.QV"));
}

TEST(FileExists, AnyFailedOpenCountsAsMissing) {
  for (std::uint16_t code : {DosError::kFileNotFound, DosError::kPathNotFound,
                             DosError::kAccessDenied, DosError::kTooManyOpenFiles}) {
    Files f;
    f.files.arm({.kind = FaultKind::kFail, .atCall = 1, .error = code});
    EXPECT_FALSE(fileExists(f.files, "C:\\BBS\\CONFIG.QV")) << code;
    // Proves that the injected error caused the result, since the file itself exists.
    EXPECT_TRUE(f.files.fired) << code;
  }
}

// The permission bits bind only an ordinary user; a POSIX superuser could open the locked file for
// writing. A directory counts as missing too.
TEST(FileExists, OnTheHostAReadOnlyFileCountsAsMissing) {
  TestHost test;
  std::string writable = test.writeFile("AREA/GOOD.ZIP", "data");
  std::string readOnly = test.writeFile("AREA/LOCKED.ZIP", "data");
  std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
  EXPECT_TRUE(fileExists(test.host().files, writable));
  EXPECT_FALSE(fileExists(test.host().files, readOnly));
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA/NONE.ZIP")));
  EXPECT_FALSE(fileExists(test.host().files, test.path("AREA")));
}

TEST(DeleteFile, ReturnsTheDosCodeOfTheRemove) {
  Files f;
  f.memory.addFile("C:\\TEMP\\FILE_ID.DIZ", "x");
  f.memory.addFile("X", "x");
  EXPECT_EQ(deleteFile(f.files, "C:\\TEMP\\FILE_ID.DIZ"), 0);
  EXPECT_EQ(f.memory.removed, std::vector<std::string>{"C:\\TEMP\\FILE_ID.DIZ"});
  // The fault is limited to remove calls, and the file must survive the failed one.
  f.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kRemove, .atCall = 1});
  EXPECT_EQ(deleteFile(f.files, "X"), DosError::kAccessDenied);
  EXPECT_EQ(f.memory.text("X"), "x");
}

// The second delete finds the directory but no file; a missing directory gives a different code.
TEST(DeleteFile, OnTheHostRemovesOrNamesTheError) {
  TestHost test;
  std::string list = test.writeFile("AREA/FILES.BBS", "x");
  EXPECT_EQ(deleteFile(test.host().files, list), 0);
  EXPECT_FALSE(test.exists("AREA/FILES.BBS"));
  EXPECT_EQ(deleteFile(test.host().files, list), DosError::kFileNotFound);
  EXPECT_EQ(deleteFile(test.host().files, test.path("NOWHERE/FILES.BBS")),
            DosError::kPathNotFound);
}

TEST(ClockTexts, TimeIsTwoDigitFieldsIgnoringHundredths) {
  FakeClock clock;
  // The fields run year, month, day, weekday, hour, minute, second, hundredths; 99 hundredths must
  // not round the second up.
  clock.time = {1996, 6, 7, 5, 9, 5, 0, 99};
  EXPECT_EQ(timeText(clock), "09:05:00");
  clock.time = {1996, 6, 7, 5, 23, 59, 59, 0};
  EXPECT_EQ(timeText(clock), "23:59:59");
}

TEST(ClockTexts, DateIsMonthFirstWithTheFullYear) {
  FakeClock clock;
  clock.time = {1996, 6, 7, 5, 14, 3, 27, 0};
  EXPECT_EQ(dateText(clock, 0), "06/07/1996");
  EXPECT_EQ(dateText(clock, 1), "Friday, 06/07/1996");
  // The argument is a flag and not a day number, so 7 works like 1.
  EXPECT_EQ(dateText(clock, 7), "Friday, 06/07/1996");
  clock.time = {2005, 12, 25, 0, 0, 0, 0, 0};
  EXPECT_EQ(dateText(clock, 1), "Sunday, 12/25/2005");
  // The weekday comes from the clock's own field and is not worked out from the date, so the same
  // date now reads Wednesday.
  clock.time.dayOfWeek = 3;
  EXPECT_EQ(dateText(clock, 1), "Wednesday, 12/25/2005");
  clock.time.dayOfWeek = 6;
  EXPECT_EQ(dateText(clock, 1), "Saturday, 12/25/2005");
}

}  // namespace
