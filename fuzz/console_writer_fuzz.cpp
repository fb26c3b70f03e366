// The colour-code writer on the screen model, over any sequence of calls. The input is a
// run of calls, each an operation byte, a length byte and that many text bytes, with the
// positioned calls' row, column and colours in the bytes before the text; one of them may
// be the file-access error box.
//
// The console under the writer checks every byte as the screen takes it: the cursor
// stays within the 80 columns and 25 rows, a glyph lands in the cell the cursor was on,
// CR, LF and the wrap at column 80 move the cursor as the PC console does. Each call
// shows exactly the characters and attributes that a colour-code reader of this target's
// own says it should (codes taken out, the text cut to 255), and leaves the attribute as
// it found it. The same calls on the test host's recording screen end at the same cursor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_writer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "host/console_device.h"
#include "host/screen_model.h"
#include "support/text_helpers.h"

namespace {

// A console over the screen model that checks the model byte by byte and keeps what
// was shown: every byte written, with the attribute it was written in.
class CheckedConsole : public ConsoleDevice {
 public:
  std::string shown = {};
  std::vector<std::uint8_t> shownAttributes = {};

  std::uint8_t attribute() const override { return screen_.attribute(); }
  void setAttribute(std::uint8_t attribute) override { screen_.setAttribute(attribute); }
  void write(std::string_view bytes) override {
    for (char byte : bytes) put(byte);
  }
  void moveCursor(int row, int column) override {
    screen_.moveCursor(row, column);
    FUZZ_CHECK(screen_.cursorRow() == std::clamp(row, 1, kRows));
    FUZZ_CHECK(screen_.cursorColumn() == std::clamp(column, 1, kColumns));
  }
  int cursorRow() const override { return screen_.cursorRow(); }
  int cursorColumn() const override { return screen_.cursorColumn(); }
  void setDirectVideo(bool) override {}
  void flush() override {}
  void errorLine(std::string_view) override {}

 private:
  void put(char byte) {
    shown += byte;
    shownAttributes.push_back(screen_.attribute());
    int row = screen_.cursorRow();
    int column = screen_.cursorColumn();
    ScreenModel::Step step = screen_.put(byte);
    int newRow = screen_.cursorRow();
    int newColumn = screen_.cursorColumn();
    FUZZ_CHECK(newRow >= 1 && newRow <= kRows && newColumn >= 1 && newColumn <= kColumns);
    switch (step) {
      case ScreenModel::Step::kGlyph:
        FUZZ_CHECK(byte != '\r' && byte != '\n' && byte != '\a');
        FUZZ_CHECK(newRow == row && newColumn == column + 1);
        FUZZ_CHECK(screen_.cell(row, column).ch == byte);
        FUZZ_CHECK(screen_.cell(row, column).attribute == screen_.attribute());
        FUZZ_CHECK(screen_.cell(row, column).written);
        break;
      case ScreenModel::Step::kGlyphWrapped:
        FUZZ_CHECK(column == kColumns && newColumn == 1 && newRow == std::min(row + 1, kRows));
        // The glyph is in the last column of the row above the cursor, or of the row
        // that scrolled up into that place.
        FUZZ_CHECK(screen_.cell(row == kRows ? kRows - 1 : row, kColumns).ch == byte);
        break;
      case ScreenModel::Step::kCarriageReturn:
        FUZZ_CHECK(byte == '\r' && newRow == row && newColumn == 1);
        break;
      case ScreenModel::Step::kLineFeed:
        FUZZ_CHECK(byte == '\n' && newColumn == column && newRow == std::min(row + 1, kRows));
        break;
      case ScreenModel::Step::kBell:
        FUZZ_CHECK(byte == '\a' && newRow == row && newColumn == column);
        break;
    }
  }

  ScreenModel screen_ = {};
};

int codeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view cut255(std::string_view text) {
  return text.substr(0, std::min<std::size_t>(text.size(), 255));
}

// What a colour-coded text shows: each '`' and two upper-case hexadecimal digits set the
// attribute, every other character is shown in the attribute in force.
void expectColoured(std::string_view text, std::uint8_t attribute, std::string& shown,
                    std::vector<std::uint8_t>& attributes) {
  text = cut255(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '`' && i + 2 < text.size() && codeDigit(text[i + 1]) >= 0 &&
        codeDigit(text[i + 2]) >= 0) {
      attribute = static_cast<std::uint8_t>(codeDigit(text[i + 1]) * 16 + codeDigit(text[i + 2]));
      i += 2;
      continue;
    }
    shown += text[i];
    attributes.push_back(attribute);
  }
}

// The elements of a container from the index on.
template <typename Container>
auto from(const Container& container, std::size_t index) {
  return container.cbegin() + static_cast<std::ptrdiff_t>(index);
}

void expectPlain(std::string_view text, std::uint8_t attribute, std::string& shown,
                 std::vector<std::uint8_t>& attributes) {
  shown += text;
  attributes.insert(attributes.end(), text.size(), attribute);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  FuzzHost fuzz;
  CheckedConsole console;
  Host host{fuzz.files, fuzz.clock, fuzz.environment, console,
            fuzz.probes, fuzz.spawner, fuzz.process};
  FakeScreen& mirror = fuzz.screen;

  std::string expected;
  std::vector<std::uint8_t> expectedAttributes;
  bool boxShown = false;
  while (!input.empty()) {
    std::uint8_t operation = input.byte();
    // One box an input is enough: a second shows nothing new, slowly.
    if (operation % 7 == 6 && boxShown) operation = 0;
    std::uint8_t row = 0, column = 0, foreground = 0, background = 0;
    if (operation % 7 == 3 || operation % 7 == 4) {
      row = input.byte();
      column = input.byte();
      foreground = input.byte();
      background = input.byte();
    }
    std::string_view text = FuzzInput::text(input.take(input.byte()));
    std::uint8_t attribute = console.attribute();
    std::size_t shownBefore = console.shown.size();
    switch (operation % 7) {
      case 0:
        writeColoured(console, text);
        writeColoured(mirror, text);
        expectColoured(text, attribute, expected, expectedAttributes);
        break;
      case 1: {
        writeColouredLine(console, text);
        writeColouredLine(mirror, text);
        std::string line(cut255(text));
        line += "\r\n";
        expectColoured(line, attribute, expected, expectedAttributes);
        break;
      }
      case 2:
        writePlainLine(console, text);
        writePlainLine(mirror, text);
        expectPlain(cut255(text), attribute, expected, expectedAttributes);
        expectPlain("\r\n", attribute, expected, expectedAttributes);
        break;
      case 3: {
        writeAt(console, row, column, foreground, background, text);
        writeAt(mirror, row, column, foreground, background, text);
        std::uint8_t a = static_cast<std::uint8_t>((attribute & 0x8F) | ((background & 0x07) << 4));
        a = static_cast<std::uint8_t>((a & 0x70) | (foreground & 0x8F));
        expectPlain(cut255(text), a, expected, expectedAttributes);
        break;
      }
      case 4: {
        writeCentredAt(console, row, foreground, background, text);
        writeCentredAt(mirror, row, foreground, background, text);
        std::uint8_t a = static_cast<std::uint8_t>((attribute & 0x8F) | ((background & 0x07) << 4));
        a = static_cast<std::uint8_t>((a & 0x70) | (foreground & 0x8F));
        expectPlain(cut255(text), a, expected, expectedAttributes);
        break;
      }
      case 5:
        console.setAttribute(text.empty() ? 0 : static_cast<std::uint8_t>(text[0]));
        mirror.setAttribute(console.attribute());
        break;
      default: {
        boxShown = true;
        // The box takes the screen as it is; only the name's own characters are checked.
        showFileAccessError(host, text);
        showFileAccessError(fuzz.host, text);
        Text name = upperCaseText(text);
        FUZZ_CHECK(console.shown.find(name.view(), shownBefore) != std::string::npos);
        expected.append(console.shown, shownBefore);
        expectedAttributes.insert(expectedAttributes.end(),
                                  from(console.shownAttributes, shownBefore),
                                  console.shownAttributes.cend());
        break;
      }
    }
    if (operation % 7 != 5) FUZZ_CHECK(console.attribute() == attribute);
    // What this call showed (what the calls before it showed was checked then).
    FUZZ_CHECK(console.shown.size() == expected.size());
    FUZZ_CHECK(console.shownAttributes.size() == expectedAttributes.size());
    FUZZ_CHECK(std::equal(from(console.shown, shownBefore), console.shown.cend(),
                          from(expected, shownBefore)));
    FUZZ_CHECK(std::equal(from(console.shownAttributes, shownBefore),
                          console.shownAttributes.cend(),
                          from(expectedAttributes, shownBefore)));
    FUZZ_CHECK(mirror.cursorRow() == console.cursorRow());
    FUZZ_CHECK(mirror.cursorColumn() == console.cursorColumn());
    FUZZ_CHECK(mirror.attribute() == console.attribute());
  }
  for (const std::string& line : mirror.lines()) FUZZ_CHECK(line.size() <= 80);
  return 0;
}
