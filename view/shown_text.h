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
std::string shown(std::string_view recordText, TextForm form);
// The same, filled with blanks after it to `width` characters (one per byte of the text).
std::string shownPadded(std::string_view recordText, std::size_t width, TextForm form);

// A stored padded 8.3 name in the form DOS writes it: "ARJ241  .EXE" is ARJ241.EXE,
// "README  " is README. Only the blanks that pad the base and the extension go.
std::string dosFileName(std::string_view padded);
