/*
 * Drives the screen through its public calls and checks cells, cursor and reports. Small cases pin
 * down one rule each: attributes, control bytes, wrapping, scrolling, clamping and dropped rows.
 * The last test runs two screens side by side, one fed by write() and one by put(), and compares
 * every row that leaves them as well as what remains at the end.
 */
#include "host/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorded {
  std::vector<std::string> scrolledOff = {};
  std::vector<std::uint8_t> scrolledOffFirstAttribute = {};
  int bells = 0;
};

// The callbacks hold a reference to recorded, so it has to outlive the screen; the tests declare
// it first. Each row is turned into text at once, because its slot is blanked at the next scroll.
ScreenModel::Events recordInto(Recorded& recorded) {
  return ScreenModel::Events{[&recorded](const ScreenModel::Row& row) {
                               recorded.scrolledOff.push_back(ScreenModel::rowText(row));
                               recorded.scrolledOffFirstAttribute.push_back(row[0].attribute);
                             },
                             [&recorded]() { ++recorded.bells; }};
}

TEST(ScreenModel, GlyphsTakeTheCurrentAttributeAndAdvanceTheCursor) {
  ScreenModel screen;
  screen.write("a");
  // The attribute applies only to cells drawn from here on, so 'a' keeps the default 0x07.
  screen.setAttribute(0x1E);
  screen.write("b");
  EXPECT_EQ(screen.cell(1, 1).ch, 'a');
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x07);
  EXPECT_EQ(screen.cell(1, 2).ch, 'b');
  EXPECT_EQ(screen.cell(1, 2).attribute, 0x1E);
  EXPECT_TRUE(screen.cell(1, 2).written);
  EXPECT_FALSE(screen.cell(1, 3).written);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 3);
}

TEST(ScreenModel, CarriageReturnAndLineFeedMoveSeparately) {
  ScreenModel screen;
  screen.write("abc\n");
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 4);  // LF keeps the column
  screen.write("d\r");
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  // The line feed left the cursor in column 4, so 'd' has three unwritten cells before it, which
  // read as blanks.
  EXPECT_EQ(ScreenModel::rowText(screen.row(2)), "   d");
}

TEST(ScreenModel, ControlBytesOtherThanCrLfBelAreGlyphs) {
  Recorded recorded;
  ScreenModel screen(recordInto(recorded));
  // The explicit length of 4 keeps the final NUL, which a plain C string would lose. The tab takes
  // a single cell like the others, so the cursor ends in column 5.
  screen.write(std::string("\x1b\t\x7f\0", 4));
  EXPECT_EQ(ScreenModel::rowText(screen.row(1)), std::string("\x1b\t\x7f\0", 4));
  EXPECT_EQ(screen.cursorColumn(), 5);
}

TEST(ScreenModel, BellBeepsWithoutDrawing) {
  Recorded recorded;
  ScreenModel screen(recordInto(recorded));
  EXPECT_EQ(screen.put('\a'), ScreenModel::Step::kBell);
  screen.write("\a");
  EXPECT_EQ(recorded.bells, 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  // No row counts as written, so neither way of sending BEL marked a cell.
  EXPECT_EQ(screen.lastWrittenRow(), 0);
}

TEST(ScreenModel, GlyphInColumn80WrapsToTheNextRow) {
  ScreenModel screen;
  // Starting in column 79 shows both results: the first glyph only moves the cursor to column 80,
  // and the second fills that column and wraps at once, without waiting for another glyph.
  screen.moveCursor(3, 79);
  EXPECT_EQ(screen.put('x'), ScreenModel::Step::kGlyph);
  EXPECT_EQ(screen.put('y'), ScreenModel::Step::kGlyphWrapped);
  EXPECT_EQ(screen.cell(3, 80).ch, 'y');
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, LineFeedOnTheLastRowScrollsTheTopRowOff) {
  Recorded recorded;
  ScreenModel screen(recordInto(recorded));
  // The last row gets no CR LF, so all 25 rows are filled before anything has scrolled.
  for (int i = 1; i <= 25; ++i) screen.write("row" + std::to_string(i) + (i < 25 ? "\r\n" : ""));
  ASSERT_EQ(screen.cursorRow(), 25);
  EXPECT_TRUE(recorded.scrolledOff.empty());

  // Changed just before the line feed, so that the incoming row can be told from one blanked in
  // the default attribute.
  screen.setAttribute(0x4E);
  screen.write("\r\n");
  EXPECT_EQ(recorded.scrolledOff, std::vector<std::string>{"row1"});
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(ScreenModel::rowText(screen.row(1)), "row2");
  EXPECT_EQ(ScreenModel::rowText(screen.row(24)), "row25");
  // The row that came in is blank in the attribute in force at the line feed.
  EXPECT_EQ(ScreenModel::rowText(screen.row(25)), "");
  EXPECT_EQ(screen.cell(25, 1).attribute, 0x4E);
  EXPECT_EQ(screen.cell(25, 80).attribute, 0x4E);
  EXPECT_FALSE(screen.cell(25, 1).written);
}

TEST(ScreenModel, GlyphInTheBottomRightCornerScrolls) {
  Recorded recorded;
  ScreenModel screen(recordInto(recorded));
  screen.write("top");
  screen.moveCursor(25, 80);
  screen.write("z");
  EXPECT_EQ(recorded.scrolledOff, std::vector<std::string>{"top"});
  // The glyph is stored on row 25 before the wrap scrolls, so it is found one row higher.
  EXPECT_EQ(screen.cell(24, 80).ch, 'z');
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

struct MoveCase {
  int row;
  int column;
  int wantRow;
  int wantColumn;
};

class ScreenModelMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ScreenModelMove, ClampsToTheScreen) {
  ScreenModel screen;
  screen.moveCursor(GetParam().row, GetParam().column);
  EXPECT_EQ(screen.cursorRow(), GetParam().wantRow);
  EXPECT_EQ(screen.cursorColumn(), GetParam().wantColumn);
}

// The cases cover both corners, values just outside them (0 and 26, 0 and 81), far ones such as
// row 300, and a single coordinate out of range, where the other must stay as given.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenModelMove,
                         ::testing::Values(MoveCase{1, 1, 1, 1}, MoveCase{25, 80, 25, 80},
                                           MoveCase{0, 0, 1, 1}, MoveCase{-5, 40, 1, 40},
                                           MoveCase{26, 81, 25, 80}, MoveCase{12, 255, 12, 80},
                                           MoveCase{300, 35, 25, 35}));

TEST(ScreenModel, RowTextFillsGapsWithBlanksUpToTheLastWrittenCell) {
  ScreenModel screen;
  screen.moveCursor(2, 5);
  screen.write("ab");
  screen.moveCursor(2, 10);
  screen.write("c");
  // "ab" takes columns 5 and 6 and "c" column 10, so four blanks lead and three lie between.
  EXPECT_EQ(ScreenModel::rowText(screen.row(2)), "    ab   c");
  EXPECT_EQ(ScreenModel::lastWrittenColumn(screen.row(2)), 10);
  EXPECT_EQ(ScreenModel::lastWrittenColumn(screen.row(1)), 0);
  EXPECT_EQ(screen.lastWrittenRow(), 2);
}

TEST(ScreenModel, DroppingTopRowsMovesTheCursorUpWithItsRow) {
  Recorded recorded;
  ScreenModel screen(recordInto(recorded));
  screen.write("one\r\ntwo\r\nthree");
  screen.setAttribute(0x1F);
  // The cursor was on row 3 after "three", in column 6. Dropping two rows takes it to row 1 and
  // leaves the column alone.
  screen.dropTopRows(2);
  EXPECT_TRUE(recorded.scrolledOff.empty());
  EXPECT_EQ(ScreenModel::rowText(screen.row(1)), "three");
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 6);
  EXPECT_EQ(screen.cell(25, 1).attribute, 0x1F);

  screen.dropTopRows(100);  // the cursor's own row goes too: a fresh row 1
  EXPECT_EQ(screen.lastWrittenRow(), 0);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 6);
}

// write() takes runs of glyphs a row at a time; it must leave the screen and report the
// rows exactly as putting the same bytes one by one does, across many scrolls (the rows
// are kept as a ring that turns round many times here) and after dropped rows.
TEST(ScreenModel, WritingAtOnceMatchesPuttingByteByByte) {
  std::vector<ScreenModel::Row> wholeRows;
  std::vector<ScreenModel::Row> byteRows;
  // The last written column the screen keeps for a leaving row is the one it holds.
  const ScreenModel* wholeScreen = nullptr;
  const ScreenModel* bytesScreen = nullptr;
  int keptColumnsWrong = 0;
  // The callbacks are built before the screens they ask about, so they capture the pointers by
  // reference and see the addresses assigned later. Constructing a screen reports no row, so the
  // null pointers are not followed.
  auto keep = [&keptColumnsWrong](std::vector<ScreenModel::Row>& into,
                                  const ScreenModel*& screen) {
    return [&into, &screen, &keptColumnsWrong](const ScreenModel::Row& row) {
      // A copy is needed because the reference leads into a slot that later scrolls use again.
      into.push_back(row);
      // During the report the row lies in the spare slot, so this compares the kept column with
      // one found by looking at the cells.
      if (screen->lastWrittenColumnOf(row) != ScreenModel::lastWrittenColumn(row)) {
        ++keptColumnsWrong;
      }
    };
  };
  ScreenModel whole(ScreenModel::Events{keep(wholeRows, wholeScreen), {}});
  ScreenModel bytes(ScreenModel::Events{keep(byteRows, bytesScreen), {}});
  wholeScreen = &whole;
  bytesScreen = &bytes;
  auto same = [](const ScreenModel::Row& a, const ScreenModel::Row& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].ch != b[i].ch || a[i].attribute != b[i].attribute ||
          a[i].written != b[i].written) {
        return false;
      }
    }
    return true;
  };
  // The lengths sit around the row width: from column 1, 79 glyphs stop just before the wrap, 80
  // fill a row and wrap, and 170 take two rows and 10 cells of a third.
  const std::string pieces[] = {"abc",         "\r\n", std::string(79, 'w'), "\n", "x",
                                std::string(80, 'e'), "\r", std::string(170, 'l'), "\a",
                                "tail\x1b\t",  "\n\n\n"};
  // A fixed seed gives the same sequence on each run, so a failing round can be reproduced.
  unsigned seed = 7;
  for (int round = 0; round < 2000; ++round) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits choose the piece, since the low bits of such a generator repeat after short
    // periods.
    const std::string& piece = pieces[(seed >> 16) % std::size(pieces)];
    std::uint8_t attribute = static_cast<std::uint8_t>(round % 7 + 1);
    whole.setAttribute(attribute);
    bytes.setAttribute(attribute);
    if (round % 97 == 0) {
      // Both screens get the same position, within rows 1 to 25 and columns 1 to 80, so runs also
      // start in mid-row and over older text.
      whole.moveCursor(static_cast<int>(seed % 25) + 1, static_cast<int>(seed % 80) + 1);
      bytes.moveCursor(static_cast<int>(seed % 25) + 1, static_cast<int>(seed % 80) + 1);
    }
    if (round % 331 == 0) {
      // One to five rows go: round 331 drops 331 % 5 + 1 = 2. These are not reported, so they are
      // missing from both lists alike.
      whole.dropTopRows(round % 5 + 1);
      bytes.dropTopRows(round % 5 + 1);
    }
    whole.write(piece);
    for (char byte : piece) bytes.put(byte);
    // Checked in each round, so the first one where the cursors part is named and ends the test.
    ASSERT_EQ(whole.cursorRow(), bytes.cursorRow()) << round;
    ASSERT_EQ(whole.cursorColumn(), bytes.cursorColumn()) << round;
  }
  // Guards against a comparison that passes because hardly anything scrolled. The equal sizes
  // asserted next make indexing byteRows by the same i valid.
  ASSERT_GT(wholeRows.size(), 200u);
  ASSERT_EQ(wholeRows.size(), byteRows.size());
  for (std::size_t i = 0; i < wholeRows.size(); ++i) {
    EXPECT_TRUE(same(wholeRows[i], byteRows[i])) << i;
  }
  // The rows still on the screen were never reported, so they are compared here, along with their
  // kept last columns.
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    EXPECT_TRUE(same(whole.row(row), bytes.row(row))) << row;
    EXPECT_EQ(whole.lastWrittenColumnOf(whole.row(row)),
              ScreenModel::lastWrittenColumn(whole.row(row)));
  }
  EXPECT_EQ(keptColumnsWrong, 0);
  // A row that is not the screen's own is looked at.
  ScreenModel::Row copy = whole.row(1);
  EXPECT_EQ(whole.lastWrittenColumnOf(copy), ScreenModel::lastWrittenColumn(copy));
}

}  // namespace
