// Looking at a text eight bytes at a time: a word of eight bytes read from the text (in
// the machine's byte order; every test here is the same for each byte) and tests that
// say whether any of its bytes is of a kind. Each test is exact: it finds such a byte
// when there is one and only then. A run of plain ASCII passes in a few operations a word
// instead of a look-up a byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;
inline constexpr std::size_t kWordBytes = 8;

inline std::uint64_t load(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline constexpr std::uint64_t kLetters = kOnes * static_cast<std::uint8_t>('a');

// The last n bytes (1 to 7) of a text of at least a word that ends at end, first in the
// word as they come in the text, the word filled up with a letter (which every test
// passes): one load of the text's last word, none of its bytes read twice from memory
// just written.
inline std::uint64_t loadLast(const char* end, std::size_t n) {
  const std::uint64_t word = load(end - kWordBytes);
  const unsigned dropped = static_cast<unsigned>(8 * (kWordBytes - n));
  const unsigned kept = static_cast<unsigned>(8 * n);
  if constexpr (std::endian::native == std::endian::little) {
    return (word >> dropped) | (kLetters << kept);
  } else {
    return (word << dropped) | (kLetters >> kept);
  }
}

// The number of bytes before the first one a test flagged (flags not 0), in the text's
// order. A byte of the kind is always flagged; a carry or borrow from one can flag a
// byte after it in the arithmetic too, but never one before it, so the bytes before the
// first flag are never of the kind.
inline std::size_t bytesBeforeFlag(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
  }
}

// Non-zero when a byte of the word is 0.
constexpr std::uint64_t anyZero(std::uint64_t word) { return (word - kOnes) & ~word & kHighBits; }
// Non-zero when a byte of the word is `byte`.
constexpr std::uint64_t anyEqual(std::uint64_t word, std::uint8_t byte) {
  return anyZero(word ^ (kOnes * byte));
}
// Non-zero when a byte of the word is below `bound` (at most 128).
constexpr std::uint64_t anyBelow(std::uint64_t word, std::uint8_t bound) {
  return (word - kOnes * bound) & ~word & kHighBits;
}
// Non-zero when a byte of the word is above `bound` (at most 127).
constexpr std::uint64_t anyAbove(std::uint64_t word, std::uint8_t bound) {
  return ((word + kOnes * static_cast<std::uint8_t>(127 - bound)) | word) & kHighBits;
}
// Non-zero when a byte of the word is not printable ASCII (0x20 to 0x7E).
constexpr std::uint64_t anyUnprintable(std::uint64_t word) {
  return anyBelow(word, 0x20) | anyAbove(word, 0x7E);
}

// Writes the text at out, the result being the end: the bytes of each word before the first
// one flagsOf flags go as they are, in one store of the whole word (out has room for a
// word beyond what is written), that byte through `through(to, from, end)`, which writes
// the bytes from..end its own way and gives the new end; the last bytes too, as the
// text's last word, and a text shorter than a word through `through` whole.
template <class FlagsOf, class Through>
char* copyByWords(char* out, std::string_view text, FlagsOf flagsOf, Through through) {
  const char* at = text.data();
  const char* end = at + text.size();
  while (end - at >= static_cast<std::ptrdiff_t>(kWordBytes)) {
    const std::uint64_t word = load(at);
    const std::uint64_t flags = flagsOf(word);
    std::memcpy(out, &word, sizeof word);
    if (flags == 0) {
      out += kWordBytes;
      at += kWordBytes;
      continue;
    }
    const std::size_t kept = bytesBeforeFlag(flags);
    out = through(out + kept, at + kept, at + kept + 1);
    at += kept + 1;
  }
  const std::size_t left = static_cast<std::size_t>(end - at);
  if (left == 0) return out;
  if (text.size() < kWordBytes) return through(out, at, end);
  const std::uint64_t tail = loadLast(end, left);
  const std::uint64_t flags = flagsOf(tail);
  std::memcpy(out, &tail, sizeof tail);
  if (flags == 0) return out + left;
  const std::size_t kept = bytesBeforeFlag(flags);
  return through(out + kept, at + kept, end);
}

}  // namespace text_words
