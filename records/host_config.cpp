/*
 * Moves the few decoded settings in and out of the whole configuration record. Decoding copies the
 * bytes into raw and reads the fields from that copy; encoding starts from raw and lays the fields
 * over it, so the bytes outside them come from raw.
 */
#include "records/host_config.h"

#include <algorithm>

#include "support/byte_cursor.h"

HostConfig decodeHostConfig(std::span<const std::uint8_t> record) {
  HostConfig config;
  // raw starts zeroed and takes only the bytes present, so a record cut at 6770 bytes gives a
  // kbPerPointBlock of 0.
  std::copy_n(record.begin(), std::min(record.size(), config.raw.size()), config.raw.begin());
  ByteReader reader(config.raw);
  config.dataDir = reader.text<255>(HostConfig::kDataDirOffset);
  config.logDir = reader.text<255>(HostConfig::kLogDirOffset);
  config.swapLocation = reader.u8(HostConfig::kSwapLocationOffset);
  config.pointMode = reader.u8(HostConfig::kPointModeOffset);
  config.kbPerPointBlock = reader.u16(HostConfig::kKbPerPointBlockOffset);
  config.pointsPerBlock = reader.u16(HostConfig::kPointsPerBlockOffset);
  return config;
}

std::array<std::uint8_t, HostConfig::kRecordSize> encodeHostConfig(const HostConfig& config) {
  std::array<std::uint8_t, HostConfig::kRecordSize> record = config.raw;
  ByteWriter writer(record);
  // The fields win over raw: a change made only to raw at one of these offsets does not reach the
  // result.
  writer.text(HostConfig::kDataDirOffset, 255, config.dataDir.view());
  writer.text(HostConfig::kLogDirOffset, 255, config.logDir.view());
  writer.u8(HostConfig::kSwapLocationOffset, config.swapLocation);
  writer.u8(HostConfig::kPointModeOffset, config.pointMode);
  writer.u16(HostConfig::kKbPerPointBlockOffset, config.kbPerPointBlock);
  writer.u16(HostConfig::kPointsPerBlockOffset, config.pointsPerBlock);
  return record;
}
