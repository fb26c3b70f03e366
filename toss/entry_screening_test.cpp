/*
 * Tests the screening of list entries against a directory holding a file, a list and a
 * subdirectory. The large table follows the order that the functions need: set the name and word,
 * store the answer of namesLongHostName, call screenEntry, then report. Console and log are
 * compared in full, so a second row or event fails a test too. The remaining tests cover the
 * reports for failed moves and nameless lines, and the text helpers by themselves.
 */
#include "toss/entry_screening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fake_host.h"

namespace fs = std::filesystem;

namespace {

// The blanks that reportInRed puts before its text, as wide as the rows under an entry are
// indented.
const std::string kIndent(17, ' ');

class EntryScreeningTest : public ::testing::Test {
 protected:
  EntryScreeningTest() {
    // Logging is on for the whole fixture because the reports are checked by their log events.
    options.loggingOn = 1;
    config.logDir = Text(testHost.path("LOGS") + "/");
    fs::create_directories(testHost.path("LOGS"));
    fs::create_directories(testHost.path("FILES/SUBDIR"));
    testHost.writeFile("FILES/FOO.ZIP", "foo");
    testHost.writeFile("FILES/FILES.BB1", "A.ZIP a\r\n");
    state.area.fileDir = Text(testHost.path("FILES") + "/");
  }

  std::string log() const { return testHost.readFile("LOGS/MELDITOR.LOG"); }

  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  TossState state{context};
};

TEST_F(EntryScreeningTest, ListsDirectoriesAndLongNamesAreNotTakenWithARowAndAnEvent) {
  testHost.writeFile("FILES/my-long-file-name.tar.gz", "tar");
  // The mixed case on disk is deliberate: the list's "index.html" must still find it.
  testHost.writeFile("FILES/Index.Html", "html");
  fs::create_directories(testHost.path("FILES/user-guide"));
  struct Case {
    const char* name;
    const char* word;  // the line's first word
    std::optional<NotTaken> why;
    const char* row;
    const char* logged;
  };
  // Each case gives the name from the columns beside the whole word, since the code reads both. An
  // '@' in the logged text marks where the area's directory goes. "index.html.old" is long but not
  // on disk, so Index.Html must not count for it. The word ending in "g?" would match a file if
  // wildcards were looked up.
  const Case cases[] = {
      {"FILES.BBS", "FILES.BBS", NotTaken::kList,
       "FILES.BBS     is a FILES.BB? list; not imported, the list is kept",
       "List file not imported: @FILES.BBS"},
      {"FILES.BB1", "files.bb1", NotTaken::kList,
       "FILES.BB1     is a FILES.BB? list; not imported, the list is kept",
       "List file not imported: @FILES.BB1"},
      {"FILES.BB9", "FILES.BB9", NotTaken::kList,
       "FILES.BB9     is a FILES.BB? list; not imported, the list is kept",
       "List file not imported: @FILES.BB9"},
      {"SUBDIR", "SUBDIR", NotTaken::kDirectory,
       "SUBDIR        is a directory; not imported, the list is kept",
       "Directory not imported: @SUBDIR"},
      {"SUBDIR  ", "SUBDIR", NotTaken::kDirectory,
       "SUBDIR        is a directory; not imported, the list is kept",
       "Directory not imported: @SUBDIR  "},
      // The area holds the listed word under a name longer than DOS allows, in any case.
      {"MY-LONG-", "my-long-file-name.tar.gz", NotTaken::kLongName,
       "                 too long for DOS: rename it to MY-LONG-; the list is kept",
       "Name longer than DOS allows, not imported: @my-long-file-name.tar.gz (rename it to "
       "MY-LONG-)"},
      {"INDEX.HTM", "index.html", NotTaken::kLongName,
       "                 too long for DOS: rename it to INDEX.HTM; the list is kept",
       "Name longer than DOS allows, not imported: @index.html (rename it to INDEX.HTM)"},
      {"USER-GUI", "user-guide", NotTaken::kDirectory,
       "user-guide    is a directory; not imported, the list is kept",
       "Directory not imported: @user-guide"},
      // Long words the area does not hold keep the name their columns give.
      {"LONGFILE", "LONGFILENAME.ZIP", std::nullopt, "", ""},
      {"FOO.ZIP", "FOO.ZIPX", std::nullopt, "", ""},
      {"INDEX.HTM", "index.html.old", std::nullopt, "", ""},
      {"FILES.BB0", "FILES.BB0", std::nullopt, "", ""},
      {"FILES.B", "FILES.B", std::nullopt, "", ""},
      {"FOO.ZIP", "FOO.ZIP", std::nullopt, "", ""},
      {"MISSING.ZIP", "MISSING.ZIP", std::nullopt, "", ""},
      // A name with a '/' is never looked up, so the directory "SUBDIR" does not count.
      {"SUBDIR/", "SUBDIR/", std::nullopt, "", ""},
      {"MY-LONG-", "my-long-file-name.tar.g?", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    // The log is removed for each case, so the comparison below sees the events of this case
    // alone.
    fs::remove(testHost.path("LOGS/MELDITOR.LOG"));
    std::string before = testHost.screen.text();
    state.entryName = c.name;
    state.listedWord = c.word;
    // Stored before screenEntry runs, which reads the flag and does not work it out itself. It is
    // set anew each time, so no answer carries over from the case before.
    state.listedLongName = namesLongHostName(state);
    std::optional<NotTaken> why = screenEntry(state);
    EXPECT_EQ(why, c.why) << c.name;
    // Screening alone must leave no trace on the screen or in the log.
    EXPECT_EQ(testHost.screen.text(), before) << c.name;
    EXPECT_FALSE(testHost.exists("LOGS/MELDITOR.LOG")) << c.name;
    if (!why) continue;
    reportNotTaken(state, *why);
    std::string logged = c.logged;
    // The directory is known only at run time, so it is put in place of the '@' here.
    logged.replace(logged.find('@'), 1, state.area.fileDir.str());
    EXPECT_EQ(testHost.screen.text(), before + c.row + "\n") << c.name;
    EXPECT_EQ(log(), "!  14:03:27  " + logged + "; list kept\r\n") << c.name;
  }
}

TEST_F(EntryScreeningTest, AFailedMoveAndAnUnknownEndAreRedRowsAndFailureEvents) {
  state.entryName = "FOO.ZIP";
  state.listedWord = "FOO.ZIP";
  // moveDupes keeps its default in this test, and the expected row speaks of a move, not a purge.
  reportNotTaken(state, NotTaken::kNotMoved);
  reportNotTaken(state, NotTaken::kOther);
  std::vector<std::string> rows = testHost.screen.lines();
  // This must stop the test: with fewer rows the unsigned subtraction below would wrap round and
  // index far outside the vector.
  ASSERT_GE(rows.size(), 3u);
  // The last element is the empty row after the final line break, so the two reports stand third
  // and second from the end.
  EXPECT_EQ(rows[rows.size() - 3], kIndent + "not moved: the file stays, the list is kept");
  EXPECT_EQ(rows[rows.size() - 2], kIndent + "not taken; the list is kept");
  std::string path = state.area.fileDir.str() + "FOO.ZIP";
  EXPECT_EQ(log(), "!  14:03:27  Duplicate not moved: " + path + "; list kept\r\n"
                   "!  14:03:27  Entry not taken: " + path + "; list kept\r\n");
}

TEST(LongerThanDos, CountsTheCharactersBeforeAndAfterTheDotAndASecondDot) {
  // "A.B.C" fails for its second dot alone, and ".profile1" for the eight characters after its
  // dot, with none before it.
  for (const char* name : {"ABCDEFGHI", "A.ABCD", "ABCDEFGHI.ZIP", "A.B.C", "file.tar.gz",
                           "index.html", ".profile1"}) {
    EXPECT_TRUE(longerThanDos(name)) << name;
  }
  // The limits themselves are allowed: eight characters before the dot and three after it. An
  // empty part on either side, as in "A." or ".ZIP", is allowed too.
  for (const char* name : {"ABCDEFGH", "ABCDEFGH.ZIP", "A", "A.", "A.B", ".ZIP", "README"}) {
    EXPECT_FALSE(longerThanDos(name)) << name;
  }
}

TEST(RenameTarget, IsAnEightThreeNameWithoutBlanksOrASecondDot) {
  EXPECT_EQ(renameTarget("MY-LONG-"), "MY-LONG-");
  EXPECT_EQ(renameTarget("INDEX.HTM"), "INDEX.HTM");
  EXPECT_EQ(renameTarget("README  "), "README");
  // The suggestion must be a name DOS accepts, so the second dot goes and "C" joins the extension.
  EXPECT_EQ(renameTarget("A.B.C"), "A.BC");
}

TEST_F(EntryScreeningTest, NamelessLineIsOneColouredRowAndOneFailureEvent) {
  // The columns hold a tab, byte 1, a colour code, byte 127 and two trailing blanks, eleven
  // characters in all.
  state.namelessLine = std::string_view("D:\t\x01`0E:\x7F  ", 11);
  EXPECT_EQ(reportNamelessLine(state, "C:\\FILES\\FILES.BBS"), NotTaken::kNoName);
  std::vector<std::string> rows = testHost.screen.lines();
  ASSERT_GE(rows.size(), 2u);
  const std::size_t row = rows.size() - 2;
  EXPECT_EQ(rows[row - 1], "");
  // The tab shows as ^I, byte 1 as ^A and byte 127 as ^?, and the trailing blanks are gone before
  // the closing quote.
  EXPECT_EQ(rows[row], "Line: \"D:^I^A`0E:^?\"  names no file; the list is kept");
  // The label in light blue, the line's characters in grey, codes and all, the verdict in
  // light red, as the walk's other rows.
  EXPECT_EQ(testHost.screen.cell(row, 1).attribute, 0x09);
  EXPECT_EQ(testHost.screen.cell(row, 7).attribute, 0x07);
  // Columns count from 1, so 14 is the backquote after "^I^A". Finding it there in grey proves
  // that `0E was printed and did not change the colour.
  EXPECT_EQ(testHost.screen.cell(row, 14).ch, '`');
  EXPECT_EQ(testHost.screen.cell(row, 14).attribute, 0x07);
  EXPECT_EQ(testHost.screen.cell(row, 26).attribute, 0x0C);
  EXPECT_EQ(log(), "!  14:03:27  No file name in list line \"D:^I^A`0E:^?\" of "
                   "C:\\FILES\\FILES.BBS; list kept\r\n");
}

TEST_F(EntryScreeningTest, ANulInTheColumnsIsItsOwnReason) {
  // The length has to be given: without it the text would end at the NUL and hold just "FOO".
  state.namelessLine = std::string_view("FOO\0.ZIP", 8);
  EXPECT_EQ(reportNamelessLine(state, "C:\\FILES\\FILES.BBS"), NotTaken::kNulInName);
  EXPECT_EQ(log(), "!  14:03:27  No file name in list line \"FOO^@.ZIP\" of "
                   "C:\\FILES\\FILES.BBS; list kept\r\n");
}

TEST(ShownColumns, ControlBytesBecomeCaretLettersAndTrailingBlanksGo) {
  EXPECT_EQ(shownColumns("SUBDIR\\     "), "SUBDIR\\");
  // 0, 27 and 31 plus 64 give '@', '[' and '_'. The plain '[' in the middle has no caret, which is
  // why two brackets follow each other.
  EXPECT_EQ(shownColumns(std::string_view("\0\x1B[\x1F\x7F", 5)), "^@^[[^_^?");
  // Bytes above 127 are not control bytes and pass through unchanged, whatever character set they
  // belong to.
  EXPECT_EQ(shownColumns("\xB0\xB1 caf\xC3\xA9"), "\xB0\xB1 caf\xC3\xA9");
  EXPECT_EQ(shownColumns("  "), "");
}

}  // namespace
