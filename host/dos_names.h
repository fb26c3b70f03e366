// The rules by which DOS names and search patterns are read, shared by every file
// system: ASCII letter case, the blank-dropped form of a padded 8.3 name, the parts of
// a search pattern, wildcard matching as DOS does it on 8.3 names, and the DOS form of a
// volume label.
#pragma once

#include <string>
#include <string_view>

char upperAscii(char c);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// A DOS name holds no blanks at the end of its base name or of its extension: DOS drops
// them, so "README  " and "FOO     .ZIP" (the padded forms of the file bases) name README
// and FOO.ZIP.
std::string dosNameForm(std::string_view component);

bool hasDosWildcards(std::string_view name);

// Splits a path or search pattern into its directory text (up to and with the last
// separator or the drive's colon) and its last component.
void splitDosPattern(std::string_view pattern, std::string_view* dir, std::string_view* name);

// True when a name matches a DOS wildcard pattern as DOS matches 8.3 names.
bool matchesDosWildcard(std::string_view pattern, std::string_view name);

// The padded 8.3 form of a file name, as every file-base record stores it: the base name
// filled with blanks to eight characters, then the extension with its dot, at most 12
// characters. Empty stays empty. A listed name may hold a '/', which is no separator in
// it: only '\' and ':' end a directory part.
std::string paddedFileName(std::string_view name);

// Pads a text (a std::string, or any text that reads as a string_view and takes a string)
// to its 8.3 form, cut to what the text holds.
template <typename Text>
void padFileName(Text& text) {
  if (text.empty()) return;
  text = paddedFileName(std::string_view(text));
}

// A label as DOS reports it: a label longer than 8 characters gets a '.' after the 8th.
std::string dosLabelForm(std::string_view label);
