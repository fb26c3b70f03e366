#include "console/console_writer.h"

#include <algorithm>

#include "support/pstring.h"
#include "support/text_helpers.h"

namespace {

constexpr char kCodeMark = '`';

// The value of a colour-code digit, -1 for anything else (lower-case a-f included).
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Puts the attribute back on every way out of a write call.
class AttributeKeeper {
 public:
  explicit AttributeKeeper(ConsoleDevice& console)
      : console_(console), saved_(console.attribute()) {}
  ~AttributeKeeper() { console_.setAttribute(saved_); }
  AttributeKeeper(const AttributeKeeper&) = delete;
  AttributeKeeper& operator=(const AttributeKeeper&) = delete;

 private:
  ConsoleDevice& console_;
  std::uint8_t saved_ = 0;
};

// The box drawn by showFileAccessError, as colour-coded lines.
Text boxLine(std::string_view content) {
  Text line = repeatText(" ", 17);
  line += content;
  return line;
}

Text topBorder() {
  Text content("`4C\xDA");
  content += repeatText("\xC4", 41);
  content += "`08`4C\xC4\xC4`40\xBF`08";
  return boxLine(content);
}

// A line of the frame's inside: the light-red left edge, the inside, the black right edge.
Text framedLine(std::string_view inside) {
  Text content("`4C\xB3");
  content += inside;
  content += "`40\xB3`08";
  return boxLine(content);
}

Text titleLine() {
  return framedLine(repeatText(" ", 12) + "`4FFile Access Error!" + repeatText(" ", 13));
}

Text blankLine() { return framedLine(repeatText(" ", 43)); }

Text captionLine() {
  return framedLine(repeatText(" ", 11) + "`4EUnable to Read From:" + repeatText(" ", 12));
}

Text bottomBorder() {
  Text content("`4C\xC0`40");
  content += repeatText("\xC4", 43);
  content += "\xD9`08";
  return boxLine(content);
}

}  // namespace

void writeColoured(ConsoleDevice& console, std::string_view text) {
  AttributeKeeper keeper(console);
  // A text is at most 255 characters: the rest is not shown.
  std::string_view rest = text.substr(0, std::min(text.size(), Text::capacity()));
  // Runs of ordinary characters go to the console in one write each.
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == kCodeMark && i + 2 < rest.size() && digitValue(rest[i + 1]) >= 0 &&
        digitValue(rest[i + 2]) >= 0) {
      console.write(rest.substr(runStart, i - runStart));
      console.setAttribute(
          static_cast<std::uint8_t>(digitValue(rest[i + 1]) * 16 + digitValue(rest[i + 2])));
      i += 3;
      runStart = i;
    } else {
      ++i;
    }
  }
  console.write(rest.substr(runStart));
}

void writeColouredLine(ConsoleDevice& console, std::string_view text) {
  Text line(text);
  line += "\r\n";
  writeColoured(console, line);
}

void writePlainLine(ConsoleDevice& console, std::string_view text) {
  // The line end is written on its own, so even a full 255-character text keeps it.
  console.write(Text(text));
  console.write("\r\n");
}

void writeAt(ConsoleDevice& console, std::uint8_t row, std::uint8_t column,
             std::uint8_t foreground, std::uint8_t background, std::string_view text) {
  AttributeKeeper keeper(console);
  console.moveCursor(row, column);
  // The background takes bits 4-6 and keeps blink; the foreground then takes bits 0-3
  // and sets blink from its own bit 7, as the PC run time's colour calls do.
  std::uint8_t attribute = console.attribute();
  attribute = static_cast<std::uint8_t>((attribute & 0x8F) | ((background & 0x07) << 4));
  attribute = static_cast<std::uint8_t>((attribute & 0x70) | (foreground & 0x8F));
  console.setAttribute(attribute);
  console.write(Text(text));
}

void writeCentredAt(ConsoleDevice& console, std::uint8_t row, std::uint8_t foreground,
                    std::uint8_t background, std::string_view text) {
  Text t(text);
  // A text wider than the screen would put its start left of column 1: it starts there.
  int column = std::max(1, 40 - static_cast<int>(t.size()) / 2);
  writeAt(console, row, static_cast<std::uint8_t>(column), foreground, background, t);
}

void writeBellLine(ConsoleDevice& console, int bells) {
  for (int i = 0; i < bells; ++i) console.bell();
  writeColouredLine(console, "");
}

void showFileAccessError(const Host& host, std::string_view fileName) {
  ConsoleDevice& console = host.console;
  writeBellLine(console, 2);
  writeColouredLine(console, topBorder());
  writeColouredLine(console, titleLine());
  writeColouredLine(console, blankLine());
  writeColouredLine(console, captionLine());
  writeColouredLine(console, blankLine());
  // The name goes into the last blank line, the row above the cursor.
  int nameRow = std::max(1, console.cursorRow() - 1);
  writeCentredAt(console, static_cast<std::uint8_t>(nameRow), 11, 4, upperCaseText(fileName));
  writeColouredLine(console, "");
  writeColouredLine(console, bottomBorder());
  writeBellLine(console, 2);
}
