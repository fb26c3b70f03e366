// The real console. Both modes draw on the screen model so that the cursor and the
// attribute the program reads back are those of the PC screen.
//
// ANSI mode sends every byte as it is drawn. The terminal's own cursor position is not
// known, only that it stands where the model's cursor stands relative to the text
// written so far, so every move is relative: rows up with CUU, rows down with LF (which,
// unlike CUD, scrolls the terminal when it is at its bottom), then CR and CUF to the
// column. A glyph drawn in column 80 is followed by CR LF, so that the terminal (which
// would hold the cursor at column 80 or go on to column 81) goes to the next row with
// the model. SGR is sent lazily: before a glyph or a line feed whose attribute differs
// from the one last sent, so a row scrolled in takes the attribute in force, as on the PC.
//
// Plain mode sends nothing until a row leaves the screen model: when it scrolls off the
// top, or at flush(). flush() sends every row above the cursor and the cursor's row when
// it (or any row below it) holds a written cell, then drops the sent rows from the
// model; the cursor keeps its column on a fresh row 1. So nothing is sent twice and
// nothing written is lost; text written after a flush at a column past 1 starts on a new
// line with blanks before it.
//
// No byte that a terminal could take as a control is ever sent from the text: the
// control bytes 0-31 and 127 (other than CR, LF and, in ANSI mode, BEL, which the model
// interprets) go out as their code page glyph in UTF-8 mode and as '?' otherwise (0,
// which shows blank, as a blank); in ANSI mode without UTF-8, the bytes 128-159, which
// an 8-bit terminal reads as C1 controls, go out as '?' as well.
#include "host/text_console.h"

#include <string>
#include <utility>

#include "host/cp437.h"
#include "host/screen_model.h"

namespace {

// PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, grey) as ANSI colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string sgrFor(std::uint8_t attribute) {
  if (attribute == ScreenModel::kDefaultAttribute) return "\x1b[0m";
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  int fgCode = (foreground < 8 ? 30 : 90) + kAnsiColour[foreground & 0x07];
  int bgCode = 40 + kAnsiColour[background];
  std::string sgr = "\x1b[0;" + std::to_string(fgCode) + ";" + std::to_string(bgCode);
  if ((attribute & 0x80) != 0) sgr += ";5";
  sgr += "m";
  return sgr;
}

bool isControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Plain rows are gathered up to this much before they go out in one write.
constexpr std::size_t kPlainBatchBytes = 64 * 1024;

}  // namespace

struct TextConsole::State {
  State(ConsoleOutputOptions chosen, Sink outSink, Sink errSink)
      : options(chosen),
        ansi(chosen.ansi),
        out(std::move(outSink)),
        err(std::move(errSink)),
        model(ScreenModel::Events{[this](const ScreenModel::Row& row) { rowScrolledOff(row); },
                                  {}}) {}

  void appendGlyph(std::string& to, char ch) const {
    appendScreenGlyph(to, static_cast<std::uint8_t>(ch), options.utf8, ansi);
  }

  void appendRow(std::string& to, const ScreenModel::Row& row) const {
    int last = model.lastWrittenColumnOf(row);
    // The row is gathered into one buffer: printable ASCII goes out as itself in every
    // mode, the other bytes as the glyph rules say (at most three bytes each).
    char line[ScreenModel::kColumns * 3 + 1];
    std::size_t held = 0;
    for (int column = 1; column <= last; ++column) {
      char ch = row[static_cast<std::size_t>(column - 1)].ch;
      auto byte = static_cast<std::uint8_t>(ch);
      if (byte >= 0x20 && byte < 0x7F) {
        line[held++] = ch;
        continue;
      }
      std::string_view glyph = screenGlyphBytes(byte, options.utf8, ansi);
      for (char part : glyph) line[held++] = part;
    }
    line[held++] = '\n';
    to.append(line, held);
  }

  void rowScrolledOff(const ScreenModel::Row& row) {
    if (!ansi) appendRow(pending, row);
  }

  void sendAttribute(std::uint8_t attribute) {
    if (attribute == sentAttribute) return;
    pending += sgrFor(attribute);
    sentAttribute = attribute;
  }

  void moveRight(int columns) {
    if (columns > 0) pending += "\x1b[" + std::to_string(columns) + "C";
  }

  void writeAnsi(char byte) {
    std::uint8_t attribute = model.attribute();
    if (byte == '\n') sendAttribute(attribute);
    // A BEL among the bytes is a record's or a list's, never the program's bell.
    switch (byte == '\a' ? model.putGlyph(byte) : model.put(byte)) {
      case ScreenModel::Step::kCarriageReturn:
        pending += '\r';
        break;
      case ScreenModel::Step::kLineFeed:
        // A terminal may or may not return to column 1 on LF; put it where the model is.
        pending += '\n';
        if (model.cursorColumn() > 1) {
          pending += '\r';
          moveRight(model.cursorColumn() - 1);
        }
        break;
      case ScreenModel::Step::kBell:  // not met: a BEL written is drawn as its glyph
        break;
      case ScreenModel::Step::kGlyph:
        sendAttribute(attribute);
        appendGlyph(pending, byte);
        break;
      case ScreenModel::Step::kGlyphWrapped:
        sendAttribute(attribute);
        appendGlyph(pending, byte);
        pending += "\r\n";
        break;
    }
  }

  void moveAnsi(int fromRow, int toRow, int toColumn) {
    if (toRow < fromRow) pending += "\x1b[" + std::to_string(fromRow - toRow) + "A";
    for (int row = fromRow; row < toRow; ++row) pending += '\n';
    pending += '\r';
    moveRight(toColumn - 1);
  }

  // Plain mode: sends the rows up to the cursor's (see the top of this file) and drops
  // them from the model.
  void flushPlain() {
    int cursorRow = model.cursorRow();
    int last = model.lastWrittenRow() >= cursorRow ? model.lastWrittenRow() : cursorRow - 1;
    for (int row = 1; row <= last; ++row) appendRow(pending, model.row(row));
    model.dropTopRows(last);
  }

  void send() {
    if (pending.empty()) return;
    if (out) out(pending);
    pending.clear();
  }

  ConsoleOutputOptions options = {};
  bool ansi = false;  // escapes in force now (-Z turns them off)
  Sink out = {};
  Sink err = {};
  std::string pending = {};
  std::uint8_t sentAttribute = ScreenModel::kDefaultAttribute;
  ScreenModel model;
};

TextConsole::TextConsole(ConsoleOutputOptions options, Sink out, Sink err)
    : state_(std::make_unique<State>(options, std::move(out), std::move(err))) {}

TextConsole::~TextConsole() { flush(); }

std::uint8_t TextConsole::attribute() const { return state_->model.attribute(); }

void TextConsole::setAttribute(std::uint8_t attribute) { state_->model.setAttribute(attribute); }

void TextConsole::write(std::string_view bytes) {
  State& s = *state_;
  if (s.ansi) {
    for (char byte : bytes) s.writeAnsi(byte);
  } else {
    s.model.write(bytes);
  }
  if (s.ansi || s.pending.size() >= kPlainBatchBytes) s.send();
}

void TextConsole::bell() {
  State& s = *state_;
  if (!s.ansi) return;  // plain output carries no beep
  s.pending += '\a';
  s.send();
}

void TextConsole::moveCursor(int row, int column) {
  State& s = *state_;
  int fromRow = s.model.cursorRow();
  s.model.moveCursor(row, column);
  if (!s.ansi) return;
  s.moveAnsi(fromRow, s.model.cursorRow(), s.model.cursorColumn());
  s.send();
}

int TextConsole::cursorRow() const { return state_->model.cursorRow(); }
int TextConsole::cursorColumn() const { return state_->model.cursorColumn(); }

void TextConsole::setDirectVideo(bool direct) {
  State& s = *state_;
  bool wantAnsi = direct && s.options.ansi;
  if (wantAnsi == s.ansi) return;
  if (s.ansi) {
    // Everything drawn so far is on the terminal already, so the model starts afresh with
    // the cursor (keeping its column) on row 1. Reset the colour and take the terminal to
    // column 1, of a new line when the cursor's row holds text.
    s.pending += "\x1b[0m";
    s.sentAttribute = ScreenModel::kDefaultAttribute;
    bool rowHoldsText = ScreenModel::lastWrittenColumn(s.model.row(s.model.cursorRow())) > 0;
    s.pending += rowHoldsText ? "\r\n" : "\r";
    s.model.dropTopRows(ScreenModel::kRows);
    s.ansi = false;
  } else {
    // The held rows go out as plain text; the terminal then stands at column 1 of the
    // model's fresh cursor row.
    s.flushPlain();
    s.moveRight(s.model.cursorColumn() - 1);
    s.ansi = true;
  }
  s.send();
}

void TextConsole::flush() {
  State& s = *state_;
  if (s.ansi) {
    s.sendAttribute(ScreenModel::kDefaultAttribute);
  } else {
    s.flushPlain();
  }
  s.send();
}

void TextConsole::sendWholeRows() { state_->send(); }

void TextConsole::errorLine(std::string_view line) {
  State& s = *state_;
  s.send();  // the rows before it come first where both streams meet
  std::string text;
  text.reserve(line.size() + 1);
  for (char ch : line) text += isControl(static_cast<std::uint8_t>(ch)) ? '?' : ch;
  text += '\n';
  if (s.err) s.err(text);
}
