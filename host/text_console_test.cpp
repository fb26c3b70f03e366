#include "host/text_console.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "testkit/console_capture.h"

namespace {

// --- ANSI mode ---

struct SgrCase {
  std::uint8_t attribute;
  const char* sgr;
};

class AnsiConsoleSgr : public ::testing::TestWithParam<SgrCase> {};

TEST_P(AnsiConsoleSgr, AttributeBecomesSgrBeforeTheGlyph) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, false);
  console->setAttribute(0x01);  // something else first, so 07 has to be sent too
  console->write("-");
  capture.out.clear();
  console->setAttribute(GetParam().attribute);
  console->write("x");
  EXPECT_EQ(capture.out, std::string(GetParam().sgr) + "x");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiConsoleSgr,
    ::testing::Values(SgrCase{0x07, "\x1b[0m"}, SgrCase{0x00, "\x1b[0;30;40m"},
                      SgrCase{0x4E, "\x1b[0;93;41m"}, SgrCase{0x1F, "\x1b[0;97;44m"},
                      SgrCase{0x08, "\x1b[0;90;40m"}, SgrCase{0x36, "\x1b[0;33;46m"},
                      SgrCase{0x25, "\x1b[0;35;42m"}, SgrCase{0x4B, "\x1b[0;96;41m"},
                      SgrCase{0x8F, "\x1b[0;97;40;5m"}, SgrCase{0xF0, "\x1b[0;30;47;5m"},
                      SgrCase{0x87, "\x1b[0;37;40;5m"}));

class ConsoleOutput : public ::testing::TestWithParam<ConsoleOutputCase> {};

TEST_P(ConsoleOutput, SendsTheseBytes) { expectConsoleSends(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Steps, ConsoleOutput,
    ::testing::Values(
        // A row the terminal scrolls in takes the colour of the line end, as on the PC.,
        ConsoleOutputCase{"AnsiBellIsSent", true, false, noSteps,
                   [](TextConsole& console) {
                     console.bell();
                     console.bell();
                   },
                   "\a\a"},
        ConsoleOutputCase{"AnsiLoneLineFeedKeepsTheColumn", true, false, noSteps,
                   [](TextConsole& console) { console.write("ab\ncd"); }, "ab\n\r\x1b[2Ccd", 0,
                   5},
        ConsoleOutputCase{"AnsiGlyphInColumn80IsFollowedByALineEnd", true, false, noSteps,
                   [](TextConsole& console) { console.write(std::string(80, 'x') + "y"); },
                   std::string(80, 'x') + "\r\ny", 2, 2},
        // From row 4 column 1 up to row 2 column 35, then down to row 4 again.,
        ConsoleOutputCase{"AnsiPositionedWriteMovesUpRelatively", true, false,
                   [](TextConsole& console) { console.write("one\r\ntwo\r\nthree\r\n"); },
                   [](TextConsole& console) { console.moveCursor(2, 35); }, "\x1b[2A\r\x1b[34C"},
        ConsoleOutputCase{"AnsiPositionedWriteMovesDownRelatively", true, false,
                   [](TextConsole& console) {
                     console.write("one\r\ntwo\r\nthree\r\n");
                     console.moveCursor(2, 35);
                   },
                   [](TextConsole& console) { console.moveCursor(4, 1); }, "\n\n\r", 4},
        ConsoleOutputCase{"AnsiPositionedWriteAfterScrollingStillCountsFromTheModelCursor", true,
                   false,
                   [](TextConsole& console) {
                     for (int i = 0; i < 30; ++i) console.write("line\r\n");
                     ASSERT_EQ(console.cursorRow(), 25);
                   },
                   [](TextConsole& console) { console.moveCursor(24, 3); }, "\x1b[1A\r\x1b[2C"}),
    [](const ::testing::TestParamInfo<ConsoleOutputCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

// A BEL in a text (a description, a list's line) is shown as the code page's glyph, as
// ESC is; only the program's own bell beeps.
class AnsiConsoleBellInAText : public ::testing::TestWithParam<bool> {};

TEST_P(AnsiConsoleBellInAText, IsShownAsItsGlyph) {
  const bool utf8 = GetParam();
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, utf8);
  console->write("a\a\x1b" "b");
  // U+2022 and U+2190 in UTF-8; raw bytes have no glyph for either.
  EXPECT_EQ(capture.out, utf8 ? "a\xE2\x80\xA2\xE2\x86\x90" "b" : "a??b");
  EXPECT_EQ(capture.out.find('\a'), std::string::npos);
  EXPECT_EQ(console->cursorColumn(), 5);
}

INSTANTIATE_TEST_SUITE_P(Locale, AnsiConsoleBellInAText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                           return std::string(caseInfo.param ? "Utf8" : "Raw");
                         });

// --- Characters ---

// Each on a terminal (ANSI) and into a file or pipe (plain).
class ConsoleCharactersInMode : public ::testing::TestWithParam<bool> {};

TEST_P(ConsoleCharactersInMode, CodePageBytesAreUtf8OrRawByLocale) {
  const bool ansi = GetParam();
  const std::string box = "\xDA\xC4\xBF \xFA \xE1";
  ConsoleCapture utf8;
  ConsoleCapture raw;
  auto a = consoleInto(utf8, ansi, true);
  auto b = consoleInto(raw, ansi, false);
  a->write(box);
  b->write(box);
  a->flush();
  b->flush();
  std::string tail = ansi ? "" : "\n";
  EXPECT_EQ(utf8.out, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC2\xB7 \xC3\x9F" + tail);
  EXPECT_EQ(raw.out, box + tail);
}

TEST_P(ConsoleCharactersInMode, ControlBytesAreNeverSentRaw) {
  // An escape sequence inside a list entry must not reach the terminal as one.
  const bool ansi = GetParam();
  const std::string hostile("\x1b]0;title\x07\x1b[2J\x7f\x08\t\0", 18);
  ConsoleCapture raw;
  ConsoleCapture utf8;
  auto a = consoleInto(raw, ansi, false);
  auto b = consoleInto(utf8, ansi, true);
  a->write(hostile);
  b->write(hostile);
  a->flush();
  b->flush();
  // On a terminal the BEL shows as its glyph (only the program's own bell beeps); plain
  // output drops it.
  std::string rawBell = ansi ? "?" : "";
  std::string utf8Bell = ansi ? "\xE2\x80\xA2" : "";
  std::string tail = ansi ? "" : "\n";
  EXPECT_EQ(raw.out, "?]0;title" + rawBell + "?[2J??? " + tail);
  EXPECT_EQ(utf8.out, "\xE2\x86\x90]0;title" + utf8Bell +
                          "\xE2\x86\x90[2J\xE2\x8C\x82\xE2\x97\x98\xE2\x97\x8B " + tail);
}

INSTANTIATE_TEST_SUITE_P(Output, ConsoleCharactersInMode, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& caseInfo) {
                           return std::string(caseInfo.param ? "Ansi" : "Plain");
                         });

TEST(ConsoleCharacters, EightBitControlsAreNotSentRawToATerminal) {
  // 0x9B is CSI on a terminal in 8-bit mode; as a file's bytes it stays as it is.
  ConsoleCapture terminal;
  ConsoleCapture file;
  auto a = consoleInto(terminal, true, false);
  auto b = consoleInto(file, false, false);
  a->write("\x9B\x32J\x80\xA0");
  b->write("\x9B\x32J\x80\xA0");
  b->flush();
  EXPECT_EQ(terminal.out, "?2J?\xA0");
  EXPECT_EQ(file.out, "\x9B\x32J\x80\xA0\n");
}

TEST(ConsoleCharacters, ErrorLineGoesToTheErrorSinkWithControlsReplaced) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, true, true);
  console->errorLine("MELDITOR: run-time error 2: C:\\BBS\\\x1b[2J\xC4.ZIP");
  EXPECT_EQ(capture.out, "");
  EXPECT_EQ(capture.err, "MELDITOR: run-time error 2: C:\\BBS\\?[2J\xC4.ZIP\n");
}

}  // namespace
