#include "view/shown_text.h"

#include <cstdint>

#include "host/cp437.h"

namespace {

// Whether every byte is printable ASCII, as most record texts are: each byte is looked
// at, in a loop without a branch that the compiler can run on many bytes at once.
bool isPrintableAscii(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::uint8_t outside = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    outside |= static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[i] - 0x20) > 0x5E);
  }
  return outside == 0;
}

// Whether no byte is a control character or DEL: a form that is neither UTF-8 nor for a
// terminal shows every other byte as it stands.
bool holdsNoControl(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::uint8_t control = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    control |= static_cast<std::uint8_t>((bytes[i] < 0x20) | (bytes[i] == 0x7F));
  }
  return control == 0;
}

}  // namespace

void appendShown(std::string& out, std::string_view recordText, TextForm form) {
  const bool asStored = !form.utf8 && !form.terminal;
  if (asStored ? holdsNoControl(recordText) : isPrintableAscii(recordText)) {
    out.append(recordText);
    return;
  }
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
