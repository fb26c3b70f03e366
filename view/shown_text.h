// Texts from records as the viewer prints them. A record's bytes are the uploader's and
// the sysop's, not the viewer's: each goes out as melditor's console sends it, so that no
// byte of a record reaches the terminal as a control. File names are shown in DOS form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TextForm {
  bool utf8 = false;      // code page 437 as UTF-8, the control bytes as their glyphs
  bool terminal = false;  // standard output is a terminal (bytes 128-159 are controls)
};

void appendShown(std::string& out, std::string_view recordText, TextForm form);
// The most bytes one byte of a record's text becomes in any form (a UTF-8 character of
// the code page).
inline constexpr std::size_t kShownBytesPerByte = 3;
// The room writeShown needs for a text of n bytes: whole glyphs and words are stored.
constexpr std::size_t shownRoom(std::size_t n) { return n * kShownBytesPerByte + 8; }
// The same text written at out, which has shownRoom of its size; the result is the end
// of what was written.
char* writeShown(char* out, std::string_view recordText, TextForm form);
std::string shown(std::string_view recordText, TextForm form);
// The same, filled with blanks after it to `width` characters (one per byte of the text).
std::string shownPadded(std::string_view recordText, std::size_t width, TextForm form);

// A stored padded 8.3 name in the form DOS writes it: "ARJ241  .EXE" is ARJ241.EXE,
// "README  " is README. Only the blanks that pad the base and the extension go.
std::string dosFileName(std::string_view padded);
// The same name written at out, which has room for padded.size() bytes; the result is
// its length.
std::size_t writeDosFileName(char* out, std::string_view padded);
