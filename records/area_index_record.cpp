#include "records/area_index_record.h"

#include "support/byte_cursor.h"

AreaIndexRecord decodeAreaIndexRecord(std::span<const std::uint8_t> bytes) {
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
