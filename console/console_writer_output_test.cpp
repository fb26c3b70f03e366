/*
 * Runs the console writer's calls against a text console whose output is collected in a
 * ConsoleCapture, and compares the bytes sent. With escapes on, text goes out as it is written and
 * colour changes become escape sequences. In plain mode the console holds its rows, so that
 * positioned writes can still alter them, and sends them on a flush, on request or when it is
 * destroyed. Most plain tests therefore flush before they look at the output.
 */
#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/text_console.h"
#include "testkit/console_capture.h"

namespace {

// The console writer's colour codes, line ends and bells as the text console sends them.

TEST(AnsiConsole, ColouredLineBytes) {
  // In `1E the 1 is the blue background (44) and the E the bright yellow foreground (93). The
  // writer restores the old attribute after the line, yet no escape follows the CR LF: a colour
  // change waits for the next glyph.
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, false);
  writeColouredLine(*console, "A`1EB");
  EXPECT_EQ(capture.out, "A\x1b[0;93;44mB\r\n");
  // The next glyph is back in light grey; the end of the run leaves the terminal reset.
  writeColoured(*console, "C");
  // Set directly on the console, so no writer call puts it back; the reset at the end comes from
  // the flush.
  console->setAttribute(0x4F);
  console->write("D");
  console->flush();
  EXPECT_EQ(capture.out, "A\x1b[0;93;44mB\r\n\x1b[0mC\x1b[0;97;41mD\x1b[0m");
}

class ColouredConsoleOutput : public ::testing::TestWithParam<ConsoleOutputCase> {};

TEST_P(ColouredConsoleOutput, SendsTheseBytes) { expectConsoleSends(GetParam()); }

// In the line feed case the CR leaves without an escape and the new colour is sent just before the
// LF.
INSTANTIATE_TEST_SUITE_P(
    Steps, ColouredConsoleOutput,
    ::testing::Values(
        ConsoleOutputCase{"AnsiSameAttributeIsNotSentAgain", true, false, noSteps,
                   [](TextConsole& console) {
                     // The attribute returns to grey between the two calls, but nothing is written
                     // in grey, so one escape serves all three letters.
                     writeColoured(console, "`1Ea`1Eb");
                     writeColoured(console, "`1Ec");
                   },
                   "\x1b[0;93;44mabc"},
        ConsoleOutputCase{"AnsiLineFeedGoesOutInTheAttributeInForce", true, false, noSteps,
                   [](TextConsole& console) { writeColouredLine(console, "a`08"); },
                   "a\r\x1b[0;90;40m\n"},
        ConsoleOutputCase{"AnsiErrorBoxStillBeeps", true, true, noSteps,
                   [](TextConsole& console) { writeBellLine(console, 2); }, "\a\a\r\n"},
        ConsoleOutputCase{"PlainPositionedWriteIntoTheRowAboveLands", false, false, noSteps,
                   [](TextConsole& console) {
                     writeColouredLine(console, "|          |");
                     // The line end above left the cursor on row 2, so this aims at row 1. NAME
                     // starts at column 40 - 4 / 2 = 38; the frame fills columns 1 to 12, which
                     // leaves the 25 blanks expected between them.
                     writeCentredAt(console, static_cast<std::uint8_t>(console.cursorRow() - 1),
                                    11, 4, "NAME");
                     // The positioned write leaves the cursor on row 1; this line end takes it
                     // back to row 2, where "after" belongs.
                     writeColouredLine(console, "");
                     writeColouredLine(console, "after");
                     console.flush();
                   },
                   "|          |" + std::string(25, ' ') + "NAME\nafter\n"},
        ConsoleOutputCase{"PlainFlushWithTheCursorOnAnEmptyRowSendsTheRowsAbove", false, false, noSteps,
                   [](TextConsole& console) {
                     writeColouredLine(console, "a");
                     writeColouredLine(console, "");
                     // The cursor is on the untouched row 3, which must not add a third line feed.
                     console.flush();
                   },
                   "a\n\n"},
        ConsoleOutputCase{"PlainFlushReachesRowsBelowACursorMovedUp", false, false, noSteps,
                   [](TextConsole& console) {
                     writeColouredLine(console, "a");
                     writeColouredLine(console, "b");
                     // Column 3 leaves column 2 blank, hence "a c". The cursor then stays on row
                     // 1, and the flush must still send row 2.
                     console.moveCursor(1, 3);
                     console.write("c");
                     console.flush();
                   },
                   "a c\nb\n"}),
    [](const ::testing::TestParamInfo<ConsoleOutputCase>& caseInfo) {
      // The case's name becomes part of the test's name, so it must be unique and made of letters
      // and digits, without blanks.
      return std::string(caseInfo.param.name);
    });

TEST(PlainConsole, SendsNoBeepAtAll) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, true);
  writeBellLine(*console, 2);
  // The first call beeps through the console's bell; this one carries the bell character inside
  // the text.
  writeColouredLine(*console, "a\ab");
  console->flush();
  EXPECT_EQ(capture.out.find('\a'), std::string::npos);
}

TEST(AnsiConsole, SwitchingToPlainResetsTheColourAndSendsNoMoreEscapes) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, false);
  writeColoured(*console, "`1Eab");
  // Switching in the middle of a row resets the colour and ends that row on the terminal, but the
  // cursor stays at column 3. The next text therefore starts after two blanks.
  console->setDirectVideo(false);
  EXPECT_EQ(capture.out, "\x1b[0;93;44mab\x1b[0m\r\n");
  capture.out.clear();
  writeColouredLine(*console, "`1Ecd\a");
  console->flush();
  // The plain row continues at the column the cursor had.
  EXPECT_EQ(capture.out, "  cd\n");
}

// --- Plain mode ---

TEST(PlainConsole, RowsAreHeldUntilFlushAndSentWithoutEscapes) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, false);
  writeColouredLine(*console, "`4Ered`07 and grey\a");
  writeColouredLine(*console, "");
  writeColouredLine(*console, "third");
  EXPECT_EQ(capture.out, "");
  console->flush();
  EXPECT_EQ(capture.out, "red and grey\n\nthird\n");
}

TEST(PlainConsole, PositionedWriteLandsAtTheBottomOfAFullScreen) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, false);
  // The 30 line ends leave the cursor on row 25, the last of the screen, with row30 just above it.
  for (int i = 1; i <= 30; ++i) writeColouredLine(*console, "row" + std::to_string(i));
  // Rows 1-6 scrolled off the top (row 7 is now the top row); they wait for a batch to
  // fill, or for the program to send them.
  EXPECT_EQ(capture.out, "");
  console->sendWholeRows();
  EXPECT_EQ(capture.out, "row1\nrow2\nrow3\nrow4\nrow5\nrow6\n");
  // "row30" ends at column 5, so a mark at column 8 leaves two blanks before it.
  console->moveCursor(console->cursorRow() - 1, 8);
  console->write("!");
  console->flush();
  std::string expected;
  for (int i = 1; i <= 30; ++i) expected += "row" + std::to_string(i) + (i == 30 ? "  !\n" : "\n");
  EXPECT_EQ(capture.out, expected);
}

TEST(PlainConsole, RowsGoOutManyToAWrite) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, false);
  for (int i = 0; i < 5000; ++i) writeColouredLine(*console, std::string(40, 'x'));
  console->flush();
  // Each row is 40 characters and one LF, 205,000 bytes in all; at most five writes means at least
  // 41,000 bytes a write on average.
  EXPECT_EQ(capture.out.size(), 5000u * 41);
  EXPECT_LE(capture.outCalls, 5);
}

TEST(PlainConsole, FlushTwiceSendsNothingTwiceAndLaterTextContinues) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, false);
  writeColouredLine(*console, "first");
  writeColoured(*console, "half");
  // Flushing in mid-row ends the row in the output while the cursor keeps column 5, so "rest"
  // later follows four blanks.
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n");
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n");

  // The cursor keeps its column on a fresh row.
  writeColouredLine(*console, "rest");
  writeColouredLine(*console, "next");
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n    rest\nnext\n");
  // A flush that has sent everything starts the screen again at row 1; column 1 comes from the
  // line end after "next".
  EXPECT_EQ(console->cursorRow(), 1);
  EXPECT_EQ(console->cursorColumn(), 1);
}

TEST(PlainConsole, DestroyingTheConsoleSendsWhatIsHeld) {
  ConsoleCapture capture;
  {
    // The inner block destroys the console before the check, while the capture it writes into is
    // still alive.
    auto console = consoleInto(capture, false, false);
    writeColouredLine(*console, "held");
  }
  EXPECT_EQ(capture.out, "held\n");
}

}  // namespace
