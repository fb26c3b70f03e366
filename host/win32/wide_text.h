// Texts between the program and the Win32 wide-character calls. The program's texts are
// bytes: a path that is valid UTF-8 is read as UTF-8, any other as code page 437 (a DOS
// list's name). What Windows gives back goes to the program as UTF-8.
#pragma once

#include <string>
#include <string_view>

std::wstring widened(std::string_view text);
std::string narrowed(std::wstring_view wide);
