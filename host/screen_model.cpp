/*
 * Turns bytes into cells of a ring of 26 row slots, 25 on the screen and one spare. write() and
 * put() draw at the cursor and share lineFeed(), which scrolls only on the last row and then
 * reports the row that left; dropTopRows() scrolls without a report. Drawing a cell also raises
 * its slot's entry in lastColumns_, and blanking the slot resets it, so the two must change
 * together.
 */
#include "host/screen_model.h"

#include <algorithm>
#include <utility>

ScreenModel::ScreenModel() : ScreenModel(Events{}) {}

ScreenModel::ScreenModel(Events events) : events_(std::move(events)) {
  rows_.fill(blankRow());
}

int ScreenModel::clampRow(int row) { return std::clamp(row, 1, kRows); }
int ScreenModel::clampColumn(int column) { return std::clamp(column, 1, kColumns); }

const ScreenModel::Row& ScreenModel::blankRow() {
  // blank_ is refilled only when the attribute has changed since the last call. The initial -1
  // equals no attribute, so the first call fills it.
  if (blankAttribute_ != attribute_) {
    blank_.fill(Cell{' ', attribute_, false});
    blankAttribute_ = attribute_;
  }
  return blank_;
}

void ScreenModel::moveCursor(int row, int column) {
  cursorRow_ = clampRow(row);
  cursorColumn_ = clampColumn(column);
}

void ScreenModel::write(std::string_view bytes) {
  std::size_t at = 0;
  const std::size_t size = bytes.size();
  while (at < size) {
    char byte = bytes[at];
    if (byte == '\r' || byte == '\n' || byte == '\a') {
      put(byte);
      ++at;
      continue;
    }
    // A run of glyphs fills the cursor's row up to its end, as putGlyph would byte by byte.
    Row& row = rowAt(cursorRow_);
    int column = cursorColumn_;
    // The run stops at the row's end: from column 78 there are 80 - 78 + 1 = 3 cells left.
    const std::size_t runEnd = std::min(size, at + static_cast<std::size_t>(kColumns - column + 1));
    const std::uint8_t attribute = attribute_;
    while (at < runEnd) {
      byte = bytes[at];
      // CR, LF and BEL are the only bytes below 14 that are not glyphs.
      if (static_cast<std::uint8_t>(byte) < 14 && (byte == '\r' || byte == '\n' || byte == '\a')) {
        break;
      }
      row[static_cast<std::size_t>(column - 1)] = Cell{byte, attribute, true};
      ++column;
      ++at;
    }
    // This must come before lineFeed(), which changes the slot cursorRow_ stands for. The maximum
    // keeps an earlier, longer text's end when the run is drawn to its left.
    std::uint8_t& lastColumn = lastColumns_[slotOf(cursorRow_)];
    lastColumn = std::max(lastColumn, static_cast<std::uint8_t>(column - 1));
    if (column > kColumns) {
      cursorColumn_ = 1;
      lineFeed();
    } else {
      cursorColumn_ = column;
    }
  }
}

void ScreenModel::scrollOneRow() {
  // Row 26 is the spare slot. With top_ at 0 it is slot 25; once top_ becomes 1, that slot is
  // screen row 25 and slot 0, the old top row, is the spare.
  rows_[slotOf(kRows + 1)] = blankRow();
  lastColumns_[slotOf(kRows + 1)] = 0;
  top_ = (top_ + 1) % kSlots;
}

void ScreenModel::lineFeed() {
  if (cursorRow_ < kRows) {
    ++cursorRow_;
    return;
  }
  // On the last row the screen scrolls: the top row leaves and the new bottom row is
  // blank in the attribute in force.
  const std::size_t leaving = slotOf(1);
  scrollOneRow();
  // The callback runs after the scroll, so it sees the screen already moved up, while its row is
  // read from the spare slot.
  if (events_.scrolledOff) events_.scrolledOff(rows_[leaving]);
}

ScreenModel::Step ScreenModel::put(char byte) {
  switch (byte) {
    case '\r':
      cursorColumn_ = 1;
      return Step::kCarriageReturn;
    case '\n':
      lineFeed();
      return Step::kLineFeed;
    case '\a':
      if (events_.bell) events_.bell();
      return Step::kBell;
    default:
      break;
  }
  return putGlyph(byte);
}

ScreenModel::Step ScreenModel::putGlyph(char byte) {
  rowAt(cursorRow_)[static_cast<std::size_t>(cursorColumn_ - 1)] = Cell{byte, attribute_, true};
  std::uint8_t& lastColumn = lastColumns_[slotOf(cursorRow_)];
  lastColumn = std::max(lastColumn, static_cast<std::uint8_t>(cursorColumn_));
  if (cursorColumn_ < kColumns) {
    ++cursorColumn_;
    return Step::kGlyph;
  }
  cursorColumn_ = 1;
  lineFeed();
  return Step::kGlyphWrapped;
}

const ScreenModel::Row& ScreenModel::row(int row) const {
  return rowAt(clampRow(row));
}

const ScreenModel::Cell& ScreenModel::cell(int row, int column) const {
  return this->row(row)[static_cast<std::size_t>(clampColumn(column) - 1)];
}

void ScreenModel::dropTopRows(int count) {
  count = std::clamp(count, 0, kRows);
  for (int i = 0; i < count; ++i) scrollOneRow();
  // A cursor on row 3 goes to row 1 when two rows are dropped; on row 2 with five dropped, 2 - 5 =
  // -3 is raised to 1. The column stays.
  cursorRow_ = std::max(1, cursorRow_ - count);
}

int ScreenModel::lastWrittenColumn(const Row& row) {
  for (int column = kColumns; column >= 1; --column) {
    if (row[static_cast<std::size_t>(column - 1)].written) return column;
  }
  return 0;
}

int ScreenModel::lastWrittenColumnOf(const Row& row) const {
  // std::less orders unrelated pointers too, which a plain < does not promise, so a row from
  // outside the ring can be told apart.
  std::less<const Row*> before;
  const Row* first = rows_.data();
  const Row* at = &row;
  if (before(at, first) || !before(at, first + kSlots)) return lastWrittenColumn(row);
  // The index is the slot, not the screen row, so the row in the spare slot finds its entry as
  // well.
  return lastColumns_[static_cast<std::size_t>(at - first)];
}

std::string ScreenModel::rowText(const Row& row) {
  std::string text;
  int last = lastWrittenColumn(row);
  text.reserve(static_cast<std::size_t>(last));
  for (int column = 1; column <= last; ++column) {
    text += row[static_cast<std::size_t>(column - 1)].ch;
  }
  return text;
}

int ScreenModel::lastWrittenRow() const {
  for (int r = kRows; r >= 1; --r) {
    if (lastWrittenColumn(row(r)) > 0) return r;
  }
  return 0;
}
