/*
 * Feeds what a test's program prints into a ScreenModel and reads it back as text or single cells.
 * The model hands over rows through a callback that appends them to a history, and the readers put
 * that history in front of the rows still on the screen. The write chosen by failWrite is dropped,
 * as are later ones until failWrite is called again.
 */
#include "testkit/fake_screen.h"

#include <utility>

#include "host/screen_model.h"

struct FakeScreen::Model {
  explicit Model(ScreenModel::Events events) : screen(std::move(events)) {}

  // Rows that scrolled off the top, oldest first.
  std::vector<ScreenModel::Row> history = {};
  ScreenModel screen;

  // The screen rows that count as shown: up to the cursor's row, or further down to the
  // last written row when the cursor was moved above it.
  int shownRows() const {
    int last = screen.lastWrittenRow();
    return last > screen.cursorRow() ? last : screen.cursorRow();
  }
};

// Both callbacks look model_ up when they run, so the model must not raise an event before
// make_unique has returned.
FakeScreen::FakeScreen()
    : model_(std::make_unique<Model>(ScreenModel::Events{
          [this](const ScreenModel::Row& row) { model_->history.push_back(row); },
          [this]() { ++beeps_; }})) {}

FakeScreen::~FakeScreen() = default;

std::uint8_t FakeScreen::attribute() const { return model_->screen.attribute(); }
void FakeScreen::setAttribute(std::uint8_t attribute) { model_->screen.setAttribute(attribute); }
void FakeScreen::write(std::string_view bytes) {
  if (writeFailed) return;
  // Counting first makes the first write number 1, so a failWriteAt of 0 matches none.
  if (++writes != failWriteAt) {
    model_->screen.write(bytes);
    return;
  }
  // Set before the hook runs, since a hook that throws would otherwise leave later writes showing.
  writeFailed = true;
  if (whenWriteFails) whenWriteFails();
}
void FakeScreen::moveCursor(int row, int column) { model_->screen.moveCursor(row, column); }
int FakeScreen::cursorRow() const { return model_->screen.cursorRow(); }
int FakeScreen::cursorColumn() const { return model_->screen.cursorColumn(); }

std::vector<std::string> FakeScreen::lines() const {
  std::vector<std::string> result;
  for (const ScreenModel::Row& row : model_->history) result.push_back(ScreenModel::rowText(row));
  int shown = model_->shownRows();
  for (int row = 1; row <= shown; ++row) {
    result.push_back(ScreenModel::rowText(model_->screen.row(row)));
  }
  return result;
}

std::string FakeScreen::text() const {
  std::string result;
  auto add = [&result](const ScreenModel::Row& row, bool first) {
    if (!first) result += '\n';
    result += ScreenModel::rowText(row);
  };
  bool first = true;
  for (const ScreenModel::Row& row : model_->history) {
    add(row, first);
    first = false;
  }
  // Stops at the cursor's row, so rows written below it appear in lines() but not here.
  for (int row = 1; row <= model_->screen.cursorRow(); ++row) {
    add(model_->screen.row(row), first);
    first = false;
  }
  return result;
}

FakeScreen::Cell FakeScreen::cell(std::size_t line, int column) const {
  if (column < 1 || column > kColumns) return Cell{};
  const ScreenModel::Row* row = nullptr;
  if (line < model_->history.size()) {
    row = &model_->history[line];
  } else {
    std::size_t screenRow = line - model_->history.size() + 1;
    if (screenRow > static_cast<std::size_t>(kRows)) return Cell{};
    row = &model_->screen.row(static_cast<int>(screenRow));
  }
  const ScreenModel::Cell& c = (*row)[static_cast<std::size_t>(column - 1)];
  return Cell{c.ch, c.attribute, c.written};
}
