// The 80x25 text screen that the console drivers draw on: its cells (character,
// attribute, whether anything was written there), the current attribute and the 1-based
// cursor. It interprets CR, LF and BEL as the PC console does and tells its owner when
// the top row scrolls away and when a beep is due.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr std::uint8_t kDefaultAttribute = 0x07;

  struct Cell {
    char ch = ' ';
    std::uint8_t attribute = kDefaultAttribute;
    bool written = false;
  };
  using Row = std::array<Cell, kColumns>;

  // What one byte did, for drivers that act on each byte as it is drawn.
  enum class Step {
    kGlyph,         // placed at the cursor, which moved one column right
    kGlyphWrapped,  // placed in column 80; the cursor went to column 1 of the next row
    kCarriageReturn,
    kLineFeed,
    kBell,
  };

  struct Events {
    // The top row, as it leaves; the row stays as it is until the screen scrolls again.
    std::function<void(const Row&)> scrolledOff = {};
    std::function<void()> bell = {};
  };

  ScreenModel();
  explicit ScreenModel(Events events);

  std::uint8_t attribute() const { return attribute_; }
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // Out-of-screen positions are clamped to the nearest row and column.
  void moveCursor(int row, int column);

  void write(std::string_view bytes);
  Step put(char byte);
  // Places the byte at the cursor as a glyph, whatever it is (a control byte too).
  Step putGlyph(char byte);

  // Row 1 to 25, column 1 to 80 (clamped).
  const Row& row(int row) const;
  const Cell& cell(int row, int column) const;
  // Removes the top `count` rows (clamped to the screen); fresh blank rows in the current
  // attribute come in at the bottom and the cursor moves up with its row, to row 1 when
  // its own row was removed. Nothing is reported as scrolled off.
  void dropTopRows(int count);

  // The last column of a row that holds a written cell, 0 when none does.
  static int lastWrittenColumn(const Row& row);
  // The same, for a row of this screen (the one in a scrolledOff report too) kept as its
  // cells are written rather than looked for; any other row is looked at.
  int lastWrittenColumnOf(const Row& row) const;
  // The row's characters up to its last written cell; unwritten cells before it are blanks.
  static std::string rowText(const Row& row);
  // The last row (1-based) holding a written cell, 0 when the screen holds none.
  int lastWrittenRow() const;

 private:
  static int clampRow(int row);
  static int clampColumn(int column);
  // A blank row in the current attribute.
  const Row& blankRow();
  void lineFeed();
  // The slot of screen row 1-25 (not clamped).
  std::size_t slotOf(int row) const {
    return static_cast<std::size_t>((top_ + row - 1) % kSlots);
  }
  Row& rowAt(int row) { return rows_[slotOf(row)]; }
  const Row& rowAt(int row) const { return rows_[slotOf(row)]; }
  // Takes the top row off: a blank row in the current attribute comes in at the bottom.
  // The row taken off stays untouched in the spare slot until the next scroll.
  void scrollOneRow();

  // The rows as a ring with one spare slot: screen row 1 is rows_[top_], so scrolling
  // moves top_ on rather than any row, and the row leaving the screen is still whole in
  // the spare slot when it is reported.
  static constexpr int kSlots = kRows + 1;

  Events events_ = {};
  std::array<Row, kSlots> rows_ = {};
  // Each slot's last written column (cells are only ever unwritten all at once, when the
  // slot is blanked).
  std::array<std::uint8_t, kSlots> lastColumns_ = {};
  int top_ = 0;
  Row blank_ = {};
  int blankAttribute_ = -1;  // the attribute blank_ is in; none yet
  std::uint8_t attribute_ = kDefaultAttribute;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
};
