/*
 * Runs moveFile against a FaultingFileSystem laid over the test host's own file system, so that a
 * test can follow the reads and writes of the copy, cut a write short or make an operation fail. A
 * test typically puts its source under FILES, moves it into DUPES, then checks how the move ended,
 * what the screen shows and what both directories hold, since the source has to survive the move.
 * Small budgets such as MoveBudget{8192, 2} split the source into several batches, which lets a
 * fault strike when part of the copy is already written. A fault set on the spy stays until the
 * test replaces it.
 */
#include "filebase/file_move.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace fs = std::filesystem;

namespace {

// The move where the test expects no failed file operation: whether it moved the file.
bool moveOrEnd(const Host& host, std::string_view from, std::string_view to,
               MoveBudget budget = {}) {
  // A refused move also comes back as kNone with moved false, so a false result means the move was
  // turned down, whereas an error that would end the run fails the test at this check.
  bool moved = false;
  EXPECT_EQ(moveFile(host, from, to, &moved, budget).code, DosError::kNone);
  return moved;
}

// The DOS error a move ends the run with.
int moveFailure(const Host& host, std::string_view from, std::string_view to,
                MoveBudget budget = {}) {
  // A move that does not fail yields DosError::kNone here, which cannot match the error a test
  // names.
  bool moved = false;
  return moveFile(host, from, to, &moved, budget).code;
}

// The i * 7 term repeats every 256 bytes, so i / 251 is added to make equal positions in different
// buffers differ: byte 0 is 0, byte 8192 is 32 and byte 16384 is 65. Batches written twice or in
// the wrong order therefore show up when the contents are compared.
std::string patternBytes(std::size_t sizeBytes) {
  std::string bytes(sizeBytes, '\0');
  for (std::size_t i = 0; i < sizeBytes; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Members are built in the order declared: spy wraps testHost's file system and host is made from
// spy, so neither may move above what it refers to. Moves go through host, while the tests prepare
// and inspect files through testHost.
class FileMoveTest : public ::testing::Test {
 protected:
  FileMoveTest() {
    fs::create_directories(testHost.path("FILES"));
    fs::create_directories(testHost.path("DUPES"));
  }

  std::string source(const std::string& bytes) { return testHost.writeFile("FILES/FOO.ZIP", bytes); }
  std::string destination() const { return testHost.path("DUPES/FOO.ZIP"); }

  // The spy's calls as a string: 'r' a read of the source, 'w' a write of the copy (which
  // grows under a name of its own in the destination's directory).
  std::string traffic(const std::string& from, const std::string& to) const {
    // Reads are matched on the exact path, so a read of the source under another spelling would
    // not show; writes are matched on the directory alone. The spy's calls add up over the whole
    // test, so the string describes one move only when the test has made just one.
    std::string dir = fs::path(to).parent_path().string();
    std::string out;
    for (const FaultingFileSystem::Call& call : spy.calls) {
      if (call.operation == "read" && call.path == from) out += 'r';
      if (call.operation == "write" && fs::path(call.path).parent_path().string() == dir) {
        out += 'w';
      }
    }
    return out;
  }

  // Directory iteration has no fixed order. The tests expect at most one name, so the list is left
  // unsorted; expecting two or more would need a sort.
  std::vector<std::string> namesIn(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(testHost.path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TestHost testHost;
  FaultingFileSystem spy{testHost.host().files};
  Host host = testHost.hostWith(spy);
};

TEST_F(FileMoveTest, EmptySourceGivesEmptyDestinationWithoutReading) {
  std::string from = source("");
  EXPECT_TRUE(moveOrEnd(host, from, destination()));
  // Existence is asserted first, so that a destination that was never created cannot pass for an
  // empty one.
  ASSERT_TRUE(testHost.exists("DUPES/FOO.ZIP"));
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), "");
  EXPECT_EQ(traffic(from, destination()), "");
  EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), "") << "the source stays for the caller";
}

TEST_F(FileMoveTest, SourceThatFitsTheBudgetIsReadWholeThenWrittenWhole) {
  std::string bytes = patternBytes(65536 + 100);
  std::string from = source(bytes);
  EXPECT_TRUE(moveOrEnd(host, from, destination()));
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), bytes);
  std::string calls = traffic(from, destination());
  // 65636 bytes fill two default buffers of 32768 and put 100 bytes in a third. With three writes
  // to make, a first 'w' standing third from the end leaves no room for a read between or after
  // them.
  EXPECT_EQ(calls.find('w'), calls.size() - 3) << calls << ": three buffers, one pass";
  EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), bytes);
}

TEST_F(FileMoveTest, LargerSourceAlternatesBatchesOfReadsAndWrites) {
  std::string bytes = patternBytes(70000);
  std::string from = source(bytes);
  EXPECT_TRUE(moveOrEnd(host, from, destination(), MoveBudget{8192, 2}));
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), bytes);
  // 70000 bytes in batches of 2 x 8192: four full passes and a fifth of one buffer.
  std::string calls = traffic(from, destination());
  std::vector<std::string> batches;
  for (char c : calls) {
    // A new run starts whenever the letter changes, so "rrwwrw" becomes "rr", "ww", "r", "w".
    if (batches.empty() || batches.back().back() != c) batches.emplace_back();
    batches.back() += c;
  }
  ASSERT_EQ(batches.size(), 10u) << calls;
  // A pass reads before it writes, so the write runs sit at the odd places: 1, 3, 5 and 7 must be
  // full pairs, and 9 the single buffer with the last 4464 bytes.
  for (std::size_t i = 1; i < batches.size(); i += 2) {
    EXPECT_EQ(batches[i], i + 1 < batches.size() ? "ww" : "w") << calls;
  }
}

TEST_F(FileMoveTest, ExistingDestinationIsReplaced) {
  std::string from = source("new contents");
  // The old file is far longer than the 12 new bytes, so a tail left over from it would show in
  // the comparison.
  testHost.writeFile("DUPES/FOO.ZIP", std::string(5000, 'o'));
  EXPECT_TRUE(moveOrEnd(host, from, destination()));
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), "new contents");
}

TEST_F(FileMoveTest, DestinationNamingTheSourceIsRefusedInEverySpelling) {
  // Lets the drive spellings below, such as C:\FILES\FOO.ZIP, reach the files in the test's
  // directory.
  testHost.setDrives("C=@/");
  std::string bytes = patternBytes(3000);
  std::string from = source(bytes);
  // A hard link, and (where this build's C++ library makes links: not on Windows) a
  // duplicate directory that is a link to the area's directory.
  std::filesystem::create_hard_link(from, testHost.path("HARD.ZIP"));
  std::vector<std::string> spellings = {
      from, testHost.path("FILES/foo.zip"), testHost.path("FILES/./FOO.ZIP"),
      testHost.path("FILES//FOO.ZIP"), testHost.path("DUPES/../FILES/FOO.ZIP"),
      std::string("C:\\FILES\\FOO.ZIP"), std::string("c:\\files\\Foo.Zip"),
      testHost.path("HARD.ZIP")};
#if !defined(_WIN32)
  std::filesystem::create_directory_symlink(testHost.path("FILES"), testHost.path("LINKED"));
  spellings.push_back(testHost.path("LINKED/FOO.ZIP"));
#endif
  // Each spelling is tried against the source given as a host path and as a drive path, because
  // the match has to hold whichever side is spelled differently. The refusal is no failure:
  // moveOrEnd still expects kNone.
  for (const std::string& same : spellings) {
    EXPECT_FALSE(moveOrEnd(host, from, same)) << same;
    EXPECT_FALSE(moveOrEnd(host, "C:\\FILES\\FOO.ZIP", same)) << same;
    EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), bytes) << same;
  }
  // Intact bytes alone would not rule out a copy of the file over itself. Passing the source as
  // the destination too makes traffic look for writes in FILES, where a part beside the source
  // would appear.
  EXPECT_EQ(traffic(from, from), "");
  EXPECT_TRUE(testHost.screen.text().empty());
}

TEST_F(FileMoveTest, ShortWriteReportsAFullDiskAndFails) {
  std::string bytes = patternBytes(40000);
  std::string from = source(bytes);
  std::string to = destination();
  testHost.writeFile("DUPES/FOO.ZIP", "an older copy");
  // Plays a disk that holds 10000 bytes of the copy. The write at 0 ends at 8192 and passes whole;
  // the one at 8192 would end at 16384, so only 1808 bytes go down; from offset 10000 on nothing
  // does.
  spy.limitWrite = [&](const std::string& path, std::uint64_t offset,
                       std::size_t sizeBytes) -> std::optional<std::size_t> {
    if (path.find("DUPES") == std::string::npos || offset + sizeBytes <= 10000) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(offset < 10000 ? 10000 - offset : 0);
  };
  // Both results start at the opposite of what is expected, so the checks pass only if the move
  // sets them.
  bool moved = true;
  MoveEnd end = MoveEnd::kMoved;
  EXPECT_TRUE(moveFile(host, from, to, &moved, MoveBudget{8192, 2}, &end).ok());
  EXPECT_FALSE(moved);
  EXPECT_EQ(end, MoveEnd::kDiskFull);
  EXPECT_EQ(testHost.screen.text(), "Error while moving file... Disk may be full.\n");
  EXPECT_EQ(testHost.screen.beeps(), 1);
  // The part that went down is taken away again; the name keeps what it held.
  EXPECT_EQ(namesIn("DUPES"), std::vector<std::string>{"FOO.ZIP"});
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), "an older copy");
  EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), bytes);
}

TEST_F(FileMoveTest, EachEndSaysWhatBecameOfTheMoveAndOnlyWritesShowALine) {
  std::string bytes = patternBytes(40000);
  std::string from = source(bytes);
  std::string to = destination();
  // The starting values contradict each other (not moved, yet kMoved), so a move that set neither
  // result would fail the comparison of the two.
  auto moveEnd = [&](std::string_view source) {
    bool moved = false;
    MoveEnd end = MoveEnd::kMoved;
    EXPECT_TRUE(moveFile(host, source, to, &moved, MoveBudget{8192, 2}, &end).ok());
    EXPECT_EQ(moved, end == MoveEnd::kMoved);
    return end;
  };
  EXPECT_EQ(moveEnd(testHost.path("FILES/NONE.ZIP")), MoveEnd::kNoSource);
  EXPECT_EQ(moveEnd(""), MoveEnd::kNoSource);
  EXPECT_EQ(moveEnd(from), MoveEnd::kMoved);
  // A read-only source is there, and stays.
  testHost.writeFile("FILES/RO.ZIP", "read-only");
  fs::permissions(testHost.path("FILES/RO.ZIP"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(moveEnd(testHost.path("FILES/RO.ZIP")), MoveEnd::kReadOnlySource);
  EXPECT_TRUE(testHost.screen.text().empty());
}

TEST_F(FileMoveTest, AWriteErrorIsReportedAsItselfWhereTheDiskHasRoom) {
  // The temporary directory's disk has room for the 40,000 bytes: a failed write there is
  // no full disk, and says what failed.
  for (std::uint16_t error : {DosError::kDiskWrite, DosError::kAccessDenied}) {
    std::string from = source(patternBytes(40000));
    std::string to = destination();
    // The first buffer goes down and the write at 8192 fails, so there is a part on the disk to
    // take away.
    spy.failWrite = [&](const std::string& path, std::uint64_t offset) {
      return path.find("DUPES") != std::string::npos && offset >= 8192
                 ? Status::failure(error, "write", path)
                 : Status::success();
    };
    // The screen keeps the text of the earlier pass, so only what this move adds is compared.
    std::string before = testHost.screen.text();
    bool moved = true;
    MoveEnd end = MoveEnd::kMoved;
    EXPECT_TRUE(moveFile(host, from, to, &moved, MoveBudget{8192, 2}, &end).ok());
    EXPECT_FALSE(moved);
    EXPECT_EQ(end, MoveEnd::kWriteFailed);
    // The row is longer than the screen is wide: compared without its wrap.
    std::string shown = testHost.screen.text().substr(before.size());
    std::erase(shown, '\n');
    // The line names the destination the caller asked for, not the temporary name under which the
    // write failed.
    EXPECT_EQ(shown, "Error while moving file... " + std::string(dosErrorName(error)) +
                         " writing " + to);
    EXPECT_TRUE(namesIn("DUPES").empty()) << "the part is taken away again";
    EXPECT_TRUE(testHost.exists("FILES/FOO.ZIP"));
  }
}

TEST_F(FileMoveTest, TheDestinationNameNeverHoldsAPartOfTheCopy) {
  // Looked at before every write of the copy, as a sysop (or a kill) could at any moment.
  std::string bytes = patternBytes(50000);
  std::string from = source(bytes);
  int writes = 0;
  spy.limitWrite = [&](const std::string& path, std::uint64_t,
                       std::size_t) -> std::optional<std::size_t> {
    if (path.find("DUPES") != std::string::npos) {
      ++writes;
      EXPECT_FALSE(testHost.exists("DUPES/FOO.ZIP")) << "write " << writes;
      EXPECT_EQ(fs::path(path).filename().string(), "~MLD0001.TMP");
    }
    return std::nullopt;
  };
  EXPECT_TRUE(moveOrEnd(host, from, destination(), MoveBudget{8192, 2}));
  // The checks on the name run inside the write hook, so this count proves that they ran at all.
  EXPECT_GT(writes, 3);
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), bytes);
  EXPECT_EQ(namesIn("DUPES"), std::vector<std::string>{"FOO.ZIP"});
}

TEST_F(FileMoveTest, FailuresAfterTheCopyBeganLeaveNoPartAndEndTheRun) {
  struct Case {
    const char* label;
    std::function<void()> arrange;
    int exitCode;
  };
  const std::string bytes = patternBytes(30000);
  const std::vector<Case> cases = {
      {"the source cannot be read on",
       [&] {
         // The read at offset 0 succeeds and a later one fails, when the first batch has already
         // been read.
         spy.failRead = [](const std::string& path, std::uint64_t offset) {
           return path.find("FILES") != std::string::npos && offset > 0;
         };
       },
       DosError::kDiskRead},
      {"a read-only file holds the name",
       [&] {
         testHost.writeFile("DUPES/FOO.ZIP", "kept");
         fs::permissions(testHost.path("DUPES/FOO.ZIP"), fs::perms(0444));
       },
       DosError::kAccessDenied},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty DUPES and a spy without a read fault, so neither a file nor a
    // fault carries over. This has to come before arrange(), which may write into DUPES or set the
    // fault.
    fs::remove_all(testHost.path("DUPES"));
    fs::create_directories(testHost.path("DUPES"));
    spy.failRead = {};
    std::string from = source(bytes);
    c.arrange();
    // One buffer of 8192 forces further reads at offsets above 0. The default buffer of 32768
    // would take all 30000 bytes in the first read, and the read fault might never be met.
    int exit = moveFailure(host, from, destination(), MoveBudget{8192, 1});
    EXPECT_EQ(exit, c.exitCode) << c.label;
    for (const std::string& name : namesIn("DUPES")) {
      EXPECT_EQ(name, "FOO.ZIP") << c.label << ": a partial copy was left";
    }
    EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), bytes) << c.label;
  }
}

TEST_F(FileMoveTest, NoSourceOrNoPathFailsSilentlyAndCreatesNothing) {
  std::string readOnly = testHost.writeFile("FILES/RO.ZIP", "kept");
  fs::permissions(readOnly, fs::perms(0444));
  struct Case {
    std::string from;
    std::string to;
  };
  // The last pair has a read-only source and an empty destination, so an empty path on either side
  // is covered.
  for (const Case& c : std::vector<Case>{{testHost.path("FILES/NONE.ZIP"), destination()},
                                         {readOnly, destination()},
                                         {"", destination()},
                                         {readOnly, ""}}) {
    EXPECT_FALSE(moveOrEnd(host, c.from, c.to)) << c.from << " -> " << c.to;
  }
  EXPECT_FALSE(testHost.exists("DUPES/FOO.ZIP"));
  EXPECT_EQ(testHost.readFile("FILES/RO.ZIP"), "kept");
  EXPECT_TRUE(testHost.screen.text().empty());
}

// The caller's own look at the source stands for the move's: the move asks no more
// about it, and a source that went away after that look is no file to move.
TEST_F(FileMoveTest, ASourceTheCallerSawIsNotLookedAtAgainAndOneGoneSinceIsNoSource) {
  std::string from = source("payload");
  MoveBudget seen;
  seen.sourceOpens = true;
  bool moved = false;
  MoveEnd end = MoveEnd::kNoMemory;
  ASSERT_TRUE(moveFile(host, from, destination(), &moved, seen, &end).ok());
  EXPECT_TRUE(moved);
  EXPECT_EQ(testHost.readFile("DUPES/FOO.ZIP"), "payload");
  // The move trusted sourceOpens and made no presence query of its own for the source.
  EXPECT_EQ(spy.count("presence", from), 0);

  // The first move left moved true, and end is set to kMoved, so the second move has to change
  // both.
  end = MoveEnd::kMoved;
  ASSERT_TRUE(moveFile(host, testHost.path("FILES/GONE.ZIP"), testHost.path("DUPES/GONE.ZIP"),
                       &moved, seen, &end).ok());
  EXPECT_FALSE(moved);
  EXPECT_EQ(end, MoveEnd::kNoSource);
  EXPECT_FALSE(testHost.exists("DUPES/GONE.ZIP"));
}

TEST_F(FileMoveTest, DestinationThatCannotBeCreatedEndsTheRun) {
  std::string from = source("abc");
  // The NOWHERE directory does not exist, and the move does not make it: the error comes back to
  // the caller.
  int exit = moveFailure(host, from, testHost.path("NOWHERE/FOO.ZIP"));
  EXPECT_EQ(exit, DosError::kPathNotFound);
  EXPECT_EQ(testHost.readFile("FILES/FOO.ZIP"), "abc");
}

}  // namespace
