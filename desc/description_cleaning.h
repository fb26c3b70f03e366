// Description cleaning: the filters the sysop can have run over an entry's description
// before it is stored (8-bit characters blanked, letter case normalised, colour and MCI
// codes removed), always in that order.
#pragma once

#include <cstdint>
#include <string_view>

#include "desc/description_lines.h"
#include "support/pstring.h"

// Which filters run; by default none.
struct DescriptionFilters {
  bool blankHighAscii = false;  // -S
  bool normalizeCase = false;   // -K
  bool stripCodes = false;      // -R
};

// Every byte outside 32 to 126 becomes a blank; the length stays.
Text blankNonAscii(std::string_view text);
// Lower case, with the first letter and every letter after a separator (anything but a
// letter, a digit, an apostrophe or a full stop) in upper case.
Text capitalizeWords(std::string_view text);
// Runs the chosen filters over lines 1 to descCount (slot 50 at most), one whole pass
// per filter.
void cleanDescriptionLines(const DescriptionFilters& filters, DescLines& lines,
                           std::uint8_t descCount);
