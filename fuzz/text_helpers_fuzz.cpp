// The text helpers that take outside text: the colour-code stripper, the word capitaliser,
// the high-ASCII blanker, the number reader and the file-name parts, over any bytes.
//
// Stripping removes whole codes only: the result is the text (cut to 255) with some
// three-character pieces taken out, never longer, unchanged when the text holds no code,
// and stripping again changes nothing when no code is left. Capitalising and blanking
// keep the length and touch only what they are for, and a second pass changes nothing.
// Reading a number never overflows (UndefinedBehaviorSanitizer watches), agrees with the
// whole-number test, reads back what intToText writes, and gives the value of the number
// at the text's start as a reference reader here sees it.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "desc/description_cleaning.h"
#include "fuzz/fuzz_check.h"
#include "support/text_helpers.h"

namespace {

bool isCodeLead(char c) { return c == '@' || c == '`' || c == '|' || c == '~'; }
bool isCodeChar(char c) { return c == '&' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Anything but a letter, a digit, an apostrophe or a full stop starts a word.
bool isWordSeparator(char c) {
  return !isLetter(c) && !(c >= '0' && c <= '9') && c != '\'' && c != '.';
}
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool holdsCode(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (isCodeLead(text[i]) && isCodeChar(text[i + 1]) && isCodeChar(text[i + 2])) return true;
  }
  return false;
}

// True when `part` is `whole` with characters taken out, the others in order.
bool isSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

void checkStrip(std::string_view text) {
  std::string_view cut = text.substr(0, std::min<std::size_t>(text.size(), 255));
  Text stripped = stripColourCodes(text);
  FUZZ_CHECK(stripped.size() <= cut.size());
  FUZZ_CHECK((cut.size() - stripped.size()) % 3 == 0);
  FUZZ_CHECK(isSubsequence(stripped.view(), cut));
  if (!holdsCode(cut)) FUZZ_CHECK(stripped.view() == cut);
  if (!holdsCode(stripped.view())) FUZZ_CHECK(stripColourCodes(stripped.view()) == stripped);
}

void checkCapitalize(std::string_view text) {
  std::string_view cut = text.substr(0, std::min<std::size_t>(text.size(), 255));
  Text words = capitalizeWords(text);
  FUZZ_CHECK(words.size() == cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    // Letters change case only; nothing else changes.
    FUZZ_CHECK(isLetter(cut[i]) ? lower(words[i]) == lower(cut[i]) : words[i] == cut[i]);
  }
  // A letter is upper case at the start and after a separator, lower case elsewhere.
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (!isLetter(cut[i])) continue;
    bool startsWord = i == 0 || isWordSeparator(cut[i - 1]);
    FUZZ_CHECK(startsWord ? isUpper(words[i]) : isLower(words[i]));
  }
  FUZZ_CHECK(capitalizeWords(words.view()) == words);

  Text blanked = blankNonAscii(text);
  FUZZ_CHECK(blanked.size() == cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    auto byte = static_cast<unsigned char>(cut[i]);
    FUZZ_CHECK(blanked[i] == (byte >= 32 && byte <= 126 ? cut[i] : ' '));
  }
  FUZZ_CHECK(blankNonAscii(blanked.view()) == blanked);
}

// The number at the start of the text as the DOS run time's Val reads it: blanks, a sign,
// '$' for hexadecimal, then digits; no digits gives 0. Out-of-range values are clamped.
std::int32_t referenceNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    magnitude = std::min<std::int64_t>(magnitude * (hex ? 16 : 10) + digit, std::int64_t{1} << 40);
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value);
}

void checkNumbers(std::string_view text, std::int32_t fromBytes) {
  std::int32_t value = textToInt(text);
  std::string_view cut = text.substr(0, std::min<std::size_t>(text.size(), 255));
  FUZZ_CHECK(value == referenceNumber(cut));
  std::int32_t whole = 0;
  if (readWholeNumber(cut, &whole)) FUZZ_CHECK(whole == value);

  PString<11> written = intToText(fromBytes);
  FUZZ_CHECK(textToInt(written) == fromBytes);
  FUZZ_CHECK(readWholeNumber(written, &whole) && whole == fromBytes);
}

void checkFileNames(std::string_view path) {
  PString<12> name = fileNameOf(path);
  PString<4> ext = fileExtOf(path);
  FUZZ_CHECK(name.size() <= 12 && ext.size() <= 4);
  FUZZ_CHECK(ext.empty() || ext.front() == '.');
  // The extension is the end of the name, and the name holds no directory part.
  FUZZ_CHECK(name.view().ends_with(ext.view()));
  for (char c : name.view()) FUZZ_CHECK(c != '\\' && c != '/' && c != ':');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint32_t bits = input.u16();
  bits |= static_cast<std::uint32_t>(input.u16()) << 16;
  std::string_view text = FuzzInput::text(input.rest());
  checkStrip(text);
  checkCapitalize(text);
  checkNumbers(text, static_cast<std::int32_t>(bits));
  checkFileNames(text);
  return 0;
}
