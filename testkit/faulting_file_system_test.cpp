/*
 * Checks the plans and the failOpen hook of FaultingFileSystem over a small in-memory file system.
 * The tests arm a plan, make calls through w.files, and compare the results with the call records
 * and with the bytes in w.memory, which they read directly so that looking adds no call. Each test
 * builds its own Wrapped, so no count or file content carries over from another.
 */
#include "testkit/faulting_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/memory_file_system.h"

namespace {

// The in-memory file system with two files, under the wrapper.
struct Wrapped {
  Wrapped() {
    memory.addFile("A.TXT", "alpha");
    memory.addFile("B.TXT", "beta");
  }
  // Opens the file and writes the text at offset; what the write took.
  std::size_t write(const char* path, std::uint64_t offset, std::string_view text) {
    // The file is closed again on return, so consecutive writes go through different open files
    // and show that these share one plan.
    std::unique_ptr<File> file;
    EXPECT_TRUE(files.open(path, OpenMode::kReadWrite, &file).ok());
    std::size_t put = 0;
    EXPECT_TRUE(file->writeAt(offset, textBytes(text), &put).ok());
    return put;
  }
  MemoryFileSystem memory;
  // Holds a reference to memory, which is declared first so that it exists before the wrapper and
  // is destroyed after it.
  FaultingFileSystem files{memory};
};

TEST(FaultingFileSystem, StrikesTheNthCallOfTheChosenKindOnly) {
  Wrapped w;
  w.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kOpen, .atCall = 2, .error = 4});
  std::unique_ptr<File> file;
  EXPECT_TRUE(w.files.open("A.TXT", OpenMode::kRead, &file).ok());
  EXPECT_FALSE(w.files.fired);
  std::uint8_t buffer[4] = {};
  std::size_t got = 0;
  EXPECT_TRUE(file->readAt(0, buffer, &got).ok()) << "a read is no open";
  Status second = w.files.open("B.TXT", OpenMode::kRead, &file);
  EXPECT_EQ(second.code, 4);
  EXPECT_EQ(second.path, "B.TXT");
  EXPECT_TRUE(w.files.fired);
  EXPECT_TRUE(w.files.open("B.TXT", OpenMode::kRead, &file).ok()) << "the third passes";
  // The third open counts although it lies past atCall; the read is recorded but not counted, its
  // kind being outside the plan.
  EXPECT_EQ(w.files.counted, 3);
  EXPECT_EQ(w.files.count("open", ".TXT"), 3);
  EXPECT_EQ(w.files.count("read", "A.TXT"), 1);
}

TEST(FaultingFileSystem, EachKindOfFaultDoesWhatItSays) {
  struct Case {
    const char* label;
    FaultPlan plan;
    std::size_t put;       // what a write of "0123456789" at 0 to A.TXT takes
    std::string aAfter;    // A.TXT afterwards
  };
  // A.TXT holds 5 bytes. The short write puts 10 / 3 = 3 and leaves the old "ha" behind; the full
  // disk has 5 bytes inside the file and 2 of growth, so 7 go down.
  const Case cases[] = {
      {"failed write takes nothing", {.kind = FaultKind::kFail, .calls = FileCall::kWrite, .atCall = 1}, 0, "alpha"},
      {"short write takes a third", {.kind = FaultKind::kShortWrite, .calls = FileCall::kWrite, .atCall = 1}, 3, "012ha"},
      {"a full disk takes what fits", {.kind = FaultKind::kDiskFull, .calls = FileCall::kWrite, .atCall = 1, .persist = true, .roomBytes = 2}, 7, "0123456"},
      {"unarmed", {}, 10, "0123456789"},
  };
  for (const Case& c : cases) {
    Wrapped w;
    w.files.arm(c.plan);
    EXPECT_EQ(w.write("A.TXT", 0, "0123456789"), c.put) << c.label;
    EXPECT_EQ(w.memory.text("A.TXT"), c.aAfter) << c.label;
  }
}

TEST(FaultingFileSystem, AFullDiskStaysFullAndAFailedReadGives100) {
  Wrapped w;
  w.files.arm({.kind = FaultKind::kDiskFull, .calls = FileCall::kWrite, .atCall = 1,
               .persist = true, .roomBytes = 1});
  // The 4-byte file may grow by 1, so of "xy" only the x goes down and no room is left.
  EXPECT_EQ(w.write("B.TXT", 4, "xy"), 1u);
  EXPECT_EQ(w.write("B.TXT", 0, "BE"), 2u) << "inside the file there is room";
  // Starts at the end of what is now a 5-byte file with no room left: nothing fits, yet the write
  // reports success.
  EXPECT_EQ(w.write("B.TXT", 5, "z"), 0u);
  EXPECT_EQ(w.memory.text("B.TXT"), "BEtax");

  w.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kRead, .atCall = 1, .persist = true});
  std::unique_ptr<File> file;
  ASSERT_TRUE(w.files.open("A.TXT", OpenMode::kRead, &file).ok());
  std::uint8_t buffer[4] = {};
  std::size_t got = 0;
  EXPECT_EQ(file->readAt(0, buffer, &got).code, DosError::kDiskRead);
  EXPECT_EQ(file->readAt(0, buffer, &got).code, DosError::kDiskRead) << "and keeps failing";
}

TEST(FaultingFileSystem, AStopRunsBeforeTheCallWhichThenPasses) {
  Wrapped w;
  std::string seen;
  w.files.arm({.kind = FaultKind::kStop, .calls = FileCall::kRemove, .atCall = 1,
               .onStop = [&] { seen = w.memory.text("A.TXT"); }});
  EXPECT_TRUE(w.files.remove("A.TXT").ok());
  // The callback still found the text, so it ran before the removal.
  EXPECT_EQ(seen, "alpha");
  EXPECT_TRUE(w.files.fired);
  EXPECT_EQ(w.memory.removed, std::vector<std::string>{"A.TXT"});
}

TEST(FaultingFileSystem, AStopInAWriteSeesAThirdOfItThenTheWholeGoesDown) {
  Wrapped w;
  std::string seen;
  w.files.arm({.kind = FaultKind::kStopInWrite, .calls = FileCall::kWrite, .atCall = 1,
               .onStop = [&] { seen = w.memory.text("A.TXT"); }});
  EXPECT_EQ(w.write("A.TXT", 3, "0123456789"), 10u);
  // 10 / 3 = 3 bytes go down at offset 3 before the stop: "01" replaces "ha" and "2" makes the
  // file 6 bytes long.
  EXPECT_EQ(seen, "alp012");
  EXPECT_EQ(w.memory.text("A.TXT"), "alp0123456789");
  EXPECT_TRUE(w.files.fired);
}

TEST(FaultingFileSystem, APresenceTestStruckFindsNothingASearchFactsOrALockFail) {
  Wrapped w;
  w.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kPresence, .atCall = 1});
  EXPECT_FALSE(w.files.opensForReadWrite("A.TXT"));
  // Without persist only the first presence test is struck.
  EXPECT_TRUE(w.files.opensForReadWrite("A.TXT"));

  w.files.arm({.kind = FaultKind::kFail,
               .calls = FileCall::kFind | FileCall::kFacts | FileCall::kLock,
               .atCall = 1,
               .persist = true,
               .error = DosError::kPathNotFound});
  // Starts with one entry, so that finding it empty proves the failed search clears it.
  std::vector<DirEntry> found = {DirEntry{}};
  FileFacts facts;
  std::unique_ptr<FileLock> lock;
  EXPECT_EQ(w.files.findFiles("A.TXT", &found).code, DosError::kPathNotFound);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(w.files.facts("A.TXT", &facts).code, DosError::kPathNotFound);
  EXPECT_EQ(w.files.lockFile("A.TXT", 0, &lock).code, DosError::kPathNotFound);
  // The three kinds share one count; persist is what strikes the second and third call.
  EXPECT_EQ(w.files.counted, 3);
}

// A look struck finds nothing; where the hooks refuse the open, the file is there but
// does not open for reading and writing. The directory test is recorded, never counted.
TEST(FaultingFileSystem, ALookStruckFindsNothingAndARefusedOpenKeepsTheFileFromOpening) {
  Wrapped w;
  w.files.arm({.kind = FaultKind::kFail, .calls = FileCall::kPresence, .atCall = 1});
  EXPECT_EQ(w.files.nameFacts("A.TXT").kind, NameFacts::Kind::kNothing);
  EXPECT_TRUE(w.files.nameFacts("A.TXT").opensForReadWrite);
  // A.TXT is a file, so false is the plain answer here and no sign of a strike.
  EXPECT_FALSE(w.files.isDirectory("A.TXT"));
  EXPECT_EQ(w.files.counted, 2);
  EXPECT_EQ(w.files.count("name facts", "A.TXT"), 2);
  EXPECT_EQ(w.files.count("directory", "A.TXT"), 1);

  // The plan has had its one strike, so only the hook acts from here on. It refuses just "open",
  // the name under which nameFacts asks it.
  w.files.failOpen = [](const std::string& operation, std::string_view path) {
    return operation == "open" ? Status::failure(DosError::kAccessDenied, "open", std::string(path))
                               : Status::success();
  };
  NameFacts refused = w.files.nameFacts("B.TXT");
  EXPECT_TRUE(refused.isFile());
  EXPECT_FALSE(refused.opensForReadWrite);
  EXPECT_EQ(refused.sizeBytes, 4u);
}

}  // namespace
