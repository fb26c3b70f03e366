#include "view/shown_text.h"

#include <cstdint>

#include "host/cp437.h"

void appendShown(std::string& out, std::string_view recordText, TextForm form) {
  // Printable ASCII is the same in every form: it goes in runs, the rest byte by byte.
  std::size_t at = 0;
  while (at < recordText.size()) {
    std::size_t run = at;
    while (run < recordText.size() && recordText[run] >= 0x20 && recordText[run] < 0x7F) ++run;
    out.append(recordText.substr(at, run - at));
    if (run == recordText.size()) break;
    appendScreenGlyph(out, static_cast<std::uint8_t>(recordText[run]), form.utf8, form.terminal);
    at = run + 1;
  }
}

std::string shown(std::string_view recordText, TextForm form) {
  std::string out;
  out.reserve(recordText.size());
  appendShown(out, recordText, form);
  return out;
}

std::string shownPadded(std::string_view recordText, std::size_t width, TextForm form) {
  std::string out = shown(recordText, form);
  if (recordText.size() < width) out.append(width - recordText.size(), ' ');
  return out;
}

std::string dosFileName(std::string_view padded) {
  auto trimmed = [](std::string_view part) {
    std::size_t end = part.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
  };
  std::size_t dot = padded.find('.');
  if (dot == std::string_view::npos) return std::string(trimmed(padded));
  std::string_view extension = trimmed(padded.substr(dot + 1));
  std::string name(trimmed(padded.substr(0, dot)));
  if (!extension.empty()) name.append(".").append(extension);
  return name;
}
