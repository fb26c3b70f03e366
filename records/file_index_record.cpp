/*
 * Converts index entries between their packed 21 bytes and FileIndexRecord, using one set of
 * offsets for both directions. Each function first narrows its span to at most one record, so a
 * longer buffer is accepted and the bytes after the record play no part.
 */
#include "records/file_index_record.h"

#include <algorithm>

#include "support/byte_cursor.h"

namespace {

constexpr std::size_t kNameOffset = 0;        // string[12]
constexpr std::size_t kAreaIndexOffset = 13;  // signed 16-bit; sortedCount in record 0
constexpr std::size_t kReservedAOffset = 15;  // unsigned 16-bit
constexpr std::size_t kReservedTailOffset = 17;
constexpr std::size_t kReservedTailBytes = 4;

// A string[12] takes a length byte and 12 characters, so the next field starts at 0 + 1 + 12 = 13;
// a changed offset that breaks this stops the build.
static_assert(kAreaIndexOffset == kNameOffset + 1 + 12);
static_assert(kReservedTailOffset + kReservedTailBytes == FileIndexRecord::kSize);
static_assert(std::tuple_size_v<decltype(FileIndexRecord::reservedTail)> == kReservedTailBytes);

}  // namespace

FileIndexRecord decodeFileIndexRecord(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes.first(std::min(bytes.size(), FileIndexRecord::kSize)));
  FileIndexRecord record;
  record.name = reader.text<12>(kNameOffset);
  record.areaIndex = reader.i16(kAreaIndexOffset);
  record.reservedA = reader.u16(kReservedAOffset);
  // The tail is carried along so that a decoded record can be encoded again without losing it.
  reader.raw(kReservedTailOffset, record.reservedTail);
  return record;
}

void encodeFileIndexRecord(const FileIndexRecord& record, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), FileIndexRecord::kSize)));
  writer.text(kNameOffset, 12, record.name.view());
  writer.i16(kAreaIndexOffset, record.areaIndex);
  writer.u16(kReservedAOffset, record.reservedA);
  writer.raw(kReservedTailOffset, record.reservedTail);
}
