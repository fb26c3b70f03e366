/*
 * Converts in both directions by calling Windows twice, once to measure and once to fill. The
 * choice of encoding is made for a whole text: a single invalid UTF-8 sequence makes widened read
 * every byte as code page 437.
 */
#include "host/win32/wide_text.h"

#include <windows.h>

#include "host/cp437.h"

namespace {

bool validUtf8(std::string_view text) {
  // The conversion call rejects a length of 0, so an empty text is settled here.
  if (text.empty()) return true;
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace

std::wstring widened(std::string_view text) {
  std::wstring wide;
  if (!validUtf8(text)) {
    for (char c : text) {
      char32_t code = cp437ToUnicode(static_cast<std::uint8_t>(c));
      // A zero code becomes a blank, since a null character would end the text early in a Win32
      // call.
      wide += code == 0 ? L' ' : static_cast<wchar_t>(code);
    }
    return wide;
  }
  int count = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  // With an explicit length the count includes no terminator.
  wide.resize(static_cast<std::size_t>(count));
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        count);
  return wide;
}

std::string narrowed(std::wstring_view wide) {
  if (wide.empty()) return {};
  int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                        count, nullptr, nullptr);
  return text;
}
