/*
 * Copies a store file's whole records into memory in one pass, so that they outlast the open file.
 */
#include "view/store_reading.h"

#include "support/record_file.h"

StoreContents readStore(FileSystem& files, std::string_view path, std::size_t recordSize) {
  StoreContents contents;
  RecordFile file;
  contents.status = file.open(files, path, OpenMode::kRead, recordSize);
  if (!contents.status.ok()) return contents;
  contents.present = true;
  FileFacts facts;
  contents.status = file.facts(&facts);
  if (!contents.status.ok()) return contents;
  contents.sizeBytes = facts.sizeBytes;
  contents.leftoverBytes = static_cast<std::size_t>(facts.sizeBytes % recordSize);
  RecordScanner scanner(file, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  while (scanner.next(&bytes, &at)) contents.records.emplace_back(bytes.begin(), bytes.end());
  // The scan stops at the end and on a failed read alike; the status tells which, and records read
  // before a failure stay.
  contents.status = scanner.status();
  return contents;
}
