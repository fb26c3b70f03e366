/*
 * Drives the external runner against a fake host and compares the fake screen, the recorded spawns
 * and the kit's error code with what a sysop should see. Each test sets the result the fake
 * spawner is to hand back, calls the runner, then reads the screen as rows of text or as single
 * coloured cells. The expected error box is built by two helpers from the same measures, 43 cells
 * between its edges, so the tests can pick out its rows by index. Screen rows count from 0 and
 * columns from 1, which is why 17 blanks put the first character in column 18.
 */
#include "desc/external_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake_host.h"

namespace {

const std::string kIndent(17, ' ');
// The cast keeps the byte value where char is signed: 196 does not fit such a char as a number but
// is stored as the same eight bits.
std::string bytes(int count, int byte) { return std::string(count, static_cast<char>(byte)); }

// The rows shown, without the empty row the cursor stands on after the last line end.
std::vector<std::string> shownRows(const FakeScreen& screen) {
  std::vector<std::string> rows = screen.lines();
  // At most one row goes, so an empty row that the code under test wrote above the cursor's row
  // still counts in a comparison.
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// GoogleTest builds a new fixture for every test, so the kit starts with error code 0 and the
// screen empty; runs within one test share both.
class RunnerTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines() const { return shownRows(testHost.screen); }

  TestHost testHost;
  SpawnKit kit;
};

TEST_F(RunnerTest, GoodRunSaysWhereItSwapsAndWhatCameBackOnOneLine) {
  runExternal(testHost.host(), kit, 0, "unzip -o X.ZIP");
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         kIndent + "Swapping out - using available DISK space   - Returned (0)"}));
  // The swap notice is bright white on blue, the returned text light cyan.
  EXPECT_EQ(testHost.screen.cell(0, 18).attribute, 0x1F);
  // Column 70 lies inside "Returned": the notice fills columns 18 to 58, three blanks follow, the
  // dash is in column 62 and the word takes 64 to 71.
  EXPECT_EQ(testHost.screen.cell(0, 70).attribute, 0x0B);
  ASSERT_EQ(testHost.spawner.calls.size(), 1u);
  // The leading blank belongs to the tail, and the redirection follows the command with no blank
  // between them.
  EXPECT_EQ(testHost.spawner.calls[0].tail, " /c unzip -o X.ZIP> nul");
  EXPECT_EQ(testHost.screen.beeps(), 0);
}

TEST_F(RunnerTest, CommandProcessorIsComspecReadForEveryCallOrTheHostsOwn) {
  runExternal(testHost.host(), kit, 0, "A");
  testHost.environment.variables["COMSPEC"] = "/bin/bash";
  runExternal(testHost.host(), kit, 0, "B");
  testHost.environment.variables["COMSPEC"] = "";
  runExternal(testHost.host(), kit, 0, "C");
  ASSERT_EQ(testHost.spawner.calls.size(), 3u);
  EXPECT_EQ(testHost.spawner.calls[0].program, "/bin/sh");
  EXPECT_EQ(testHost.spawner.calls[1].program, "/bin/bash");
  EXPECT_EQ(testHost.spawner.calls[2].program, "");  // set but empty: handed on as it is
  EXPECT_EQ(testHost.environment.reads("COMSPEC"), 2);
}

TEST_F(RunnerTest, LongCommandIsNeverCutShort) {
  // 2 + 300 + 11 = 313 characters, more than a string with a one-byte length could hold. The
  // quoted path stands last, so a cut would lose it first.
  std::string command = "x " + std::string(300, 'a') + " '/tmp/dir'";
  runExternal(testHost.host(), kit, 0, command);
  EXPECT_EQ(testHost.spawner.calls.at(0).tail, " /c " + command + "> nul");
}

// The rows from the bells to the bottom edge. The message row has index 3, which later tests rely
// on. messageField must be 43 characters wide, as the title row is: 12 + 18 + 13.
std::vector<std::string> boxRows(const std::string& messageField, bool contact) {
  std::vector<std::string> rows = {
      "",  // the two bells
      kIndent + bytes(1, 218) + bytes(43, 196) + bytes(1, 191),
      kIndent + bytes(1, 179) + std::string(12, ' ') + "Memory Swap Error!" + std::string(13, ' ') +
          bytes(1, 179),
      kIndent + bytes(1, 179) + messageField + bytes(1, 179),
  };
  if (contact) {
    rows.push_back(kIndent + bytes(1, 179) + std::string(6, ' ') +
                   "Contact the MELDITOR developers" + std::string(6, ' ') + bytes(1, 179));
  }
  rows.push_back(kIndent + bytes(1, 192) + bytes(43, 196) + bytes(1, 217));
  return rows;
}

// Pads the message to the box's inner width: 15 blanks and the 13 letters of "Unknown Error" leave
// 15 blanks behind. Blanks and message together must not pass 43, as the subtraction is unsigned
// and would wrap.
std::string field(int blanks, const std::string& message) {
  std::string out = std::string(blanks, ' ') + message;
  return out + std::string(43 - out.size(), ' ');
}

struct BoxCase {
  std::uint16_t code;
  int blanks;
  std::string message;
  bool contact;
};

TEST_F(RunnerTest, FailedStartDrawsTheBoxOfItsErrorCode) {
  // The last two codes have no text of their own: they share the unknown error, the one message
  // here that also brings the contact row.
  const BoxCase cases[] = {
      {3, 5, "Path access error - access denied", false},
      {5, 5, "File access error - access denied", false},
      {8, 6, "Out of memory - Unable to load!", false},
      {20, 8, "Out of environment space.", false},
      {29, 8, "General protection error.", false},
      {2, 15, "Unknown Error", true},
      {65535, 15, "Unknown Error", true},
  };
  for (const BoxCase& c : cases) {
    // A new host and kit for each case, or the rows and the error code of the case before would
    // still be there.
    TestHost host;
    SpawnKit fresh;
    host.spawner.result = SpawnResult{c.code, c.code, false};
    runExternal(host.host(), fresh, 2, "ARJ e X.ARJ");
    // The number is shown as a signed 16-bit value, so 65535 appears as "Returned (-1)", while the
    // kit keeps 65535.
    std::vector<std::string> expected = {kIndent +
                                         "Swapping out - using available XMS memory   - Returned (" +
                                         std::to_string(static_cast<std::int16_t>(c.code)) + ")"};
    for (const std::string& row : boxRows(field(c.blanks, c.message), c.contact)) {
      expected.push_back(row);
    }
    EXPECT_EQ(shownRows(host.screen), expected) << c.code;
    EXPECT_EQ(host.screen.beeps(), 2) << c.code;
    EXPECT_EQ(fresh.errorCode, c.code);
  }
}

TEST_F(RunnerTest, BoxColoursEndEachRowSoTheNextStaysBlack) {
  testHost.spawner.result = SpawnResult{5, 5, false};
  runExternal(testHost.host(), kit, 0, "X");
  const FakeScreen& screen = testHost.screen;
  // Row 0 holds the swap line and row 1 is the empty one of the bells, so the box starts in row 2.
  // Its right edge is 44 columns after the left one: 18 + 44 = 62.
  EXPECT_EQ(screen.cell(2, 18).attribute, 0x4C);  // top left corner
  EXPECT_EQ(screen.cell(2, 61).attribute, 0x4C);  // the last two lines of the top edge
  EXPECT_EQ(screen.cell(2, 62).attribute, 0x40);  // top right corner
  EXPECT_EQ(screen.cell(3, 31).attribute, 0x4F);  // the title
  EXPECT_EQ(screen.cell(4, 62).attribute, 0x40);  // right edge
  // Code 5 brings no contact row, so the bottom edge follows the message directly, in row 5.
  EXPECT_EQ(screen.cell(5, 19).attribute, 0x40);  // bottom edge
  EXPECT_EQ(testHost.screen.attribute(), 0x07);
}

TEST_F(RunnerTest, ChildThatFailsKeepsTheCodeOfTheLastFailedStart) {
  // The program started but ended with 1. The box is drawn for that 1, while the returned number
  // and the message come from the kit's code, still 0 here.
  testHost.spawner.result = SpawnResult{1, 0, true};
  runExternal(testHost.host(), kit, 0, "X");
  std::vector<std::string> shown = lines();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0], kIndent + "Swapping out - using available DISK space   - Returned (0)");
  // Row 4 is the swap line plus index 3 of the box, the message row.
  EXPECT_EQ(shown[4], boxRows(field(15, "Unknown Error"), true)[3]);

  testHost.spawner.result = SpawnResult{8, 8, false};
  runExternal(testHost.host(), kit, 0, "X");
  // A good run after a failed start draws no box, so the swap line is the last row, yet it still
  // shows the 8 kept in the kit.
  testHost.spawner.result = SpawnResult{0, 0, true};
  runExternal(testHost.host(), kit, 0, "X");
  EXPECT_EQ(lines().back(), kIndent + "Swapping out - using available DISK space   - Returned (8)");
  testHost.spawner.result = SpawnResult{2, 0, true};
  runExternal(testHost.host(), kit, 0, "X");
  std::vector<std::string> after = lines();
  EXPECT_NE(std::find(after.begin(), after.end(),
                      boxRows(field(6, "Out of memory - Unable to load!"), false)[3]),
            after.end());
}

TEST_F(RunnerTest, KitIsSetUpWithTheTemporaryDirectoryWithoutItsSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\TEMP\\", "C:\\TEMP"}, {"C:\\", "C:"}, {"/var/tmp/", "/var/tmp"}};
  for (const auto& [tempDir, swapDir] : cases) {
    TestHost host;
    initSpawnKit(host.spawner, tempDir, 2);
    ASSERT_EQ(host.spawner.inits.size(), 1u);
    EXPECT_EQ(host.spawner.inits[0].swapDir, swapDir);
    EXPECT_EQ(host.spawner.inits[0].swapKind, 2);
    // The third and fourth values come from initSpawnKit itself, since its caller passes only the
    // directory and the swap kind.
    EXPECT_EQ(host.spawner.inits[0].third, 20);
    EXPECT_EQ(host.spawner.inits[0].fourth, 0);
  }
}

TEST_F(RunnerTest, FailureBeforeTheSpawnShowsTheBoxOfItsDosError) {
  // Location 1 names EMS memory, and the DOS error 3 serves as returned number, box message and
  // new kit code, all without a spawn.
  reportExternalFailure(testHost.host(), kit, 1, 3);
  EXPECT_EQ(lines().at(0), kIndent + "Swapping out - using available EMS memory   - Returned (3)");
  EXPECT_EQ(lines().at(4), boxRows(field(5, "Path access error - access denied"), false)[3]);
  EXPECT_TRUE(testHost.spawner.calls.empty());
  EXPECT_EQ(kit.errorCode, 3);
}

}  // namespace
