// Code page 437, the character set of the PC text screen and of every text the program
// handles: each of the 256 bytes as its Unicode character (the screen glyphs for the
// control bytes 1-31 and 127 included; byte 0 shows blank) and as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437ToUnicode(std::uint8_t byte);
// Appends the UTF-8 form of the byte's character to out.
void appendCp437Utf8(std::string& out, std::uint8_t byte);
std::string cp437ToUtf8(std::string_view bytes);

// Appends a text byte as the console sends it, so that no byte of a text can reach a
// terminal as a control: under UTF-8 its character (the control bytes 1-31 and 127 as
// their screen glyphs, 0 as a blank); otherwise the byte itself, except a blank for 0,
// '?' for the control bytes 1-31 and 127 and, on a terminal, '?' for 128-159, which an
// 8-bit terminal reads as controls.
void appendScreenGlyph(std::string& out, std::uint8_t byte, bool utf8, bool terminal);
// The same bytes, at most three, as a view of a table that lasts for the run.
std::string_view screenGlyphBytes(std::uint8_t byte, bool utf8, bool terminal);
