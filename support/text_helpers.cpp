#include "support/text_helpers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// What one reading of a text as a number found. failPosition is 1-based in the whole
// text; a text that ends before the number is complete fails one past its end.
struct NumberReading {
  bool ok = false;
  std::size_t failPosition = 0;
  std::int32_t value = 0;
};

// Magnitudes are kept in 64 bits and stop growing past this bound, so a long run of
// digits cannot overflow; the final value is clamped to the 32-bit range.
constexpr std::int64_t kMagnitudeCap = std::int64_t{1} << 40;

NumberReading readNumber(std::string_view text) {
  NumberReading reading;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? hexDigitValue(text[i]) : (isDecimalDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    if (magnitude < kMagnitudeCap) magnitude = magnitude * (hex ? 16 : 10) + digit;
    ++digits;
  }
  if (i < text.size() || digits == 0) {
    reading.failPosition = i + 1;
    return reading;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  } else if (value < std::numeric_limits<std::int32_t>::min()) {
    value = std::numeric_limits<std::int32_t>::min();
  }
  reading.ok = true;
  reading.value = static_cast<std::int32_t>(value);
  return reading;
}

bool isLetterOrDigitCodeChar(char c) {
  return c == '&' || isDecimalDigit(c) || (c >= 'A' && c <= 'Z');
}

bool isCodeLead(char c) { return c == '@' || c == '`' || c == '|' || c == '~'; }

// The name and extension parts of a path's last component, cut as DOS keeps them.
struct NameParts {
  PString<8> name = {};
  PString<4> ext = {};
};

// slashSeparates: whether '/' ends a directory part, as in host paths; in a list entry's
// name columns only '\' and ':' do, as on DOS.
NameParts splitLastComponent(std::string_view path, bool slashSeparates = true) {
  path = path.substr(0, std::min<std::size_t>(path.size(), 79));
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\' || c == ':' || (slashSeparates && c == '/')) start = i + 1;
  }
  std::string_view component = path.substr(start);
  NameParts parts;
  std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) {
    parts.name = component;
  } else {
    parts.name = component.substr(0, dot);
    parts.ext = component.substr(dot);
  }
  return parts;
}

}  // namespace

Text repeatText(std::string_view text, std::int16_t count) {
  Text result;
  for (std::int16_t i = 1; i <= count && !result.full(); ++i) result.append(text);
  return result;
}

PString<11> intToText(std::int32_t value) {
  // Built from the end; the 64-bit magnitude holds the lowest value's too.
  char digits[12] = {};
  std::size_t pos = sizeof digits;
  std::int64_t magnitude = value < 0 ? -std::int64_t{value} : std::int64_t{value};
  do {
    digits[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--pos] = '-';
  return PString<11>(std::string_view(digits + pos, sizeof digits - pos));
}

bool readWholeNumber(std::string_view text, std::int32_t* value) {
  NumberReading reading = readNumber(text);
  if (reading.ok && value != nullptr) *value = reading.value;
  return reading.ok;
}

std::int32_t textToInt(std::string_view text) {
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  NumberReading reading = readNumber(text);
  if (reading.ok) return reading.value;
  // Read again the part before the character that stopped the first reading, so that
  // a number followed by other text still counts.
  std::string_view head = text.substr(0, std::min(text.size(), reading.failPosition - 1));
  if (head.empty()) return 0;
  reading = readNumber(head);
  return reading.ok ? reading.value : 0;
}

PString<3> yesNoText(std::uint8_t flag) {
  if (flag == 1) return "Yes";
  if (flag == 0) return "No";
  return {};
}

Text upperCaseText(std::string_view text) {
  Text result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i] >= 'a' && result[i] <= 'z') result[i] = static_cast<char>(result[i] - 32);
  }
  return result;
}

Text padText(std::string_view text, std::uint8_t width, char side, std::uint8_t dotted) {
  Text whole(text);
  if (width == 0) return whole;
  if (whole.size() > width) return whole.substr(0, width);
  char fillChar = dotted == 1 ? static_cast<char>(250) : ' ';
  char upperSide = (side >= 'a' && side <= 'z') ? static_cast<char>(side - 32) : side;
  if (upperSide != 'L' && upperSide != 'R') return whole;
  // The text and its fill come to exactly width characters.
  std::array<char, Text::capacity()> fillChars;
  std::size_t fillCount = width - whole.size();
  std::fill_n(fillChars.begin(), fillCount, fillChar);
  std::string_view fill(fillChars.data(), fillCount);
  Text padded;
  padded.append(upperSide == 'L' ? fill : whole.view());
  padded.append(upperSide == 'L' ? whole.view() : fill);
  return padded;
}

PString<12> fileNameOf(std::string_view path) {
  NameParts parts = splitLastComponent(path);
  return parts.name + parts.ext;
}

PString<4> fileExtOf(std::string_view path) { return splitLastComponent(path).ext; }

PString<12> dosFileNameOf(std::string_view text) {
  NameParts parts = splitLastComponent(text, false);
  return parts.name + parts.ext;
}

PString<4> dosFileExtOf(std::string_view text) { return splitLastComponent(text, false).ext; }

Text twoDigits(std::uint16_t value) {
  PString<11> digits = intToText(value);
  if (digits.size() == 1) return "0" + digits;
  return Text(digits);
}

Text stripColourCodes(std::string_view text) {
  Text original(text);
  // Most texts hold no code at all.
  if (std::none_of(original.view().begin(), original.view().end(), isCodeLead)) return original;
  Text working(original);
  for (std::size_t i = 0; i + 2 < original.size(); ++i) {
    if (!isCodeLead(original[i]) || !isLetterOrDigitCodeChar(original[i + 1]) ||
        !isLetterOrDigitCodeChar(original[i + 2])) {
      continue;
    }
    std::size_t found = working.view().find(original.view().substr(i, 3));
    if (found != std::string_view::npos) working.erase(found, 3);
  }
  return working;
}

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && isPathSeparator(path.back());
}

char separatorFor(std::string_view directory) {
  bool hasSlash = directory.find('/') != std::string_view::npos;
  bool hasBackslash = directory.find('\\') != std::string_view::npos;
  return hasSlash && !hasBackslash ? '/' : '\\';
}
