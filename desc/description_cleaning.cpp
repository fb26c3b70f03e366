/*
 * Applies up to three text filters to the lines of a description. Each pass stores its results in
 * the lines before the next begins, so a later filter sees what an earlier one left: the case pass
 * can turn a colour code into plain text that the code pass then keeps.
 */
#include "desc/description_cleaning.h"

#include <algorithm>

#include "support/text_helpers.h"

namespace {

bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes 128 to 255 and every mark but the apostrophe and the full stop start a word.
bool isWordSeparator(char c) {
  return !isLowerLetter(c) && !isUpperLetter(c) && !isDigit(c) && c != '\'' && c != '.';
}

char toUpper(char c) { return isLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpperLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename Filter>
void passOverLines(DescLines& lines, std::uint8_t descCount, Filter filter) {
  // descCount is one more than the lines stored, so the pass also visits the empty slot after
  // them; the minimum keeps a count of 51 within slot 50.
  std::size_t last = std::min<std::size_t>(descCount, kDescSlots);
  for (std::size_t n = 1; n <= last; ++n) lines[n] = filter(lines[n].view());
}

}  // namespace

Text blankNonAscii(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto byte = static_cast<unsigned char>(out[i]);
    if (byte < 32 || byte > 126) out[i] = ' ';
  }
  return out;
}

Text capitalizeWords(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = toLower(out[i]);
  // Written as i + 1 < size because size - 1 would wrap round for an empty text.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (isWordSeparator(out[i])) out[i + 1] = toUpper(out[i + 1]);
  }
  if (!out.empty()) out[0] = toUpper(out[0]);
  return out;
}

void cleanDescriptionLines(const DescriptionFilters& filters, DescLines& lines,
                           std::uint8_t descCount) {
  if (filters.blankHighAscii) passOverLines(lines, descCount, blankNonAscii);
  if (filters.normalizeCase) passOverLines(lines, descCount, capitalizeWords);
  if (filters.stripCodes) passOverLines(lines, descCount, stripColourCodes);
}
