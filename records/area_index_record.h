// AreaIndexRecord: one 11-byte record of the BBS's FAREAS.IDX, which names each area by
// its short name and gives the index of its FAREAS.DAT record. Read only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "host/file_system.h"
#include "support/pstring.h"

struct AreaIndexRecord {
  static constexpr std::size_t kSize = 11;
  static constexpr std::size_t kNameOffset = 0;
  static constexpr std::size_t kAreaIndexOffset = 9;

  PString<8> name = {};
  std::int16_t areaIndex = -1;
};

AreaIndexRecord decodeAreaIndexRecord(std::span<const std::uint8_t> bytes);
void encodeAreaIndexRecord(const AreaIndexRecord& record, std::span<std::uint8_t> bytes);

// Reads FAREAS.IDX at path in order, many records a read, up to the first record that
// matches; *found is that record, or nothing when none does. A failed open or read comes
// back as it is.
Status findAreaIndexRecord(FileSystem& files, std::string_view path,
                           const std::function<bool(const AreaIndexRecord&)>& matches,
                           std::optional<AreaIndexRecord>* found);
