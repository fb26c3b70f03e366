// Field-by-field access to a record's bytes at fixed offsets, little-endian, bounded by
// the record: a read past the end gives zeros, a length byte is clamped to both its
// field's capacity and the bytes the record has left, and a write past the end is dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "support/pstring.h"

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8(std::size_t offset) const {
    return offset < bytes_.size() ? bytes_[offset] : 0;
  }
  // A field that lies wholly inside the record is read after one bounds check; one
  // that runs past the end reads zeros for its missing bytes.
  std::uint16_t u16(std::size_t offset) const {
    if (offset < bytes_.size() && bytes_.size() - offset >= 2) {
      return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    return static_cast<std::uint16_t>(u8(offset) | (u8(offset + 1) << 8));
  }
  std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::uint32_t u32(std::size_t offset) const {
    if (offset < bytes_.size() && bytes_.size() - offset >= 4) {
      return static_cast<std::uint32_t>(bytes_[offset]) |
             (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
             (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
             (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    }
    return static_cast<std::uint32_t>(u16(offset)) |
           (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
  }
  std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

  // A length byte at offset followed by up to N characters.
  template <std::size_t N>
  PString<N> text(std::size_t offset) const {
    return PString<N>(textView(offset, N));
  }
  // The same, put straight into *out, with no text in between.
  template <std::size_t N>
  void textInto(std::size_t offset, PString<N>* out) const {
    out->assign(textView(offset, N));
  }

  // The characters of the text field at offset of capacity n, its length byte clamped.
  std::string_view textView(std::size_t offset, std::size_t n) const {
    if (offset >= bytes_.size()) return {};
    std::size_t length = bytes_[offset];
    length = std::min(length, n);
    length = std::min(length, bytes_.size() - offset - 1);
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset + 1), length);
  }

  // A field of raw bytes the program keeps as they are (reserved space): out.size() bytes.
  void raw(std::size_t offset, std::span<std::uint8_t> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = u8(offset + i);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  void u8(std::size_t offset, std::uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void u16(std::size_t offset, std::uint16_t value) {
    u8(offset, static_cast<std::uint8_t>(value & 0xFF));
    u8(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }
  void i16(std::size_t offset, std::int16_t value) { u16(offset, static_cast<std::uint16_t>(value)); }
  void u32(std::size_t offset, std::uint32_t value) {
    u16(offset, static_cast<std::uint16_t>(value & 0xFFFF));
    u16(offset + 2, static_cast<std::uint16_t>(value >> 16));
  }
  void i32(std::size_t offset, std::int32_t value) { u32(offset, static_cast<std::uint32_t>(value)); }

  // A string[capacity] field: the length byte, the characters, zeros after them.
  void text(std::size_t offset, std::size_t capacity, std::string_view value) {
    std::size_t length = std::min(value.size(), capacity);
    if (offset < bytes_.size() && bytes_.size() - offset > capacity) {
      // The whole field lies inside the record: written in two moves.
      std::uint8_t* field = bytes_.data() + offset;
      field[0] = static_cast<std::uint8_t>(length);
      if (length > 0) std::memcpy(field + 1, value.data(), length);
      std::memset(field + 1 + length, 0, capacity - length);
      return;
    }
    u8(offset, static_cast<std::uint8_t>(length));
    for (std::size_t i = 0; i < capacity; ++i) {
      u8(offset + 1 + i, i < length ? static_cast<std::uint8_t>(value[i]) : 0);
    }
  }

  void raw(std::size_t offset, std::span<const std::uint8_t> value) {
    if (offset <= bytes_.size() && bytes_.size() - offset >= value.size()) {
      if (!value.empty()) std::memcpy(bytes_.data() + offset, value.data(), value.size());
      return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) u8(offset + i, value[i]);
  }

 private:
  std::span<std::uint8_t> bytes_;
};
