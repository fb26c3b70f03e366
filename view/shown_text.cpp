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
  auto changed = [asStored](std::uint64_t word) {
    return asStored ? text_words::anyBelow(word, 0x20) | text_words::anyEqual(word, 0x7F)
                    : text_words::anyUnprintable(word);
  };
  return text_words::copyByWords(out, recordText, changed, throughTable);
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
  // The form the toss stores nearly every name in, an eight-column base and a dot and
  // three characters after it: only the base's blanks go.
  if (padded.size() == 12 && padded[8] == '.' && padded[9] != ' ' && padded[10] != ' ' &&
      padded[11] != ' ') {
    std::size_t base = 0;
    while (base < 8 && padded[base] != '.') ++base;
    if (base == 8) {
      while (base > 0 && padded[base - 1] == ' ') --base;
      std::memcpy(out, padded.data(), base);
      std::memcpy(out + base, padded.data() + 8, 4);
      return base + 4;
    }
  }
  // Any other is short enough to look at byte by byte: the first dot, and the blanks
  // before it and at the end.
  std::size_t dot = 0;
  while (dot < padded.size() && padded[dot] != '.') ++dot;
  std::size_t base = dot;
  while (base > 0 && padded[base - 1] == ' ') --base;
  if (base > 0) std::memcpy(out, padded.data(), base);
  if (dot == padded.size()) return base;
  std::size_t end = padded.size();
  while (end > dot + 1 && padded[end - 1] == ' ') --end;
  if (end == dot + 1) return base;
  const std::size_t extension = end - dot - 1;
  out[base] = '.';
  std::memcpy(out + base + 1, padded.data() + dot + 1, extension);
  return base + 1 + extension;
}

std::string dosFileName(std::string_view padded) {
  std::string name(padded.size(), ' ');
  name.resize(writeDosFileName(name.data(), padded));
  return name;
}
