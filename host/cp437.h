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
