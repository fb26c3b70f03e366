#include "view/shown_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "host/cp437.h"
#include "view/text_words.h"

namespace {

// A byte of a record's text as a form shows it: up to three bytes and their number, in
// four bytes that are copied whole.
struct Glyph {
  std::array<char, kShownBytesPerByte> bytes = {};
  std::uint8_t length = 0;
};
static_assert(sizeof(Glyph) == kShownBytesPerByte + 1);
using GlyphTable = std::array<Glyph, 256>;

GlyphTable glyphTable(TextForm form) {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    std::string glyph;
    if (byte >= 0x20 && byte < 0x7F) {
      glyph += static_cast<char>(byte);
    } else {
      appendScreenGlyph(glyph, static_cast<std::uint8_t>(byte), form.utf8, form.terminal);
    }
    Glyph& entry = table[static_cast<std::size_t>(byte)];
    entry.length = static_cast<std::uint8_t>(glyph.size());
    std::memcpy(entry.bytes.data(), glyph.data(), glyph.size());
  }
  return table;
}

// Worked out once, on first use; the terminal flag means nothing under UTF-8.
const GlyphTable& glyphsFor(TextForm form) {
  static const GlyphTable stored = glyphTable(TextForm{false, false});
  static const GlyphTable terminal = glyphTable(TextForm{false, true});
  static const GlyphTable utf8 = glyphTable(TextForm{true, false});
  return form.utf8 ? utf8 : form.terminal ? terminal : stored;
}

std::string_view trimmedName(std::string_view part) {
  std::size_t end = part.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : part.substr(0, end + 1);
}

}  // namespace

char* writeShown(char* out, std::string_view recordText, TextForm form) {
  const bool asStored = !form.utf8 && !form.terminal;
  const GlyphTable& glyphs = glyphsFor(form);
  auto throughTable = [&glyphs](char* to, const char* from, const char* end) {
    for (; from != end; ++from) {
      const Glyph& glyph = glyphs[static_cast<std::uint8_t>(*from)];
      std::memcpy(to, &glyph, sizeof glyph);
      to += glyph.length;
    }
    return to;
  };
  auto unchanged = [asStored](std::uint64_t word) {
    return (asStored ? text_words::anyBelow(word, 0x20) | text_words::anyEqual(word, 0x7F)
                     : text_words::anyUnprintable(word)) == 0;
  };
  // A word that the form shows as it stands is copied whole, any other byte by byte; the
  // last bytes too go as they are when they can (the whole word is stored, the room
  // holds it).
  const char* at = recordText.data();
  const char* end = at + recordText.size();
  for (; end - at >= static_cast<std::ptrdiff_t>(text_words::kWordBytes); at += text_words::kWordBytes) {
    const std::uint64_t word = text_words::load(at);
    if (unchanged(word)) {
      std::memcpy(out, &word, sizeof word);
      out += text_words::kWordBytes;
    } else {
      out = throughTable(out, at, at + text_words::kWordBytes);
    }
  }
  const std::size_t left = static_cast<std::size_t>(end - at);
  const std::uint64_t tail = text_words::loadTail(at, left);
  if (!unchanged(tail)) return throughTable(out, at, end);
  std::memcpy(out, &tail, sizeof tail);
  return out + left;
}

void appendShown(std::string& out, std::string_view recordText, TextForm form) {
  const std::size_t from = out.size();
  out.resize(from + shownRoom(recordText.size()));
  char* end = writeShown(out.data() + from, recordText, form);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string shown(std::string_view recordText, TextForm form) {
  std::string out;
  appendShown(out, recordText, form);
  return out;
}

std::string shownPadded(std::string_view recordText, std::size_t width, TextForm form) {
  std::string out = shown(recordText, form);
  if (recordText.size() < width) out.append(width - recordText.size(), ' ');
  return out;
}

std::size_t writeDosFileName(char* out, std::string_view padded) {
  const std::size_t dot = padded.find('.');
  const std::string_view base = trimmedName(padded.substr(0, dot));
  if (!base.empty()) std::memcpy(out, base.data(), base.size());
  if (dot == std::string_view::npos) return base.size();
  const std::string_view extension = trimmedName(padded.substr(dot + 1));
  if (extension.empty()) return base.size();
  out[base.size()] = '.';
  std::memcpy(out + base.size() + 1, extension.data(), extension.size());
  return base.size() + 1 + extension.size();
}

std::string dosFileName(std::string_view padded) {
  std::string name(padded.size(), ' ');
  name.resize(writeDosFileName(name.data(), padded));
  return name;
}
