/*
 * Checks the exact text of the activity log that the writers leave in a TestHost directory, where
 * the clock reads 14:03:27 until a test changes it. The fixture switches logging on and points the
 * configuration at a logs directory. A test adjusts options, configuration or probes, passes
 * context() to the function it examines, and then reads the log back whole or split into lines.
 */
#include "console/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/fake_host.h"

namespace {

class ActivityLogTest : public ::testing::Test {
 protected:
  ActivityLogTest() {
    std::filesystem::create_directories(testHost.path("logs"));
    // The slash is needed because the log's name is appended to logDir as it stands.
    config.logDir = testHost.path("logs") + "/";
    options.loggingOn = 1;
    options.tempDir = "C:\\TEMP\\";
    options.dupeDir = "C:\\DUPES\\";
    options.uploaderName = "MLD 1.10";
  }

  // Built anew for each call, so a test must make its changes before calling it; changes between
  // two calls reach the second.
  Context context() { return Context{testHost.host(), options, config, EnvironmentKind::kPlainDos}; }
  std::string log() const { return testHost.readFile("logs/MELDITOR.LOG"); }
  // Cuts the log at each CR LF and drops the pair. An empty log gives no lines.
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::string all = log();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(all.substr(start, end - start));
    }
    // After the last pair, start stands just past it: "old\r\n" leaves it at 5, the size of the
    // text. Characters after the last CR LF would leave start short of the end and fail the test.
    EXPECT_EQ(start, all.size()) << "every line ends in CR LF";
    return lines;
  }

  TestHost testHost;
  RunOptions options;
  HostConfig config;
};

// The blanks at the end of the uploader line count too: 8 characters of "MLD 1.10" and 28 blanks
// fill the field of 36.
TEST_F(ActivityLogTest, HeaderBlockWithDefaultOptionsShowsEveryLabel) {
  writeLogHeader(context());
  std::vector<std::string> expected = {
      "",
      "-----------  Friday, 06/07/1996,  MELDITOR.EXE 1.10",
      "+  14:03:27  Use cdrom bases...: No      Clean desc casing : No",
      "+  14:03:27  Purge files.bb?...: Yes     Use FILE_ID.DIZ...: Yes",
      "+  14:03:27  Keep any desc mci : Yes     Keep hi-ascii desc: Yes",
      "+  14:03:27  Ignore extd  desc : No      Upload missing....: Yes",
      "+  14:03:27  Refresh existing..: No      Memory swapping...: Disk",
      "+  14:03:27  SHARE.EXE detected: No      Operating System..: LNX (6.1)",
      "+  14:03:27  Uploader string...: MLD 1.10" + std::string(28, ' '),
      "+  14:03:27  Temporary path....: C:\\TEMP\\",
      "+  14:03:27  Duplicate files to: C:\\DUPES\\",
      "-----------  -----------------------------------------------------------",
  };
  // Comparing the whole list also catches a line too many, too few or out of order.
  EXPECT_EQ(logLines(), expected);
}

TEST_F(ActivityLogTest, HeaderShowsDosVersionShareAndPurgedDupes) {
  // Answers just the DOS version call and the SHARE check, and returns false for other interrupts.
  // In 0x1606 the low byte is 6 and the high byte 0x16 is 22, which the header shows as 6.22.
  testHost.probes.onInterrupt = [](std::uint8_t number, Registers& r) {
    if (number == 0x21 && r.ax == 0x3000) {
      r.ax = 0x1606;  // DOS 6.22: major in AL, minor in AH
      return true;
    }
    if (number == 0x2F && r.ax == 0x1000) {
      r.ax = 0x00FF;  // SHARE installed
      return true;
    }
    return false;
  };
  options.moveDupes = 0;
  options.refreshExisting = 1;
  options.uploaderName = "Night Owl";
  writeLogHeader(context());
  std::vector<std::string> lines = logLines();
  // Stops the test here if lines are missing, since the checks below index into the list.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[6], "+  14:03:27  Refresh existing..: Yes     Memory swapping...: Disk");
  EXPECT_EQ(lines[7], "+  14:03:27  SHARE.EXE detected: Yes     Operating System..: DOS (6.22)");
  // Checks the width alone: "Night Owl" has 9 characters, so 27 blanks must follow.
  EXPECT_EQ(lines[8].size(), std::string("+  14:03:27  Uploader string...: ").size() + 36);
  EXPECT_EQ(lines[10], "+  14:03:27  Duplicate files to: *dupes will be purged*");
}

struct SwapCase {
  std::int16_t swapType = -1;       // -E value, -1 when not given
  std::uint8_t configured = 0;      // CONFIG.QV's swap location
  const char* lineEnd = "";
};

class ActivityLogSwapTest : public ActivityLogTest,
                            public ::testing::WithParamInterface<SwapCase> {};

// The swap text ends its line, so the comparison also proves that the blank after "EMS" and "XMS"
// is kept.
TEST_P(ActivityLogSwapTest, SwapTextIsCutToFourCharacters) {
  options.swapType = GetParam().swapType;
  config.swapLocation = GetParam().configured;
  writeLogHeader(context());
  std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[6], std::string("+  14:03:27  Refresh existing..: No      Memory swapping...: ") +
                          GetParam().lineEnd);
}

// The first case pairs option 0 with configuration 2, so reading 0 as "not given" would show "XMS
// " and fail.
INSTANTIATE_TEST_SUITE_P(
    Locations, ActivityLogSwapTest,
    ::testing::Values(SwapCase{0, 2, "Disk"}, SwapCase{1, 0, "EMS "}, SwapCase{2, 0, "XMS "},
                      SwapCase{-1, 1, "EMS "},   // without -E the configuration decides
                      SwapCase{-1, 2, "XMS "}, SwapCase{-1, 7, "Disk"}));  // 7: "Disk file."

TEST_F(ActivityLogTest, RunSwapLocationPrefersTheCommandLine) {
  // The option is still at its negative default, so the first check gets the configured 2.
  config.swapLocation = 2;
  EXPECT_EQ(runSwapLocation(context()), 2);
  options.swapType = 0;
  EXPECT_EQ(runSwapLocation(context()), 0);
}

TEST_F(ActivityLogTest, EventLineHasPrefixTimeAndText) {
  // Calls logLine alone, which returns the text without a line end and writes no file.
  Text line = logLine(context(), LogStatus::kProblem, "FILES.IDX data file missing; new one created.");
  EXPECT_EQ(line, "?  14:03:27  FILES.IDX data file missing; new one created.");
  EXPECT_EQ(logLine(context(), LogStatus::kWritten, "x"), "%  14:03:27  x");
}

TEST_F(ActivityLogTest, WithoutLoggingNothingIsCreatedOrChanged) {
  options.loggingOn = 0;
  writeLogHeader(context());
  writeActivityLog(context(), "-  14:03:27  Found FILES.BB?: C:\\FILES.BBS");
  EXPECT_FALSE(testHost.exists("logs/MELDITOR.LOG"));
  // The second half starts from a log that exists, because not creating one doesn't prove that an
  // existing one is left alone.
  testHost.writeFile("logs/MELDITOR.LOG", "old\r\n");
  writeActivityLog(context(), "line");
  EXPECT_EQ(log(), "old\r\n");
}

TEST_F(ActivityLogTest, ExistingLogIsAppendedToNeverCut) {
  testHost.writeFile("logs/MELDITOR.LOG", "first run\r\n");
  writeLogHeader(context());
  writeActivityLog(context(), "$  14:03:27  Purged: C:\\FILES.BBS");
  std::vector<std::string> lines = logLines();
  // One old line, twelve of the header and the message make 14, which puts the message at index
  // 13.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "first run");
  EXPECT_EQ(lines[1], "");  // the header block opens with its empty line
  EXPECT_EQ(lines[13], "$  14:03:27  Purged: C:\\FILES.BBS");
}

TEST_F(ActivityLogTest, SecondRunAppendsASecondHeaderBlock) {
  writeLogHeader(context());
  // Moves the clock between the runs so that the blocks can be told apart.
  testHost.clock.time.second = 29;
  writeLogHeader(context());
  std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[12], "");
  // The second block opens at index 12 with its empty line and has its date line at 13, so 14 is
  // its first line with a time. The 11 characters compared are the prefix, two blanks and the
  // time.
  EXPECT_EQ(lines[14].substr(0, 11), "+  14:03:29");
}

TEST_F(ActivityLogTest, ReadOnlyLogIsSkippedAndKept) {
  std::string path = testHost.writeFile("logs/MELDITOR.LOG", "kept\r\n");
  // Replaces the permissions with read-only ones, leaving no write bit for anyone.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  writeActivityLog(context(), "line");
  EXPECT_EQ(log(), "kept\r\n");
}

TEST_F(ActivityLogTest, MissingLogDirectoryIsSkippedSilently) {
  config.logDir = testHost.path("nowhere") + "/";
  writeActivityLog(context(), "line");
  // The append must not create the directory, and the next check wants no message on the screen
  // either.
  EXPECT_FALSE(testHost.exists("nowhere"));
  EXPECT_TRUE(testHost.screen.text().empty());
}

// A line is only ever a line: the header comes from its own call alone.
TEST_F(ActivityLogTest, ALineThatReadsINITIsWrittenAsALine) {
  writeActivityLog(context(), "INIT");
  EXPECT_EQ(log(), "INIT\r\n");
}

TEST_F(ActivityLogTest, LongMessageIsKeptTo255Characters) {
  // The limit covers the message only: 300 characters are cut to 255 and the CR LF comes on top,
  // 257 bytes in the file.
  writeActivityLog(context(), std::string(300, 'x'));
  EXPECT_EQ(log(), std::string(255, 'x') + "\r\n");
}

}  // namespace
