// The last-run note: one ShortMessageRecord appended to the BBS's SHORTMSG.DAT at the end
// of every import run, saying when the program last ran. The file is never created here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/context.h"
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

// "MELDITOR.EXE last executed on MM/DD/YYYY @ HH:MM:SS" and two blanks.
PString<160> lastRunNoteText(const Context& context);

// Appends the note for recipient after the file's last whole record. Nothing with -H or
// when SHORTMSG.DAT is not there; a failed open or size ends the run with the I/O error;
// a failed write is passed over (the file is cut back to its last whole record).
void writeLastRunNote(const Context& context, std::int32_t recipient);
