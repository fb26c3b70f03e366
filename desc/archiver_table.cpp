#include "desc/archiver_table.h"

#include "records/record_file.h"

Status loadArchiverTable(FileSystem& files, std::string_view path, ArchiverTable& table) {
  table = ArchiverTable{};
  RecordFile file;
  Status status = file.open(files, path, OpenMode::kRead, ArchiverRecord::kSize);
  if (!status.ok()) return status;
  RecordScanner scanner(file, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t index = 0;
  while (scanner.next(&bytes, &index)) table.records.push_back(decodeArchiverRecord(bytes));
  if (!scanner.status().ok()) return scanner.status();
  table.loaded = true;
  return Status::success();
}

const ArchiverRecord* findArchiver(const ArchiverTable& table, std::string_view extension) {
  for (const ArchiverRecord& record : table.records) {
    if (record.active == ArchiverRecord::kActive && record.extension == extension) {
      return &record;
    }
  }
  return nullptr;
}
