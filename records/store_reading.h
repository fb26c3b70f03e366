// Reading a whole store file for the viewer: every whole record decoded in order, and what
// is left over when the size is no whole number of records. Nothing is ever written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "records/record_file.h"

template <typename Record>
struct StoredRecords {
  bool present = false;        // the file could be opened for reading
  Status status = {};          // why it could not, or a failed read
  std::vector<Record> records = {};
  std::uint64_t sizeBytes = 0;
  std::size_t leftoverBytes = 0;  // bytes after the last whole record
};

// Reads the file in blocks, decoding each whole record with decode.
template <typename Record, typename Decode>
StoredRecords<Record> readRecords(FileSystem& files, std::string_view path,
                                  std::size_t recordSize, Decode decode) {
  StoredRecords<Record> stored;
  RecordFile file;
  stored.status = file.open(files, path, OpenMode::kRead, recordSize);
  if (!stored.status.ok()) return stored;
  stored.present = true;
  FileFacts facts;
  stored.status = file.facts(&facts);
  if (!stored.status.ok()) return stored;
  stored.sizeBytes = facts.sizeBytes;
  stored.leftoverBytes = static_cast<std::size_t>(facts.sizeBytes % recordSize);
  stored.records.reserve(static_cast<std::size_t>(facts.sizeBytes / recordSize));
  RecordScanner scanner(file, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  while (scanner.next(&bytes, &at)) stored.records.push_back(decode(bytes));
  stored.status = scanner.status();
  return stored;
}
