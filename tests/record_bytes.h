// Store files as byte strings, for tests that lay out or read back the BBS's record
// files: records encoded one after another, and the whole records of a file decoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/file_index_record.h"
#include "records/file_record.h"

template <std::size_t Size, typename Record, typename Encode>
std::string encodedRecord(const Record& record, Encode encode) {
  std::array<std::uint8_t, Size> bytes = {};
  encode(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::string fileRecordBytes(const FileRecord& record) {
  return encodedRecord<FileRecord::kSize>(record, encodeFileRecord);
}

// FILES.IDX records, each a name and an area index (the header's area index is its
// sortedCount).
inline std::string indexFileBytes(
    const std::vector<std::pair<std::string, std::int16_t>>& entries) {
  std::string out;
  for (const auto& [name, area] : entries) {
    FileIndexRecord record;
    record.name = name;
    record.areaIndex = area;
    out += encodedRecord<FileIndexRecord::kSize>(record, encodeFileIndexRecord);
  }
  return out;
}

// The whole records of the bytes; a partial trailing record is left out.
template <typename Record, typename Decode>
std::vector<Record> decodedRecords(const std::string& bytes, std::size_t size, Decode decode) {
  std::vector<Record> records;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    records.push_back(decode(std::span<const std::uint8_t>(first, size)));
  }
  return records;
}
