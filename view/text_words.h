// Looking at a text eight bytes at a time: a word of eight bytes read from the text (in
// whatever byte order, since every test here is the same for each byte) and tests that
// say whether any of its bytes is of a kind. Each test is exact: it finds such a byte
// when there is one and only then. A run of plain ASCII passes in a few operations a word
// instead of a look-up a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text_words {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;
inline constexpr std::size_t kWordBytes = 8;

inline std::uint64_t load(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The last bytes of a text, fewer than a word, in a word filled up with a letter (which
// every test passes).
inline std::uint64_t loadTail(const char* at, std::size_t n) {
  std::uint64_t word = kOnes * static_cast<std::uint8_t>('a');
  if (n > 0) std::memcpy(&word, at, n < sizeof word ? n : sizeof word);
  return word;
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

}  // namespace text_words
