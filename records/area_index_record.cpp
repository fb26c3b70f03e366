/*
 * Converts index records between bytes and fields, and searches an index file for one. The search
 * hands decodeAreaIndexRecord to readRecords, which passes each decoded record to a callback that
 * decides whether to go on.
 */
#include "records/area_index_record.h"

#include "records/record_reader.h"

#include "support/byte_cursor.h"

AreaIndexRecord decodeAreaIndexRecord(std::span<const std::uint8_t> bytes) {
  // Taking more bytes than a span holds is undefined, so a shorter buffer is passed on whole.
  ByteReader reader(bytes.first(std::min(bytes.size(), AreaIndexRecord::kSize)));
  AreaIndexRecord record;
  record.name = reader.text<8>(AreaIndexRecord::kNameOffset);
  record.areaIndex = reader.i16(AreaIndexRecord::kAreaIndexOffset);
  return record;
}

void encodeAreaIndexRecord(const AreaIndexRecord& record, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), AreaIndexRecord::kSize)));
  writer.text(AreaIndexRecord::kNameOffset, 8, record.name.view());
  writer.i16(AreaIndexRecord::kAreaIndexOffset, record.areaIndex);
}

Status findAreaIndexRecord(FileSystem& files, std::string_view path,
                           const std::function<bool(const AreaIndexRecord&)>& matches,
                           std::optional<AreaIndexRecord>* found) {
  // Cleared before the open, so a failure leaves no earlier result behind.
  found->reset();
  RecordFile index;
  Status status = index.open(files, path, OpenMode::kRead, AreaIndexRecord::kSize);
  if (!status.ok()) return status;
  return readRecords(index, 0, decodeAreaIndexRecord,
                     [&](const AreaIndexRecord& record, std::int64_t) {
                       // True asks for the next record; false stops at the first match, so later
                       // duplicates are not looked at.
                       if (!matches(record)) return true;
                       *found = record;
                       return false;
                     });
}
