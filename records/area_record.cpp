#include "records/area_record.h"

#include <algorithm>

#include "support/byte_cursor.h"

namespace {

// Byte offsets of the fields the program uses. Only areaName has a stated capacity; each
// other text is bounded by the next used field (or the record's end): its length byte
// is clamped so that its characters end one byte before that offset. The bytes between
// the fields are not interpreted.
constexpr std::size_t kAreaNameOffset = 0;  // string[40]
constexpr std::size_t kAreaNameCapacity = 40;
constexpr std::size_t kBaseNameOffset = 41;
constexpr std::size_t kFileDirOffset = 59;
constexpr std::size_t kAreaFlagsOffset = 105;  // byte
constexpr std::size_t kCdLabelOffset = 312;
constexpr std::size_t kBaseDirOffset = 328;

static_assert(kBaseNameOffset == kAreaNameOffset + 1 + kAreaNameCapacity);
static_assert(kBaseDirOffset < AreaRecord::kSize);

// Characters a text field may hold: up to the byte before `end`.
constexpr std::size_t capacityUpTo(std::size_t offset, std::size_t end) { return end - offset - 1; }

constexpr std::size_t kBaseNameCapacity = capacityUpTo(kBaseNameOffset, kFileDirOffset);
constexpr std::size_t kFileDirCapacity = capacityUpTo(kFileDirOffset, kAreaFlagsOffset);
constexpr std::size_t kCdLabelCapacity = capacityUpTo(kCdLabelOffset, kBaseDirOffset);
constexpr std::size_t kBaseDirCapacity = capacityUpTo(kBaseDirOffset, AreaRecord::kSize);

static_assert(kBaseNameCapacity == 17 && kFileDirCapacity == 45);
static_assert(kCdLabelCapacity == 15 && kBaseDirCapacity == 82);

Text boundedText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t capacity) {
  if (offset >= record.size()) return Text();
  std::span<const std::uint8_t> field = record.subspan(offset);
  return ByteReader(field.first(std::min(field.size(), capacity + 1))).text<255>(0);
}

}  // namespace

AreaRecord decodeAreaRecord(std::span<const std::uint8_t> bytes) {
  std::span<const std::uint8_t> record = bytes.first(std::min(bytes.size(), AreaRecord::kSize));
  ByteReader reader(record);
  AreaRecord area;
  area.areaName = reader.text<kAreaNameCapacity>(kAreaNameOffset);
  area.baseName = boundedText(record, kBaseNameOffset, kBaseNameCapacity);
  area.fileDir = boundedText(record, kFileDirOffset, kFileDirCapacity);
  area.areaFlags = reader.u8(kAreaFlagsOffset);
  area.cdLabel = boundedText(record, kCdLabelOffset, kCdLabelCapacity);
  area.baseDir = boundedText(record, kBaseDirOffset, kBaseDirCapacity);
  return area;
}

// Writes the used fields, each text cut to its bound and its unused characters zeroed;
// the bytes between areaFlags and cdLabel keep what the span held.
void encodeAreaRecord(const AreaRecord& area, std::span<std::uint8_t> bytes) {
  ByteWriter writer(bytes.first(std::min(bytes.size(), AreaRecord::kSize)));
  writer.text(kAreaNameOffset, kAreaNameCapacity, area.areaName.view());
  writer.text(kBaseNameOffset, kBaseNameCapacity, area.baseName.view());
  writer.text(kFileDirOffset, kFileDirCapacity, area.fileDir.view());
  writer.u8(kAreaFlagsOffset, area.areaFlags);
  writer.text(kCdLabelOffset, kCdLabelCapacity, area.cdLabel.view());
  writer.text(kBaseDirOffset, kBaseDirCapacity, area.baseDir.view());
}
