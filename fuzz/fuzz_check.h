// What every fuzz target shares: the check that stops the run on a broken invariant (a
// trap, which libFuzzer reports as a crash and saves the input for), and a cursor that
// hands out the input's bytes piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#define FUZZ_CHECK(condition)         \
  do {                                \
    if (!(condition)) __builtin_trap(); \
  } while (false)

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  bool empty() const { return at_ >= bytes_.size(); }
  std::size_t left() const { return bytes_.size() - at_; }
  // The next byte, 0 once the input is used up.
  std::uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint16_t u16() {
    std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  // Up to count bytes (fewer at the end).
  std::span<const std::uint8_t> take(std::size_t count) {
    std::size_t n = count < left() ? count : left();
    std::span<const std::uint8_t> piece = bytes_.subspan(at_, n);
    at_ += n;
    return piece;
  }
  std::span<const std::uint8_t> rest() { return take(left()); }
  // The bytes up to the next `separator` (which is passed over), or to the end.
  std::string_view until(std::uint8_t separator) {
    std::size_t start = at_;
    while (at_ < bytes_.size() && bytes_[at_] != separator) ++at_;
    std::string_view piece = text(bytes_.subspan(start, at_ - start));
    if (at_ < bytes_.size()) ++at_;
    return piece;
  }

  static std::string_view text(std::span<const std::uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};
