// PString<N> is the program's one text type: a length-prefixed string of single bytes
// with a fixed capacity N (at most 255), as the BBS's records and the DOS run time hold
// texts. Every assignment longer than the capacity keeps the first N characters; that is
// never an error. Text is the 255-character form used for results and messages.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class PString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

 public:
  PString() = default;
  PString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  PString(const char* text) { assign(std::string_view(text)); }  // NOLINT
  PString(const std::string& text) { assign(std::string_view(text)); }  // NOLINT
  template <std::size_t M>
  PString(const PString<M>& other) {  // NOLINT: cuts like a Pascal assignment
    assign(other.view());
  }

  static constexpr std::size_t capacity() { return N; }

  void assign(std::string_view text) {
    std::size_t n = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars_[i] = text[i];
    length_ = static_cast<std::uint8_t>(n);
  }
  void clear() { length_ = 0; }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == N; }
  std::string_view view() const { return std::string_view(chars_.data(), length_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // 0-based access; the caller keeps i below size().
  char operator[](std::size_t i) const { return chars_[i]; }
  char& operator[](std::size_t i) { return chars_[i]; }
  std::uint8_t byteAt(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  char front() const { return chars_[0]; }
  char back() const { return chars_[length_ - 1]; }

  // Appending past the capacity keeps what fits.
  PString& append(std::string_view text) {
    std::size_t at = length_;
    std::size_t n = std::min(N - at, text.size());
    for (std::size_t i = 0; i < n; ++i) chars_[at + i] = text[i];
    length_ = static_cast<std::uint8_t>(at + n);
    return *this;
  }
  PString& append(char c) { return append(std::string_view(&c, 1)); }
  PString& operator+=(std::string_view text) { return append(text); }
  PString& operator+=(char c) { return append(c); }

  // Keeps the first n characters (no change when n >= size()).
  void cut(std::size_t n) {
    if (n < length_) length_ = static_cast<std::uint8_t>(n);
  }
  // Deletes count characters from 0-based position pos (clamped to the text).
  void erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return;
    count = std::min(count, length_ - pos);
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(pos + count),
              chars_.begin() + length_, chars_.begin() + static_cast<std::ptrdiff_t>(pos));
    length_ = static_cast<std::uint8_t>(length_ - count);
  }
  PString substr(std::size_t pos, std::size_t count = 255) const {
    if (pos >= length_) return PString();
    return PString(view().substr(pos, count));
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_ = {};
};

using Text = PString<255>;

template <std::size_t N, std::size_t M>
bool operator==(const PString<N>& a, const PString<M>& b) {
  return a.view() == b.view();
}
template <std::size_t N>
bool operator==(const PString<N>& a, std::string_view b) {
  return a.view() == b;
}
template <std::size_t N>
bool operator==(const PString<N>& a, const char* b) {
  return a.view() == std::string_view(b);
}

// Joining gives a Text, cut to 255 characters.
template <std::size_t N, std::size_t M>
Text operator+(const PString<N>& a, const PString<M>& b) {
  Text t(a.view());
  t.append(b.view());
  return t;
}
template <std::size_t N>
Text operator+(const PString<N>& a, std::string_view b) {
  Text t(a.view());
  t.append(b);
  return t;
}
template <std::size_t N>
Text operator+(std::string_view a, const PString<N>& b) {
  Text t(a);
  t.append(b.view());
  return t;
}
template <std::size_t N>
Text operator+(const PString<N>& a, char c) {
  Text t(a.view());
  t.append(c);
  return t;
}
