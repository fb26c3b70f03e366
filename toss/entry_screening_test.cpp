/*
 * Runs the screening functions on a fake host and compares the exact console rows and log lines
 * they leave. The fixture lays out an area directory with a subdirectory, a list and an ordinary
 * file; each test then puts a name or a nameless line into the state and calls the function under
 * test. The console text piles up over a test, while the log is removed before each case of the
 * table.
 */
#include "toss/entry_screening.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/fake_host.h"

namespace fs = std::filesystem;

namespace {

class EntryScreeningTest : public ::testing::Test {
 protected:
  EntryScreeningTest() {
    options.loggingOn = 1;
    // The code under test joins directory and name without a separator, so the directories set
    // here end in a slash.
    config.logDir = Text(testHost.path("LOGS") + "/");
    fs::create_directories(testHost.path("LOGS"));
    fs::create_directories(testHost.path("FILES/SUBDIR"));
    testHost.writeFile("FILES/FOO.ZIP", "foo");
    testHost.writeFile("FILES/FILES.BB1", "A.ZIP a\r\n");
    state.area.fileDir = Text(testHost.path("FILES") + "/");
  }

  std::string log() const { return testHost.readFile("LOGS/MELDITOR.LOG"); }

  // Members are built in this order and each needs the ones above it. The constructor body sets
  // options and config after context is built, so the tests rely on context showing the later
  // values.
  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  TossState state{context};
};

TEST_F(EntryScreeningTest, ListsAndDirectoriesArePassedOverWithARowAndAnEvent) {
  struct Case {
    const char* name;
    bool passedOver;
    const char* row;
    const char* logged;
  };
  // FILES.BBS and FILES.BB9 are not on the disk: a list is known by its name alone. "SUBDIR  "
  // gives the same row as "SUBDIR" because names are padded to 14 columns, but its log line keeps
  // the two blanks.
  const Case cases[] = {
      {"FILES.BBS", true, "FILES.BBS     is a FILES.BB? list; not imported", "List file"},
      {"FILES.BB1", true, "FILES.BB1     is a FILES.BB? list; not imported", "List file"},
      {"FILES.BB9", true, "FILES.BB9     is a FILES.BB? list; not imported", "List file"},
      {"SUBDIR", true, "SUBDIR        is a directory; not imported", "Directory"},
      {"SUBDIR  ", true, "SUBDIR        is a directory; not imported", "Directory"},
      {"FILES.BB0", false, "", ""},
      {"FILES.B", false, "", ""},
      {"FOO.ZIP", false, "", ""},
      {"MISSING.ZIP", false, "", ""},
      // A name with a '/' is never looked up, so the directory "SUBDIR" does not count.
      {"SUBDIR/", false, "", ""},
  };
  for (const Case& c : cases) {
    // The log is compared whole, and for an entry let through it must not exist at all, so each
    // case starts without one.
    fs::remove(testHost.path("LOGS/MELDITOR.LOG"));
    std::string before = testHost.screen.text();
    state.entryName = c.name;
    EXPECT_EQ(passOverNonFile(state), c.passedOver) << c.name;
    if (!c.passedOver) {
      EXPECT_EQ(testHost.screen.text(), before) << c.name;
      EXPECT_FALSE(testHost.exists("LOGS/MELDITOR.LOG")) << c.name;
      continue;
    }
    EXPECT_EQ(testHost.screen.text(), before + c.row + "\n") << c.name;
    EXPECT_EQ(log(), std::string("-  14:03:27  ") + c.logged + " not imported: " +
                         state.area.fileDir.str() + c.name + "\r\n")
        << c.name;
  }
}

TEST_F(EntryScreeningTest, NamelessLineIsOneColouredRowAndOneFailureEvent) {
  state.namelessLine = std::string_view("D:\t\x01`0E:\x7F  ", 11);
  reportNamelessLine(state, "C:\\FILES\\FILES.BBS");
  std::vector<std::string> rows = testHost.screen.lines();
  ASSERT_GE(rows.size(), 2u);
  // The last row is the empty one after the final line break; the message stands just above it.
  const std::size_t row = rows.size() - 2;
  EXPECT_EQ(rows[row - 1], "");
  EXPECT_EQ(rows[row], "Line: \"D:^I^A`0E:^?\"  names no file; the list is kept");
  // The label in light blue, the line's characters in grey, codes and all, the verdict in
  // light red, as the walk's other rows.
  EXPECT_EQ(testHost.screen.cell(row, 1).attribute, 0x09);
  EXPECT_EQ(testHost.screen.cell(row, 7).attribute, 0x07);
  // Columns count from 1: the opening quote is at 7, and the 6 shown characters before the
  // backquote put it at 14.
  EXPECT_EQ(testHost.screen.cell(row, 14).ch, '`');
  EXPECT_EQ(testHost.screen.cell(row, 14).attribute, 0x07);
  EXPECT_EQ(testHost.screen.cell(row, 26).attribute, 0x0C);
  EXPECT_EQ(log(), "!  14:03:27  No file name in list line \"D:^I^A`0E:^?\" of "
                   "C:\\FILES\\FILES.BBS; list kept\r\n");
}

TEST(ShownColumns, ControlBytesBecomeCaretLettersAndTrailingBlanksGo) {
  EXPECT_EQ(shownColumns("SUBDIR\\     "), "SUBDIR\\");
  // The explicit length is needed because the text begins with a zero byte. Byte 27 becomes 27 +
  // 64 = 91, a '[', beside the real '[' that follows.
  EXPECT_EQ(shownColumns(std::string_view("\0\x1B[\x1F\x7F", 5)), "^@^[[^_^?");
  EXPECT_EQ(shownColumns("\xB0\xB1 caf\xC3\xA9"), "\xB0\xB1 caf\xC3\xA9");
  EXPECT_EQ(shownColumns("  "), "");
}

}  // namespace
