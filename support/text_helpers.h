// support/: the helpers every layer above the host takes: the program's text type and
// field access to a record's bytes, text, number and path helpers, Unix time and the clock
// as text, identity, environment detection, file presence and deletion, whole reads and
// writes, kept files, the text file reader, the hints, the held output and the run's end.
//
// Stateless text, number and path helpers used all over the program. Characters are
// single code page 437 bytes; only ASCII a-z and A-Z are letters. Paths accept '/' as a
// second separator beside '\'.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/pstring.h"

Text repeatText(std::string_view text, std::int16_t count);
PString<11> intToText(std::int32_t value);
std::int32_t textToInt(std::string_view text);
// Step one of textToInt alone: true when the whole text is a number (leading blanks, an
// optional sign, decimal digits or '$' and hex digits); *value is then that number.
bool readWholeNumber(std::string_view text, std::int32_t* value);
PString<3> yesNoText(std::uint8_t flag);
Text upperCaseText(std::string_view text);
// side 'L' puts the fill before the text, 'R' after it, 'N' none; dotted fills with 250.
Text padText(std::string_view text, std::uint8_t width, char side, std::uint8_t dotted);
PString<12> fileNameOf(std::string_view path);
PString<4> fileExtOf(std::string_view path);
// fileNameOf the DOS way, for the name columns of a list entry: a directory part ends only
// at '\' or ':', and '/' is an ordinary character ("BFC.ZIP  12/15/10" names BFC.ZIP).
PString<12> dosFileNameOf(std::string_view text);
PString<4> dosFileExtOf(std::string_view text);
Text twoDigits(std::uint16_t value);
Text stripColourCodes(std::string_view text);

// Separators: '\', and '/' for host paths.
bool isPathSeparator(char c);
bool endsWithSeparator(std::string_view path);
// The separator to append to a directory text: '/' when it holds '/' and no '\'.
char separatorFor(std::string_view directory);
