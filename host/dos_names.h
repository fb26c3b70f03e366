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

// A label as DOS reports it: a label longer than 8 characters gets a '.' after the 8th.
std::string dosLabelForm(std::string_view label);
