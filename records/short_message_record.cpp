/*
 * Converts a short message record to and from its fixed bytes, with the same offsets and capacity
 * in both directions, so a layout change reaches both. The recipient takes 4 bytes and the note 1
 * + 160, which fills the 165 bytes exactly.
 */
#include "records/short_message_record.h"

#include "support/byte_cursor.h"

std::array<std::uint8_t, ShortMessageRecord::kSize> encodeShortMessageRecord(
    const ShortMessageRecord& record) {
  std::array<std::uint8_t, ShortMessageRecord::kSize> bytes = {};
  ByteWriter writer(bytes);
  writer.i32(ShortMessageRecord::kRecipientOffset, record.recipient);
  writer.text(ShortMessageRecord::kNoteTextOffset, ShortMessageRecord::kNoteTextCapacity,
              record.noteText.view());
  return bytes;
}


ShortMessageRecord decodeShortMessageRecord(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  ShortMessageRecord record;
  record.recipient = reader.i32(ShortMessageRecord::kRecipientOffset);
  record.noteText = reader.text<ShortMessageRecord::kNoteTextCapacity>(
      ShortMessageRecord::kNoteTextOffset);
  return record;
}
