/*
 * Checks how TextFileReader splits bytes into lines, how it reads its blocks and how it reports
 * failed reads. A table of short inputs covers line ends, Ctrl-Z, the byte-order mark and cutting.
 * The block tests then place line ends on the edge of a block or limit the reader, and the error
 * tests make a chosen read fail. HeldFile supplies the file and the record of its reads; the usual
 * loop calls atEnd before each readLine, as a caller would.
 */
#include "support/text_file_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "testkit/faulting_file_system.h"
#include "testkit/memory_file_system.h"

namespace {

// A file of the in-memory file system, opened through the faulting wrapper, which counts
// its reads and can fail them from a given read on.
struct HeldFile {
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  explicit HeldFile(const std::string& bytes) {
    memory.addFile("MEMORY.TXT", bytes);
    EXPECT_TRUE(faulting.open("MEMORY.TXT", OpenMode::kRead, &file).ok());
  }
  int reads() const { return faulting.count("read", ""); }
  std::size_t bytesAsked() const {
    std::size_t asked = 0;
    for (const FaultingFileSystem::Call& call : faulting.calls) {
      if (call.operation == "read") asked += call.sizeBytes;
    }
    return asked;
  }
  // n counts from 1, and persist keeps the later reads failing too, so a reader that tried again
  // would not get through.
  void failFromRead(int n) {
    faulting.arm({.kind = FaultKind::kFail, .calls = FileCall::kRead, .atCall = n, .persist = true});
  }

  // The order matters: faulting is built on memory, and members are destroyed in reverse, so the
  // open file goes first and the file system under it last.
  MemoryFileSystem memory;
  FaultingFileSystem faulting{memory};
  std::unique_ptr<File> file;
};

std::vector<std::string> readAllLines(const std::string& bytes, std::size_t maxLength) {
  HeldFile file(bytes);
  TextFileReader reader(*file.file);
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    Text line;
    EXPECT_TRUE(reader.readLine(maxLength, line).ok());
    lines.push_back(line.str());
    // Each line uses up at least one byte, so n bytes give at most n lines; going past n + 1 means
    // atEnd never turns true, and the test fails instead of hanging.
    if (lines.size() > bytes.size() + 1) break;  // a reader that never ends
  }
  return lines;
}

// name becomes the last part of the test's name, so it must be unique in the table and hold no
// spaces or punctuation.
struct LineCase {
  const char* name;
  std::string bytes;
  std::size_t maxLength;
  std::vector<std::string> lines;
};

class TextFileReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextFileReaderLines, SplitsAsDosTextFile) {
  const LineCase& c = GetParam();
  EXPECT_EQ(readAllLines(c.bytes, c.maxLength), c.lines);
}

// Line ends pair from the left: in "A\r\n\rB" CR LF is taken first and the second CR ends an empty
// line, while in "A\n\r\nB" LF CR is taken and the last LF does so. Literals are split after a hex
// escape where the next letter is a hex digit, since "\x1AA" would be read as one escape. The NUL
// case passes a length of 3, because a plain C string would stop at its first byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileReaderLines,
    ::testing::Values(
        LineCase{"Empty", "", 127, {}},
        LineCase{"OneLineWithCrLf", "A\r\n", 127, {"A"}},
        LineCase{"EmptySecondLine", "A\r\n\r\n", 127, {"A", ""}},
        LineCase{"NoLineEnd", "A", 127, {"A"}},
        LineCase{"CrAlone", "A\rB\r", 127, {"A", "B"}},
        LineCase{"LfAloneEndsALine", "A\nB\r\nC", 127, {"A", "B", "C"}},
        LineCase{"LfOnlyFile", "A\nB\n", 127, {"A", "B"}},
        LineCase{"LfOnlyEmptyLines", "\n\nA\n\n", 127, {"", "", "A", ""}},
        LineCase{"LfAfterCrLfIsAnEmptyLine", "A\r\n\nB", 127, {"A", "", "B"}},
        LineCase{"LfCrIsOneLineEnd", "A\n\rB\n\r", 127, {"A", "B"}},
        LineCase{"CrCrLfIsOneLineEnd", "A\r\r\nB\r\r\n", 127, {"A", "B"}},
        LineCase{"CrCrWithoutLfIsTwoLineEnds", "A\r\rB", 127, {"A", "", "B"}},
        LineCase{"CrLfCrIsTwoLineEnds", "A\r\n\rB", 127, {"A", "", "B"}},
        LineCase{"LfCrLfIsTwoLineEnds", "A\n\r\nB", 127, {"A", "", "B"}},
        LineCase{"ByteOrderMarkIsNoText", "\xEF\xBB\xBF" "FOO.ZIP x\r\n", 127, {"FOO.ZIP x"}},
        LineCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", 127, {}},
        LineCase{"ByteOrderMarkThenCtrlZ", "\xEF\xBB\xBF\x1A" "A", 127, {}},
        LineCase{"ByteOrderMarkLaterIsText", "A\n\xEF\xBB\xBF" "B", 127, {"A", "\xEF\xBB\xBF" "B"}},
        LineCase{"PartOfAByteOrderMarkIsText", "\xEF\xBB" "A", 127, {"\xEF\xBB" "A"}},
        LineCase{"MixedLineEnds", "A\rB\nC\r\nD\rE", 127, {"A", "B", "C", "D", "E"}},
        LineCase{"LfBeforeCtrlZ", "A\n\x1A" "B\n", 127, {"A"}},
        LineCase{"LongLfLineCut", std::string(200, 'x') + "\nNext\n", 127,
                 {std::string(127, 'x'), "Next"}},
        LineCase{"CtrlZEndsText", "A\r\nB\x1A\r\nC\r\n", 127, {"A", "B"}},
        LineCase{"CtrlZAtStart", "\x1A" "A\r\n", 127, {}},
        LineCase{"CtrlZAfterLineEnd", "A\r\n\x1A", 127, {"A"}},
        LineCase{"LongLineCut", std::string(200, 'x') + "\r\nNext", 127,
                 {std::string(127, 'x'), "Next"}},
        LineCase{"ShortCut", "ABCDEFGHIJ\r\nK", 3, {"ABC", "K"}},
        LineCase{"CutBeyondTextCapacity", std::string(300, 'y'), 1000, {std::string(255, 'y')}},
        LineCase{"NulAndHighBytes", std::string("\0\xff\xb0", 3) + "\r\n", 127,
                 {std::string("\0\xff\xb0", 3)}}),
    [](const ::testing::TestParamInfo<LineCase>& param_info) { return std::string(param_info.param.name); });

TEST(TextFileReaderBlocks, LineEndSplitAcrossBlocksIsOneLineEnd) {
  // CR as the last byte of the first block, LF as the first of the second.
  std::string bytes(TextFileReader::kBlockBytes - 1, 'a');
  // The CR has index 65535 and the LF 65536, so the reader must load the second block before it
  // can tell whether the CR stands alone.
  bytes += "\r\nB\r\n";
  std::vector<std::string> lines = readAllLines(bytes, 127);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(127, 'a'));
  EXPECT_EQ(lines[1], "B");
}

TEST(TextFileReaderBlocks, LfLineEndsAtABlockEdgeEndOneLineEach) {
  // An LF as the last byte of the first block, another as the first of the second: the
  // second is an empty line of its own, not part of the first line end.
  std::string bytes(TextFileReader::kBlockBytes - 1, 'a');
  bytes += "\n\nB\n";
  std::vector<std::string> lines = readAllLines(bytes, 127);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(127, 'a'), "", "B"}));
}

TEST(TextFileReaderBlocks, LineEndsOfTwoOrThreeBytesAcrossBlocksAreOneLineEnd) {
  // The CR CR LF or LF CR starts one or two bytes before the end of the first block.
  for (const std::string& end : {std::string("\r\r\n"), std::string("\n\r")}) {
    // With CR CR LF, before = 2 leaves both CRs in the first block. The second is then kept and
    // moved to the front while the LF is read in behind it. LF CR is split only with before = 1.
    for (std::size_t before : {1u, 2u}) {
      std::string bytes(TextFileReader::kBlockBytes - before, 'a');
      bytes += end + "B\r\r" + "C";
      EXPECT_EQ(readAllLines(bytes, 127),
                (std::vector<std::string>{std::string(127, 'a'), "B", "", "C"}))
          << before;
    }
  }
}

TEST(TextFileReaderBlocks, AMarkAndLongLineEndsReadAlikeWhenTheHostHandsOutOneByteAtATime) {
  // Short reads make haveBytes loop until it has what it needs, both for the three bytes of the
  // mark and for the look past CR CR. The lines must not depend on the limit.
  for (std::size_t limit : {1u, 2u, 0u}) {
    HeldFile file("\xEF\xBB\xBF" "A\r\r\nB\n\rC\r\rD");
    file.memory.readLimitBytes = limit;
    TextFileReader reader(*file.file);
    std::vector<std::string> lines;
    while (!reader.atEnd() && lines.size() < 10) {
      Text line;
      ASSERT_TRUE(reader.readLine(78, line).ok());
      lines.push_back(line.str());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "", "D"})) << limit;
  }
}

TEST(TextFileReaderBlocks, CrCrAtTheEndOfAHeldReaderIsTwoLineEnds) {
  HeldFile file("A\r\r\nNEVER");
  // The limit of 3 leaves "A\r\r". The LF behind it is out of reach, so the look ahead fails and
  // the second CR ends an empty line.
  TextFileReader reader(*file.file, 3);
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    Text line;
    ASSERT_TRUE(reader.readLine(78, line).ok());
    lines.push_back(line.str());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"A", ""}));
}

TEST(TextFileReaderBlocks, CtrlZAtBlockStartEndsText) {
  // The 65534 letters and CR LF fill the first block exactly, so Ctrl-Z is found only when atEnd
  // loads the second.
  std::string bytes(TextFileReader::kBlockBytes - 2, 'a');
  bytes += "\r\n\x1A" "B\r\n";
  EXPECT_EQ(readAllLines(bytes, 127).size(), 1u);
}

TEST(TextFileReaderBlocks, ReadsWholeBlocksNotBytes) {
  std::string bytes;
  while (bytes.size() < 1024 * 1024) bytes += "FOO.ZIP   A line of a list\r\n";
  HeldFile file(bytes);
  TextFileReader reader(*file.file);
  int lines = 0;
  while (!reader.atEnd()) {
    Text line;
    ASSERT_TRUE(reader.readLine(127, line).ok());
    ++lines;
  }
  EXPECT_EQ(static_cast<std::size_t>(lines), bytes.size() / 28);
  // Each line is 28 bytes, so the text grows to 37450 lines or 1048600 bytes: 16 full blocks, a
  // rest of 24 bytes and the empty read at the end make the 18 allowed.
  EXPECT_LE(static_cast<std::size_t>(file.reads()), bytes.size() / TextFileReader::kBlockBytes + 2);
}

TEST(TextFileReaderBlocks, AHeldReaderAsksForNoMoreThanItsBytes) {
  HeldFile file("AB\r\n" + std::string(100000, 'x') + "\r\nNEVER\r\n");
  TextFileReader reader(*file.file, 10);
  std::vector<std::string> lines;
  while (!reader.atEnd()) {
    Text line;
    ASSERT_TRUE(reader.readLine(78, line).ok());
    lines.push_back(line.str());
  }
  // The first 4 of the 10 bytes are "AB\r\n", which leaves six x. The block buffer shrinks to 10
  // bytes as well, so one read gets everything and the limit prevents a second.
  EXPECT_EQ(lines, (std::vector<std::string>{"AB", "xxxxxx"}));
  EXPECT_EQ(file.bytesAsked(), 10u);
  EXPECT_EQ(file.reads(), 1);
}

TEST(TextFileReaderErrors, FailedReadIsReportedAndKept) {
  std::string bytes(TextFileReader::kBlockBytes + 10, 'a');
  HeldFile file(bytes);
  file.failFromRead(2);
  TextFileReader reader(*file.file);
  Text line;
  // The first block holds no line end, so this call goes on to the second read, which fails.
  Status first = reader.readLine(127, line);
  EXPECT_EQ(first.code, DosError::kDiskRead);
  // A failed read never looks like the end of the file.
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(127, line).code, DosError::kDiskRead);
  // The error is kept, so the second call clears the line and returns without taking a byte.
  EXPECT_TRUE(line.empty());
}

TEST(TextFileReaderErrors, FailedFirstReadIsNotAnEmptyFile) {
  HeldFile file("A\r\n");
  file.failFromRead(1);
  TextFileReader reader(*file.file);
  EXPECT_FALSE(reader.atEnd());
  Text line;
  EXPECT_EQ(reader.readLine(127, line).code, DosError::kDiskRead);
}

TEST(TextFileReaderEnd, ReadingPastTheEndGivesEmptyLines) {
  HeldFile file("A");
  TextFileReader reader(*file.file);
  Text line;
  ASSERT_TRUE(reader.readLine(127, line).ok());
  EXPECT_EQ(line, "A");
  EXPECT_TRUE(reader.atEnd());
  // Past the end the status stays ok, so only atEnd tells this result from a real empty line.
  ASSERT_TRUE(reader.readLine(127, line).ok());
  EXPECT_TRUE(line.empty());
}

}  // namespace
