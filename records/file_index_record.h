// FileIndexRecord: one 21-byte record of the system-wide FILES.IDX. Record 0 is the
// header, whose areaIndex field holds sortedCount: records 1 to sortedCount - 1 are in
// ascending byte order of name, the records after them in no order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

struct FileIndexRecord {
  static constexpr std::size_t kSize = 21;

  PString<12> name = {};
  std::int16_t areaIndex = 0;  // sortedCount in record 0
  std::uint16_t reservedA = 0;
  std::array<std::uint8_t, 4> reservedTail = {};
};

FileIndexRecord decodeFileIndexRecord(std::span<const std::uint8_t> bytes);
void encodeFileIndexRecord(const FileIndexRecord& record, std::span<std::uint8_t> bytes);
