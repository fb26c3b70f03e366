/*
 * Drives the console writers against a FakeScreen and checks the characters, cell attributes and
 * cursor they leave. A colour code is a grave followed by two upper-case hex digits; writeColoured
 * and writeColouredLine obey it, while writePlainLine and writeAt show it as text. Rows in lines()
 * and cell() count from 0, but columns and the cursor's row and column count from 1. The error-box
 * tests run inside a TestHost until the program exits and then read its screen.
 */
#include "console/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "support/run_end.h"
#include "testkit/fake_screen.h"

namespace {

// What a call left on the first row: the characters and the attribute of each.
struct ColourCase {
  const char* name;
  std::string text;
  std::uint8_t before;
  std::string shown;
  std::vector<std::uint8_t> attributes;
};

class WriteColoured : public ::testing::TestWithParam<ColourCase> {};

TEST_P(WriteColoured, DrawsTheTextInItsColoursAndRestoresTheAttribute) {
  const ColourCase& c = GetParam();
  FakeScreen screen;
  screen.setAttribute(c.before);
  writeColoured(screen, c.text);
  ASSERT_EQ(screen.lines().at(0), c.shown);
  // Each case lists one attribute per shown character, since the loop stops at the end of that
  // list. The index is raised by one because cell columns start at 1.
  for (std::size_t i = 0; i < c.attributes.size(); ++i) {
    EXPECT_EQ(screen.cell(0, static_cast<int>(i) + 1).attribute, c.attributes[i])
        << "column " << i + 1;
  }
  EXPECT_EQ(screen.attribute(), c.before);
  EXPECT_EQ(screen.cursorColumn(), static_cast<int>(c.shown.size()) + 1);
}

// A grave that two upper-case hex digits do not follow is ordinary text. In "``07x" the first
// grave is followed by a grave, so it is shown in 0x1F; the second one starts the code 07, and x
// comes out in 0x07.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteColoured,
    ::testing::Values(
        ColourCase{"CodeBetweenLetters", "A`1EB", 0x07, "AB", {0x07, 0x1E}},
        ColourCase{"LowerCaseDigitIsText", "`4e", 0x07, "`4e", {0x07, 0x07, 0x07}},
        ColourCase{"LetterPastFIsText", "`G1x", 0x07, "`G1x", {0x07, 0x07, 0x07, 0x07}},
        ColourCase{"TrailingGrave", "ab`", 0x1F, "ab`", {0x1F, 0x1F, 0x1F}},
        ColourCase{"TrailingGraveAndOneDigit", "ab`0", 0x1F, "ab`0", {0x1F, 0x1F, 0x1F, 0x1F}},
        ColourCase{"DoubleGrave", "``07x", 0x1F, "`x", {0x1F, 0x07}},
        ColourCase{"BlinkingWhite", "`8Fa", 0x07, "a", {0x8F}},
        ColourCase{"BlinkingBlackOnGrey", "`F0a", 0x07, "a", {0xF0}},
        ColourCase{"CodesBackToBack", "`1E`4Cz", 0x07, "z", {0x4C}},
        ColourCase{"CodeAtTheEnd", "x`0C", 0x07, "x", {0x07}},
        ColourCase{"Empty", "", 0x1F, "", {}}),
    [](const ::testing::TestParamInfo<ColourCase>& p) { return p.param.name; });

TEST(WriteColouredLine, EmptyTextMovesToTheStartOfTheNextRow) {
  FakeScreen screen;
  writeColoured(screen, "abc");
  writeColouredLine(screen, "");
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.text(), "abc\n");
}

// The line end is two characters that count towards the 255. After 253 both fit and the cursor
// reaches row 5. After 254 only the carriage return fits, which goes back to column 1 of row 4.
// After 255 neither fits, and the cursor stays behind the 15 characters on row 4.
TEST(WriteColouredLine, LineEndKeepsWithin255Characters) {
  struct Case {
    std::size_t length;
    int row;
    int column;
  };
  // 80 columns a row: 253 characters end in row 4 column 14.
  for (Case c : {Case{253, 5, 1}, Case{254, 4, 1}, Case{255, 4, 16}}) {
    FakeScreen screen;
    writeColouredLine(screen, std::string(c.length, 'x'));
    EXPECT_EQ(screen.cursorRow(), c.row) << c.length;
    EXPECT_EQ(screen.cursorColumn(), c.column) << c.length;
  }
}

TEST(WriteColouredLine, ARowScrolledInTakesTheLastCodesAttribute) {
  FakeScreen screen;
  // Row 25 is the bottom of the screen, so the line end has to scroll a new row in.
  screen.moveCursor(25, 1);
  writeColouredLine(screen, "x`4E");
  std::size_t bottom = screen.lines().size() - 1;  // the cursor's row, the one that came in
  EXPECT_EQ(screen.cell(bottom - 1, 1).ch, 'x');
  // The code has no text after it, yet it is still in force when the line end scrolls; the old
  // attribute comes back only afterwards.
  EXPECT_EQ(screen.cell(bottom, 1).attribute, 0x4E);
  EXPECT_FALSE(screen.cell(bottom, 1).written);
  EXPECT_EQ(screen.attribute(), 0x07);
}

TEST(WritePlainLine, CodesAreShownAsTheyAre) {
  FakeScreen screen;
  writePlainLine(screen, "`1Eplain");
  EXPECT_EQ(screen.text(), "`1Eplain\n");
  // Column 2 holds the '1' of the code, a character that would not be on screen had the code been
  // obeyed.
  EXPECT_EQ(screen.cell(0, 2).attribute, 0x07);
}

// Text past 255 characters is cut, so 300 ends where 255 does: three full rows of 80 and 15
// characters on the fourth, then the line end to row 5.
TEST(WritePlainLine, EvenAFullTextIsFollowedByItsLineEnd) {
  // Unlike writeColouredLine, the line end is not part of the 255-character text.
  for (std::size_t length : {255u, 300u}) {
    FakeScreen screen;
    writePlainLine(screen, std::string(length, 'x'));
    EXPECT_EQ(screen.cursorRow(), 5) << length;
    EXPECT_EQ(screen.cursorColumn(), 1) << length;
    EXPECT_EQ(screen.lines().at(3), std::string(15, 'x')) << length;
  }
}

TEST(WriteAt, WritesLiterallyAtTheSpotInItsColoursAndRestores) {
  FakeScreen screen;
  screen.setAttribute(0x1F);
  // The arguments are row, column, foreground, background and text. Foreground 11 on background 4
  // gives 4 * 16 + 11 = 0x4B, and four characters from column 10 leave the cursor in column 14.
  writeAt(screen, 3, 10, 11, 4, "a`1E");
  EXPECT_EQ(screen.lines().at(2), std::string(9, ' ') + "a`1E");
  EXPECT_EQ(screen.cell(2, 10).attribute, 0x4B);
  EXPECT_EQ(screen.cell(2, 13).attribute, 0x4B);
  EXPECT_EQ(screen.attribute(), 0x1F);
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 14);
}

TEST(WriteAt, ForegroundBit7Blinks) {
  FakeScreen screen;
  writeAt(screen, 1, 1, 0x8E, 1, "b");
  // Bit 7 of the foreground is kept beside the background: 0x80 + 0x10 + 0x0E = 0x9E.
  EXPECT_EQ(screen.cell(0, 1).attribute, 0x9E);
}

TEST(WriteCentredAt, StartsAtColumn40LessHalfTheLength) {
  struct Case {
    std::string text;
    int column;
  };
  // The half is rounded down: 9 characters start at 40 - 4 = 36. For 200 characters the sum would
  // be -60, so the start is held at column 1.
  for (const Case& c : {Case{"FAREAS.DAT", 35}, Case{"ODD.NAME1", 36}, Case{"x", 40},
                        Case{std::string(78, 'w'), 1}, Case{std::string(200, 'w'), 1}}) {
    FakeScreen screen;
    writeCentredAt(screen, 2, 15, 0, c.text);
    std::string row = screen.lines().at(1);
    EXPECT_EQ(row.find_first_not_of(' '), static_cast<std::size_t>(c.column - 1)) << c.text;
  }
  // An empty text leaves no character to look for, so the cursor shows the starting column
  // instead.
  FakeScreen screen;
  writeCentredAt(screen, 2, 15, 0, "");
  EXPECT_EQ(screen.cursorColumn(), 40);
}

// --- The file-access error box ---

constexpr char kH = '\xC4';
constexpr char kV = '\xB3';

// The 17 blanks put the left side in column 18. An inside of 43 characters then fills columns 19
// to 61, with the right side in column 62.
std::string frameRow(const std::string& inside) {
  return std::string(17, ' ') + kV + inside + kV;
}

// The inside of the second blank line with the name from column 35 (inside from 19).
std::string nameInside() { return std::string(16, ' ') + "FAREAS.DAT" + std::string(17, ' '); }

class FileAccessError : public ::testing::Test {
 protected:
  // Returns the exit code of the run. endRun comes last in the lambda because it is what ends the
  // run after the box is drawn.
  int showBox(std::string_view name) {
    return host.runUntilExit([&] {
      showFileAccessError(host.host(), name);
      endRun(host.host(), ExitCode::kRefused);
    });
  }

  // The history index of the box's top border (the row after the two-beep line).
  std::size_t topOfBox() const {
    std::vector<std::string> lines = host.screen.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find('\xDA') != std::string::npos) return i;
    }
    // Index 0 stands for no border found. Both callers reject it, as the beep line always comes
    // before the box.
    return 0;
  }

  TestHost host;
};

TEST_F(FileAccessError, DrawsTheBoxBeepsFourTimesAndEndsWithCode1) {
  EXPECT_EQ(showBox("fareas.dat"), 1);
  EXPECT_EQ(host.screen.beeps(), 4);

  std::string blank(43, ' ');
  // Nine rows: the empty beep line, six rows of box, the closing beep line and the row the cursor
  // ends on. The name is passed in lower case but expected in capitals.
  std::vector<std::string> expected = {
      "",
      std::string(17, ' ') + '\xDA' + std::string(43, kH) + '\xBF',
      frameRow(std::string(12, ' ') + "File Access Error!" + std::string(13, ' ')),
      frameRow(blank),
      frameRow(std::string(11, ' ') + "Unable to Read From:" + std::string(12, ' ')),
      frameRow(nameInside()),
      std::string(17, ' ') + '\xC0' + std::string(43, kH) + '\xD9',
      "",
      "",
  };
  EXPECT_EQ(host.screen.lines(), expected);
  EXPECT_EQ(host.screen.cursorRow(), 9);
  EXPECT_EQ(host.screen.attribute(), 0x07);
}

TEST_F(FileAccessError, EdgesTitleCaptionAndNameInTheirColours) {
  host.screen.setAttribute(0x1F);  // the leading blanks keep what was in force
  ASSERT_EQ(showBox("FAREAS.DAT"), 1);
  std::size_t top = topOfBox();
  ASSERT_EQ(top, 1u);
  auto attr = [&](std::size_t row, int column) {
    return host.screen.cell(top + row, column).attribute;
  };
  struct Spot {
    std::size_t row;  // 0 top border ... 5 bottom border
    int column;
    std::uint8_t attribute;
  };
  // Spots sit on both sides of the colour changes, so a part that starts or ends a column off is
  // caught. The high digit 4 is the box's background; the low digit tells edge (C), title (F),
  // caption (E), name (B) and the dark right and lower edges (0).
  for (Spot s : {Spot{0, 17, 0x1F}, Spot{0, 18, 0x4C}, Spot{0, 59, 0x4C}, Spot{0, 61, 0x4C},
                 Spot{0, 62, 0x40},                                          // top edge
                 Spot{1, 17, 0x1F}, Spot{1, 18, 0x4C}, Spot{1, 30, 0x4C},  // title row
                 Spot{1, 31, 0x4F}, Spot{1, 48, 0x4F}, Spot{1, 61, 0x4F}, Spot{1, 62, 0x40},
                 Spot{2, 18, 0x4C}, Spot{2, 61, 0x4C}, Spot{2, 62, 0x40},  // blank row
                 Spot{3, 29, 0x4C}, Spot{3, 30, 0x4E}, Spot{3, 49, 0x4E},  // caption row
                 Spot{3, 62, 0x40},
                 Spot{4, 34, 0x4C}, Spot{4, 35, 0x4B}, Spot{4, 44, 0x4B},  // name row
                 Spot{4, 45, 0x4C}, Spot{4, 62, 0x40},
                 Spot{5, 17, 0x1F}, Spot{5, 18, 0x4C}, Spot{5, 19, 0x40},  // bottom edge
                 Spot{5, 62, 0x40}}) {
    EXPECT_EQ(attr(s.row, s.column), s.attribute) << "row " << s.row << " column " << s.column;
  }
  EXPECT_EQ(host.screen.cell(top + 1, 31).ch, 'F');
  EXPECT_EQ(host.screen.cell(top + 3, 30).ch, 'U');
  EXPECT_EQ(host.screen.attribute(), 0x1F);
}

TEST_F(FileAccessError, NameLandsOnTheSecondBlankLineAtTheBottomOfAFullScreen) {
  // Thirty lines fill the 25-row screen, so every line of the box scrolls it. A row for the name
  // worked out before the box was drawn would be wrong here.
  for (int i = 0; i < 30; ++i) writeColouredLine(host.screen, "earlier");
  ASSERT_EQ(showBox("fareas.dat"), 1);
  std::vector<std::string> lines = host.screen.lines();
  std::size_t top = topOfBox();
  ASSERT_GT(top, 0u);
  EXPECT_EQ(lines.at(top + 4), frameRow(nameInside()));
  // Offset 29 in the line is column 30, where the caption starts.
  EXPECT_EQ(lines.at(top + 3).find("Unable"), 29u);
  // Each box line ends in dark grey, so the rows scrolled in after them are dark grey
  // where nothing was written; the closing beep line ends in the grey it began with.
  EXPECT_EQ(host.screen.cell(top + 5, 70).attribute, 0x08);
  EXPECT_EQ(host.screen.cell(top + 6, 1).attribute, 0x08);
  EXPECT_EQ(host.screen.cell(top + 7, 1).attribute, 0x07);
  // Six box rows from top, then the closing beep line at top + 6 and the cursor's row at top + 7.
  EXPECT_EQ(top + 8, lines.size());
}

}  // namespace
