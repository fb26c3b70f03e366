// SHORTMSG.DAT, the BBS's queue of short notes to users, one fixed record a note.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

// One 165-byte record of SHORTMSG.DAT: the user number the note is for and its text.
struct ShortMessageRecord {
  static constexpr std::size_t kSize = 165;
  static constexpr std::size_t kRecipientOffset = 0;
  static constexpr std::size_t kNoteTextOffset = 4;
  static constexpr std::size_t kNoteTextCapacity = 160;

  std::int32_t recipient = 0;
  PString<160> noteText = {};
};

// The record's bytes; the bytes after the note's last character are zeros.
std::array<std::uint8_t, ShortMessageRecord::kSize> encodeShortMessageRecord(
    const ShortMessageRecord& record);
// The record held in the bytes (bytes beyond the span read as zeros; the length byte is
// clamped to its field).
ShortMessageRecord decodeShortMessageRecord(std::span<const std::uint8_t> bytes);
