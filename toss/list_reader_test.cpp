/*
 * Runs the list reader over small FILES.BBS texts and compares what comes back with the expected
 * entries. The table cases and the random lists go through readList, which calls readEntry in a
 * loop on one TossState, since the line that ended an entry travels to the next call in
 * pendingLine. It turns the state after each call into an Entry, so that a whole list can be
 * compared at once. Other tests call readEntry or wrapDescLine directly, to look at things
 * readList does not return: the look-ahead line, the listed word, the slot counter and the status
 * of a failed read.
 */
#include "toss/list_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/memory_file_system.h"

namespace {

// The list reader where the test expects no read error.
void expectRead(TossState& state, TextFileReader& reader) {
  // EXPECT rather than ASSERT: a failed read is recorded and the caller goes on, so loops around
  // this call need a bound of their own.
  EXPECT_EQ(readEntry(state, reader).code, DosError::kNone);
}

// One result of readEntry in comparable form. Either name and lines are filled, or only nameless
// is. The lines start at index 0 while the state's slots start at 1, so lines[0] is slot 1.
struct Entry {
  std::string name = {};
  std::vector<std::string> lines = {};  // slots 1 to descCount - 1
  std::string nameless = {};            // the name columns of a line that names no file

  // Compares all three members, so a case fails on a wrong blank inside a name as well as on a
  // missing line or a nameless line taken for an entry.
  bool operator==(const Entry&) const = default;
};

// Stands in the expected lists beside ordinary entries, which keeps the order of named and
// nameless lines part of the comparison.
Entry nameless(std::string columns) { return Entry{"", {}, std::move(columns)}; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// Without it a failed comparison would print the raw bytes of the object.
void PrintTo(const Entry& entry, std::ostream* out) {
  *out << "{" << entry.name << ":";
  // The brackets show where a line ends: an empty slot prints as [] and trailing blanks stay
  // visible, which matters for the wrap cases.
  for (const std::string& line : entry.lines) *out << " [" << line << "]";
  if (!entry.nameless.empty()) *out << " nameless [" << entry.nameless << "]";
  *out << "}";
}

// Gives each test a fresh host, options and context. A test sets its options first and then calls
// readList or builds its own reader and state.
class ListReaderTest : public ::testing::Test {
 protected:
  // Writes the list into the test folder and reads every entry from it, checking on the
  // way what must hold for every entry and that the list is read to its end.
  std::vector<Entry> readList(const std::string& bytes) {
    testHost.writeFile("FILES.BBS", bytes);
    std::unique_ptr<File> file;
    EXPECT_TRUE(testHost.host().files.open(testHost.path("FILES.BBS"), OpenMode::kRead, &file).ok());
    // The EXPECT above does not stop the function, and the reader below dereferences the pointer.
    if (!file) return {};
    TextFileReader reader(*file);
    // One state serves all rounds. A new one for each round would lose pendingLine, and with it
    // each entry line that ended the entry before it.
    TossState state(context);
    std::vector<Entry> entries;
    // Bounds the loop for a reader that never reports the end. An entry or nameless line takes at
    // least one byte, so n bytes give at most n results and one end report; the bound allows n + 2
    // rounds. An empty list gets two, of which the first should already report the end.
    for (std::size_t round = 0; round <= bytes.size() + 1; ++round) {
      expectRead(state, reader);
      EntryRead read = entryReadOf(state);
      if (read == EntryRead::kNameless) {
        // A nameless line makes readEntry return before it reads ahead, and a look-ahead line from
        // the call before was taken out at its start, so nothing may be waiting here.
        EXPECT_TRUE(state.pendingLine.empty());
        entries.push_back(nameless(state.namelessLine.str()));
        continue;
      }
      if (read == EntryRead::kListEnd) break;
      EXPECT_TRUE(state.namelessLine.empty());
      EXPECT_GE(state.descCount, 1);
      // descCount is the slot after the last one filled. readEntry stores a further line only
      // while slot is below 50, and a wrapped line moves slot by two, so the highest value is 49 +
      // 2 = 51.
      EXPECT_LE(state.descCount, 51);
      Entry entry{state.entryName.str(), {}};
      // The second condition keeps the index inside the slots even when the check of descCount
      // above has failed.
      for (std::size_t slot = 1; slot < state.descCount && slot <= kDescSlots; ++slot) {
        entry.lines.push_back(state.descLines[slot].str());
      }
      // readEntry clears the slots before it fills them. Text left from a longer entry before this
      // one would show up here, beyond the new entry's count.
      for (std::size_t slot = state.descCount; slot <= kDescSlots; ++slot) {
        EXPECT_TRUE(state.descLines[slot].empty()) << "slot " << slot;
      }
      entries.push_back(entry);
    }
    // Reached by the break at the list's end or by running out of rounds; in the second case a
    // name left from the last round gives the failure away.
    EXPECT_TRUE(state.entryName.empty()) << "the reader never reported the end";
    // Entries missing from the tail of a random list have no expected value to differ from, so an
    // end reported too early is caught here.
    EXPECT_TRUE(reader.atEnd()) << "the list was taken as ended before its end";
    return entries;
  }

  // The order of these members matters: context is built from the three above it, and members are
  // initialized in the order of their declaration.
  TestHost testHost;
  RunOptions options;
  HostConfig config;
  // Tests change options after this is built and rely on the reader seeing the change through the
  // context.
  Context context{testHost.host(), options, config};
};

// One row of the table below: the bytes of a list, whether long lines are wrapped, and the entries
// expected in list order.
struct ListCase {
  const char* name = "";
  std::string list = {};
  bool wrap = false;
  std::vector<Entry> entries = {};
};

// Joins the fixture with the table parameter, so that the cases can use readList while the plain
// tests stay on ListReaderTest.
class ListReaderCases : public ListReaderTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListReaderCases, ReadsEntries) {
  // Has to come before readList: the reader looks at the option each time it stores a description
  // line, and takes any value but 0 as on.
  options.wrapLongLines = GetParam().wrap ? 1 : 0;
  EXPECT_EQ(readList(GetParam().list), GetParam().entries);
}

std::string repeatLines(int count, const std::string& prefix) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + std::to_string(i) + "\r\n";
  return out;
}

// The expected counterpart of repeatLines. Both ends are included, so 1 to 48 gives 48 strings;
// the prefix comes without the lead blank that the reader strips.
std::vector<std::string> numbered(int from, int to, const std::string& prefix) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// Puts the text from the entry line, which fills slot 1, before the continuation lines.
std::vector<std::string> withFirst(std::string first, std::vector<std::string> rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

// Followed by one blank, these 43 characters put the blank at position 44, the last place where a
// line may wrap. With the 16 below the line has 43 + 1 + 16 = 60 characters, inside the 45 to 90
// that are wrapped.
const std::string kA43 = std::string(43, 'a');
const std::string kB16 = std::string(16, 'b');

// The function at the end makes each case's name part of a test name, so names must be unique and
// made of letters, digits or underscores. Some numbers: in LineOf200CharactersKeeps127 the name
// and 120 blanks fill 127 characters, so the cut falls just before BAR.ZIP. In
// SixtyContinuationLinesKeep49 "One" takes slot 1 and 48 lines take slots 2 to 49; at slot 50 the
// reader stops storing. In WrapAtLastBlankOfTwo the blanks stand at positions 10 and 31, and the
// search down from 44 meets 31 first.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListReaderCases,
    ::testing::Values(
        ListCase{"EmptyFile", "", false, {}},
        ListCase{"OnlyCommentsBlanksAndIndented",
                 "; comment\r\n\r\n   indented\r\n+plus\r\n:colon\r\n>gt\r\n|bar\r\n", false, {}},
        ListCase{"NameAndDescription", "FOO.ZIP       Great tool\r\n", false,
                 {{"FOO.ZIP", {"Great tool"}}}},
        ListCase{"EightThreeColumns", "FOO     .ZIP  Great tool\r\n", false,
                 {{"FOO.ZIP", {"Great tool"}}}},
        ListCase{"LongNameKeepsEightCharacters", "LONGFILENAME.ZIP Desc\r\n", false,
                 {{"LONGFILE", {"NAME.ZIP Desc"}}}},
        ListCase{"ReadmeWithTwoBlanks", "README  The text\r\n", false,
                 {{"README  ", {"The text"}}}},
        ListCase{"LowerCaseNameUpperCased", "foo.zip a tool\r\n", false,
                 {{"FOO.ZIP", {"a tool"}}}},
        ListCase{"EntryWithoutDescription", "FOO.ZIP\r\nBAR.ZIP   \r\n", false,
                 {{"FOO.ZIP", {""}}, {"BAR.ZIP", {""}}}},
        ListCase{"ContinuationLines",
                 "FOO.ZIP First\r\n | second line\r\n+third line\r\n|\r\n    \r\n:>|mixed\r\n",
                 false, {{"FOO.ZIP", {"First", "second line", "third line", "|", "", "mixed"}}}},
        ListCase{"CommentEndsEntryAndIndentedAfterItIsSkipped",
                 "FOO.ZIP One\r\n; comment\r\n  indented\r\nBAR.ZIP Two\r\n", false,
                 {{"FOO.ZIP", {"One"}}, {"BAR.ZIP", {"Two"}}}},
        ListCase{"BlankLineEndsEntry", "FOO.ZIP One\r\n\r\n  indented\r\n", false,
                 {{"FOO.ZIP", {"One"}}}},
        ListCase{"LastLineIsContinuation", "FOO.ZIP One\r\n second", false,
                 {{"FOO.ZIP", {"One", "second"}}}},
        ListCase{"LastLineIsEntry", "A.ZIP x\r\nFOO.ZIP One", false,
                 {{"A.ZIP", {"x"}}, {"FOO.ZIP", {"One"}}}},
        ListCase{"EntryLineEndsEntry", "A.ZIP x\r\nB.ZIP y\r\n z\r\n", false,
                 {{"A.ZIP", {"x"}}, {"B.ZIP", {"y", "z"}}}},
        // Lines may end in CR LF, CR or LF alone, in any mix.
        ListCase{"LfAloneEndsTheLine", "A.ZIP x\n y\r\n", false, {{"A.ZIP", {"x", "y"}}}},
        ListCase{"LfOnlyList", "; made on Linux\nFOO.ZIP One\n | two\n\n  stray\nBAR.ZIP Three\n",
                 false, {{"FOO.ZIP", {"One", "two"}}, {"BAR.ZIP", {"Three"}}}},
        ListCase{"MixedLineEnds", "A.ZIP a\r | a2\nB.ZIP b\r\n+b2\rC.ZIP c\n\rD.ZIP d", false,
                 {{"A.ZIP", {"a", "a2"}}, {"B.ZIP", {"b", "b2"}}, {"C.ZIP", {"c"}},
                  {"D.ZIP", {"d"}}}},
        // A "/" in the name columns is an ordinary character: a date there leaves the name
        // as DOS reads it.
        ListCase{"DateAfterTheName",
                 "bfc.zip  12/15/2010 07:57 PM  1,234 Bytes\r\nREADME  12/15/2010 text\r\n"
                 "AB 12/15/2010 x\r\n",
                 false,
                 {{"BFC.ZIP", {"12/15/2010 07:57 PM  1,234 Bytes"}},
                  {"README  ", {"12/15/2010 text"}},
                  {"AB 12/15", {"/2010 x"}}}},
        ListCase{"DescriptionCutTo45", "A.ZIP " + std::string(60, 'd') + "\r\n", false,
                 {{"A.ZIP", {std::string(45, 'd')}}}},
        // The characters after the 127th are dropped up to the line end, also when they
        // look like an entry.
        ListCase{"LineOf200CharactersKeeps127",
                 "FOO.ZIP" + std::string(120, ' ') + "BAR.ZIP hidden" + std::string(59, 'x') +
                     "\r\n second\r\nNEXT.ZIP n\r\n",
                 false, {{"FOO.ZIP", {"", "second"}}, {"NEXT.ZIP", {"n"}}}},
        ListCase{"CtrlZEndsTheList", "FOO.ZIP One\r\n cont\x1A more\r\nBAR.ZIP Two\r\n", false,
                 {{"FOO.ZIP", {"One", "cont"}}}},
        ListCase{"SixtyContinuationLinesKeep49",
                 "FOO.ZIP One\r\n" + repeatLines(60, " line ") + "BAR.ZIP Two\r\n", false,
                 {{"FOO.ZIP", withFirst("One", numbered(1, 48, "line "))}, {"BAR.ZIP", {"Two"}}}},
        // A directory in the first 12 characters leaves no name: the line comes back as
        // such, its continuation lines are passed over, and the entries after it are read.
        ListCase{"DirectoryLineComesBackNameless",
                 "C:\\FILES\\UT\\FOO.ZIP desc\r\n  its continuation\r\nBAR.ZIP Two\r\n", false,
                 {nameless("C:\\FILES\\UT\\"), {"BAR.ZIP", {"Two"}}}},
        ListCase{"DirectoryThenDescriptionComesBackNameless",
                 "SUBDIR\\  a directory\r\nNOTE: read me\r\nBAR.ZIP Two\r\n", false,
                 {nameless("SUBDIR\\  a d"), nameless("NOTE: read m"), {"BAR.ZIP", {"Two"}}}},
        ListCase{"ColonLineComesBackNameless", "ABCDEFGHIJK:x\r\nBAR.ZIP Two\r\n", false,
                 {nameless("ABCDEFGHIJK:"), {"BAR.ZIP", {"Two"}}}},
        ListCase{"SlashedPathIsANameAsDosReadsIt", "/srv/bbs/ab/FOO.ZIP\r\nBAR.ZIP Two\r\n",
                 false, {{"/SRV/BBS", {"/ab/FOO.ZIP"}}, {"BAR.ZIP", {"Two"}}}},
        ListCase{"DirectoryLineAfterAnEntry", "A.ZIP x\r\nC:\\FILES\\UT\\B.ZIP\r\nC.ZIP z", false,
                 {{"A.ZIP", {"x"}}, nameless("C:\\FILES\\UT\\"), {"C.ZIP", {"z"}}}},
        ListCase{"DirectoryLineAsLastLine", "A.ZIP x\r\nSUBDIR\\\n", false,
                 {{"A.ZIP", {"x"}}, nameless("SUBDIR\\")}},
        // A TAB in the columns the reader looks at stands for blanks up to the next
        // multiple of 8 columns; inside the description it stays.
        ListCase{"TabAfterTheName", "FOO.ZIP\tfirst\r\n", false, {{"FOO.ZIP", {"first"}}}},
        ListCase{"TabAfterAShortName", "README\tsecond\r\n", false, {{"README  ", {"second"}}}},
        ListCase{"TabsAndBlanksAfterTheName", "A.ZIP \t \t\tx\r\n", false, {{"A.ZIP", {"x"}}}},
        ListCase{"TabInEightThreeColumns", "FOO\t.ZIP  tool\r\n", false, {{"FOO.ZIP", {"tool"}}}},
        ListCase{"TabInTheDescriptionStays", "FOO.ZIP a\tb\r\n | c\td\r\n", false,
                 {{"FOO.ZIP", {"a\tb", "c\td"}}}},
        ListCase{"TabLedLineContinues", "FOO.ZIP first\r\n\tMORE FOO\r\n\t\r\n\t| x\r\n", false,
                 {{"FOO.ZIP", {"first", "MORE FOO", "", "x"}}}},
        ListCase{"TabLedLineBetweenEntriesIsPassedOver", "\tindented\r\nBAR.ZIP b\r\n", false,
                 {{"BAR.ZIP", {"b"}}}},
        ListCase{"TabEndingInsideTheNameColumns", "ABCDEFGHIJK\tx\r\n", false,
                 {{"ABCDEFGH", {"IJK\tx"}}}},
        ListCase{"TabInAnExtension", "A.B\tC\r\n", false, {{"A.B  ", {"C"}}}},
        // A NUL byte in the name columns names no file; after them it is description.
        ListCase{"NulInTheName", std::string("FOO") + '\0' + ".ZIP x\r\n | y\r\nBAR.ZIP b\r\n",
                 false, {nameless(std::string("FOO") + '\0' + ".ZIP x"), {"BAR.ZIP", {"b"}}}},
        ListCase{"LeadingNul", std::string(1, '\0') + "FOO.ZIP\r\n", false,
                 {nameless(std::string(1, '\0') + "FOO.ZIP")}},
        ListCase{"NulAfterTheNameColumns", std::string("FOO.ZIP     ") + '\0' + "x\r\n", false,
                 {{"FOO.ZIP", {std::string(1, '\0') + "x"}}}},
        // A byte-order mark and the line ends of Windows-edited texts.
        ListCase{"ByteOrderMark", "\xEF\xBB\xBF" "FOO.ZIP x\r\n", false, {{"FOO.ZIP", {"x"}}}},
        ListCase{"CrCrLfKeepsContinuations", "FOO.ZIP x\r\r\n | y\r\r\nBAR.ZIP b\r\r\n", false,
                 {{"FOO.ZIP", {"x", "y"}}, {"BAR.ZIP", {"b"}}}},
        ListCase{"LfCrKeepsContinuations", "FOO.ZIP x\n\r | y\n\r", false,
                 {{"FOO.ZIP", {"x", "y"}}}},
        // Wrapping under -X.
        ListCase{"WrapAtBlank44", "A.ZIP " + kA43 + " " + kB16 + "\r\n", true,
                 {{"A.ZIP", {kA43 + " ", kB16}}}},
        ListCase{"WrapAtBlank44DropsTrailingBlanks",
                 "A.ZIP " + kA43 + " " + std::string(12, 'b') + "    \r\n", true,
                 {{"A.ZIP", {kA43 + " ", std::string(12, 'b')}}}},
        ListCase{"WrapAtEarlierBlankKeepsRestAsItIs",
                 "A.ZIP " + std::string(29, 'a') + " " + std::string(27, 'b') + "   \r\n", true,
                 {{"A.ZIP", {std::string(29, 'a') + " ", std::string(27, 'b') + "   "}}}},
        ListCase{"WrapAtLastBlankOfTwo",
                 "A.ZIP " + std::string(9, 'a') + " " + std::string(20, 'a') + " " +
                     std::string(29, 'b') + "\r\n",
                 true,
                 {{"A.ZIP", {std::string(9, 'a') + " " + std::string(20, 'a') + " ",
                             std::string(29, 'b')}}}},
        ListCase{"NoWrapAt44Characters", "A.ZIP " + std::string(44, 'c') + "\r\n", true,
                 {{"A.ZIP", {std::string(44, 'c')}}}},
        ListCase{"NoWrapAt91Characters",
                 "A.ZIP " + std::string(20, 'c') + " " + std::string(70, 'c') + "\r\n", true,
                 {{"A.ZIP", {std::string(20, 'c') + " " + std::string(24, 'c')}}}},
        ListCase{"NoBlankIsSplitAfter44", "A.ZIP " + std::string(60, 'c') + "\r\n", true,
                 {{"A.ZIP", {std::string(44, 'c'), std::string(16, 'c')}}}},
        ListCase{"BlankOnlyBeforePosition4IsSplitAfter44",
                 "A.ZIP ab " + std::string(57, 'c') + "  \r\n", true,
                 {{"A.ZIP", {"ab " + std::string(41, 'c'), std::string(16, 'c')}}}},
        ListCase{"NoWrapWithoutOption", "A.ZIP " + kA43 + " " + kB16 + "\r\n", false,
                 {{"A.ZIP", {kA43 + " " + std::string(1, 'b')}}}},
        ListCase{"WrappedContinuationsFillSlot50",
                 "A.ZIP " + std::string(60, 'm') + "\r\n" +
                     repeatLines(30, " " + std::string(58, 'w')) + "B.ZIP b\r\n",
                 true,
                 {{"A.ZIP",
                   [] {
                     // The 60 characters of the entry line hold no blank, so they split into 44
                     // and 16 and fill slots 1 and 2.
                     std::vector<std::string> lines = {std::string(44, 'm'),
                                                       std::string(16, 'm')};
                     for (int i = 1; i <= 24; ++i) {
                       lines.push_back(std::string(44, 'w'));
                       // Of the 58 letters 44 went into the slot before, which leaves 14 and the
                       // line's number.
                       lines.push_back(std::string(14, 'w') + std::to_string(i));
                     }
                     return lines;
                   }()},
                  {"B.ZIP", {"b"}}}}),
    [](const ::testing::TestParamInfo<ListCase>& param_info) { return std::string(param_info.param.name); });

// Ninety is the longest line that is still wrapped. The split at 44 leaves more than one slot can
// hold, and storeSlot cuts that rest.
TEST_F(ListReaderTest, NinetyCharactersWithoutBlankLoseOnlyTheLast) {
  // 44 + 46 characters: the second slot holds 45 of the 46.
  options.wrapLongLines = 1;
  // Each part has its own letter, so the result shows where the split and the cut fell; the "r" is
  // the character that must be missing.
  std::string text = std::string(44, 'p') + std::string(45, 'q') + "r";
  std::vector<Entry> entries = readList("A.ZIP " + text + "\r\n");
  // ASSERT, because the next check indexes the first entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].lines,
            (std::vector<std::string>{std::string(44, 'p'), std::string(45, 'q')}));
}

// Steps through the reads one by one to see pendingLine between them.
TEST_F(ListReaderTest, EntryLineEndingAnEntryIsKeptAsLookAhead) {
  testHost.writeFile("FILES.BBS", "A.ZIP x\r\nB.ZIP y\r\n");
  std::unique_ptr<File> file;
  ASSERT_TRUE(testHost.host().files.open(testHost.path("FILES.BBS"), OpenMode::kRead, &file).ok());
  TextFileReader reader(*file);
  TossState state(context);
  expectRead(state, reader);
  EXPECT_EQ(state.entryName, "A.ZIP");
  // The look-ahead line is kept whole as it was read: its name is taken only when the next call
  // works on it.
  EXPECT_EQ(state.pendingLine, "B.ZIP y");
  expectRead(state, reader);
  EXPECT_EQ(state.entryName, "B.ZIP");
  // One description line in slot 1 leaves the count at 2, the next free slot.
  EXPECT_EQ(state.descCount, 2);
  EXPECT_TRUE(state.pendingLine.empty());
  // With no look-ahead line and the list at its end, readEntry works on an empty line and returns
  // success with no name.
  expectRead(state, reader);
  EXPECT_TRUE(state.entryName.empty());
}

// entryName follows the DOS name columns while listedWord keeps the spelling of the list. The
// three lines cover a long name, an extension that is too long and a line without a name.
TEST_F(ListReaderTest, TheFirstWordIsKeptAsTheListSpellsIt) {
  testHost.writeFile("FILES.BBS",
                     "my-long-file-name.tar.gz  A tarball\r\nindex.html\ta page\r\nC:\\X\\\r\n");
  std::unique_ptr<File> file;
  ASSERT_TRUE(testHost.host().files.open(testHost.path("FILES.BBS"), OpenMode::kRead, &file).ok());
  TextFileReader reader(*file);
  TossState state(context);
  expectRead(state, reader);
  // No dot comes within the first eight characters, so the name ends there and the rest of the
  // word becomes the start of the description.
  EXPECT_EQ(state.entryName, "MY-LONG-");
  EXPECT_EQ(state.listedWord, "my-long-file-name.tar.gz");
  EXPECT_EQ(state.descLines[1], "file-name.tar.gz  A tarball");
  expectRead(state, reader);
  // The name takes nine characters of "index.html", so the last "l" stays in front of the TAB in
  // the description.
  EXPECT_EQ(state.entryName, "INDEX.HTM");
  EXPECT_EQ(state.listedWord, "index.html");
  EXPECT_EQ(state.descLines[1], "l\ta page");
  expectRead(state, reader);
  EXPECT_EQ(entryReadOf(state), EntryRead::kNameless);
  // readEntry sets the word before it tries the name, and has to clear it again when no name is
  // found.
  EXPECT_TRUE(state.listedWord.empty());
}

// Calls wrapDescLine directly, since readEntry does not store a line once slot has reached 50.
TEST_F(ListReaderTest, WrapNeverWritesBeyondSlot50) {
  TossState state(context);
  std::uint8_t slot = 50;
  wrapDescLine(state, std::string(60, 'x'), slot);
  // Slot moves by two although only slot 50 was written: storeSlot ignores slot 51, and the last
  // 16 characters are dropped.
  EXPECT_EQ(slot, 52);
  EXPECT_EQ(state.descLines[50], std::string(44, 'x'));
}

// A single call is enough to meet the failing read: after the entry line readEntry has to look at
// the next line to learn whether it continues the description.
TEST_F(ListReaderTest, ReadErrorEndsTheRunWithItsNumber) {
  // The reads fail after the first line.
  MemoryFileSystem files;
  files.addFile("FILES.BBS", "A.ZIP x\r\nB.ZIP y\r\n");
  // The first line takes 9 bytes, seven characters and CR LF, so the failure starts where the
  // second line begins.
  files.readLimitBytes = 9;
  files.failReadsFrom = 9;
  std::unique_ptr<File> file;
  ASSERT_TRUE(files.open("FILES.BBS", OpenMode::kRead, &file).ok());
  TextFileReader reader(*file);
  TossState state(context);
  EXPECT_EQ(readEntry(state, reader).code, DosError::kDiskRead);
}

// No expected entries here: the checks are the ones inside readList and the limits below, which
// must hold for any input.
TEST_F(ListReaderTest, RandomBytesNeverCrashAndEndTheList) {
  // Holds letters that start an entry, the characters that start comments and continuations, path
  // separators, both line end characters, Ctrl-Z and TAB, so that short random runs reach the
  // reader's special cases often.
  const std::string alphabet = "AB.Z az09 +:;>|\\/\r\n\x1A\t";
  for (unsigned seed = 1; seed <= 24; ++seed) {
    // A fixed seed for each round gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::size_t length = random() % 20000;
    std::string bytes(length, '\0');
    for (char& c : bytes) {
      // Every other list draws from list-like characters, the rest from all bytes.
      c = (seed % 2 == 0) ? alphabet[random() % alphabet.size()]
                          : static_cast<char>(random() % 256);
    }
    // Taken modulo 4 so that it does not move in step with the choice of alphabet: seeds 4 and 1
    // wrap, seeds 2 and 3 do not, and each pair has one list of either kind.
    options.wrapLongLines = seed % 4 < 2 ? 1 : 0;
    std::vector<Entry> entries = readList(bytes);
    for (const Entry& entry : entries) {
      // Comparing the two flags for inequality demands that exactly one of name and nameless is
      // filled.
      EXPECT_NE(entry.name.empty(), entry.nameless.empty());
      EXPECT_LE(entry.name.size(), 12u);
      EXPECT_LE(entry.lines.size(), 50u);
      for (const std::string& line : entry.lines) EXPECT_LE(line.size(), 45u);
    }
  }
}

}  // namespace
