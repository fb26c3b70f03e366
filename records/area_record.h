// AreaRecord: one 411-byte record of the BBS's FAREAS.DAT, one file area. Only the fields
// the program uses are decoded; the record is never written by the program (the encoder
// serves the sample installations and tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

struct AreaRecord {
  static constexpr std::size_t kSize = 411;
  static constexpr std::uint8_t kCdRomFlag = 8;

  PString<40> areaName = {};
  Text baseName = {};
  Text fileDir = {};
  std::uint8_t areaFlags = 0;
  Text cdLabel = {};
  Text baseDir = {};

  bool isCdRom() const { return (areaFlags & kCdRomFlag) != 0; }
};

AreaRecord decodeAreaRecord(std::span<const std::uint8_t> bytes);
void encodeAreaRecord(const AreaRecord& record, std::span<std::uint8_t> bytes);
