// ExtDescRecord: one 257-byte record of an area's .FBE file: five more description lines
// of an entry and the index of the entry's next such record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "support/pstring.h"

struct ExtDescRecord {
  static constexpr std::size_t kSize = 257;
  static constexpr std::size_t kLines = 5;

  PString<12> name = {};
  std::array<PString<45>, kLines> lines = {};
  std::int32_t next = -1;
  std::array<std::uint8_t, 10> reservedTail = {};
};

// The description lines of a record and its link to the next, read at the same offsets as
// the whole record: what a reader of the chains needs.
struct ExtDescLines {
  std::array<PString<45>, ExtDescRecord::kLines> lines = {};
  std::int32_t next = -1;
};

ExtDescRecord decodeExtDescRecord(std::span<const std::uint8_t> bytes);
ExtDescLines decodeExtDescLines(std::span<const std::uint8_t> bytes);
// The same lines appended to *lines, each read straight into its place; the result is
// the record's link to the next.
std::int32_t appendExtDescLines(std::span<const std::uint8_t> bytes,
                                std::vector<PString<45>>* lines);
void encodeExtDescRecord(const ExtDescRecord& record, std::span<std::uint8_t> bytes);
