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
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, false);
  writeColouredLine(*console, "A`1EB");
  EXPECT_EQ(capture.out, "A\x1b[0;93;44mB\r\n");
  // The next glyph is back in light grey; the end of the run leaves the terminal reset.
  writeColoured(*console, "C");
  console->setAttribute(0x4F);
  console->write("D");
  console->flush();
  EXPECT_EQ(capture.out, "A\x1b[0;93;44mB\r\n\x1b[0mC\x1b[0;97;41mD\x1b[0m");
}

// What a console sends for a few steps, after steps whose output is not looked at.
struct OutputCase {
  const char* name;
  bool ansi;
  bool utf8;
  std::function<void(TextConsole&)> before;
  std::function<void(TextConsole&)> steps;
  std::string out;
  int row = 0;  // where the cursor ends; 0: not looked at
  int column = 0;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

void nothing(TextConsole&) {}

class ColouredConsoleOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ColouredConsoleOutput, SendsTheseBytes) {
  const OutputCase& c = GetParam();
  ConsoleCapture capture;
  auto console = consoleInto(capture, c.ansi, c.utf8);
  c.before(*console);
  capture.out.clear();
  c.steps(*console);
  EXPECT_EQ(capture.out, c.out);
  if (c.row != 0) {
    EXPECT_EQ(console->cursorRow(), c.row);
  }
  if (c.column != 0) {
    EXPECT_EQ(console->cursorColumn(), c.column);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ColouredConsoleOutput,
    ::testing::Values(
        OutputCase{"AnsiSameAttributeIsNotSentAgain", true, false, nothing,
                   [](TextConsole& console) {
                     writeColoured(console, "`1Ea`1Eb");
                     writeColoured(console, "`1Ec");
                   },
                   "\x1b[0;93;44mabc"},
        OutputCase{"AnsiLineFeedGoesOutInTheAttributeInForce", true, false, nothing,
                   [](TextConsole& console) { writeColouredLine(console, "a`08"); },
                   "a\r\x1b[0;90;40m\n"},
        OutputCase{"AnsiErrorBoxStillBeeps", true, true, nothing,
                   [](TextConsole& console) { writeBellLine(console, 2); }, "\a\a\r\n"},
        OutputCase{"PlainPositionedWriteIntoTheRowAboveLands", false, false, nothing,
                   [](TextConsole& console) {
                     writeColouredLine(console, "|          |");
                     writeCentredAt(console, static_cast<std::uint8_t>(console.cursorRow() - 1),
                                    11, 4, "NAME");
                     writeColouredLine(console, "");
                     writeColouredLine(console, "after");
                     console.flush();
                   },
                   "|          |" + std::string(25, ' ') + "NAME\nafter\n"},
        OutputCase{"PlainFlushWithTheCursorOnAnEmptyRowSendsTheRowsAbove", false, false, nothing,
                   [](TextConsole& console) {
                     writeColouredLine(console, "a");
                     writeColouredLine(console, "");
                     console.flush();
                   },
                   "a\n\n"},
        OutputCase{"PlainFlushReachesRowsBelowACursorMovedUp", false, false, nothing,
                   [](TextConsole& console) {
                     writeColouredLine(console, "a");
                     writeColouredLine(console, "b");
                     console.moveCursor(1, 3);
                     console.write("c");
                     console.flush();
                   },
                   "a c\nb\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

TEST(PlainConsole, SendsNoBeepAtAll) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, true);
  writeBellLine(*console, 2);
  writeColouredLine(*console, "a\ab");
  console->flush();
  EXPECT_EQ(capture.out.find('\a'), std::string::npos);
}

TEST(AnsiConsole, SwitchingToPlainResetsTheColourAndSendsNoMoreEscapes) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, false);
  writeColoured(*console, "`1Eab");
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
  for (int i = 1; i <= 30; ++i) writeColouredLine(*console, "row" + std::to_string(i));
  // Rows 1-6 scrolled off the top (row 7 is now the top row); they wait for a batch to
  // fill, or for the program to send them.
  EXPECT_EQ(capture.out, "");
  console->sendWholeRows();
  EXPECT_EQ(capture.out, "row1\nrow2\nrow3\nrow4\nrow5\nrow6\n");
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
  EXPECT_EQ(capture.out.size(), 5000u * 41);
  EXPECT_LE(capture.outCalls, 5);
}

TEST(PlainConsole, FlushTwiceSendsNothingTwiceAndLaterTextContinues) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, false, false);
  writeColouredLine(*console, "first");
  writeColoured(*console, "half");
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n");
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n");

  // The cursor keeps its column on a fresh row.
  writeColouredLine(*console, "rest");
  writeColouredLine(*console, "next");
  console->flush();
  EXPECT_EQ(capture.out, "first\nhalf\n    rest\nnext\n");
  EXPECT_EQ(console->cursorRow(), 1);
  EXPECT_EQ(console->cursorColumn(), 1);
}

TEST(PlainConsole, DestroyingTheConsoleSendsWhatIsHeld) {
  ConsoleCapture capture;
  {
    auto console = consoleInto(capture, false, false);
    writeColouredLine(*console, "held");
  }
  EXPECT_EQ(capture.out, "held\n");
}

}  // namespace
