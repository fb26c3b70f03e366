// HostConfig: the one 7076-byte record of the BBS's CONFIG.QV, kept whole, with the few
// fields the program uses decoded from their offsets. Never written back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/pstring.h"

struct HostConfig {
  static constexpr std::size_t kRecordSize = 7076;
  static constexpr std::size_t kDataDirOffset = 2;
  static constexpr std::size_t kLogDirOffset = 322;
  static constexpr std::size_t kSwapLocationOffset = 1572;
  static constexpr std::size_t kPointModeOffset = 6765;
  static constexpr std::size_t kKbPerPointBlockOffset = 6770;
  static constexpr std::size_t kPointsPerBlockOffset = 6774;

  std::array<std::uint8_t, kRecordSize> raw = {};
  Text dataDir = {};
  Text logDir = {};
  std::uint8_t swapLocation = 0;
  std::uint8_t pointMode = 0;
  std::uint16_t kbPerPointBlock = 0;
  std::uint16_t pointsPerBlock = 0;
};

// Decodes the fields from a whole record (bytes beyond the span read as zeros).
HostConfig decodeHostConfig(std::span<const std::uint8_t> record);
// The record bytes of a config with these fields (the other bytes zero), for fixtures.
std::array<std::uint8_t, HostConfig::kRecordSize> encodeHostConfig(const HostConfig& config);
