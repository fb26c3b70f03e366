/*
 * Fills the archiver table from its file and searches it in file order, so an earlier active
 * record hides later ones of the same extension.
 */
#include "desc/archiver_table.h"

#include "records/record_reader.h"

Status loadArchiverTable(FileSystem& files, std::string_view path, ArchiverTable& table) {
  table = ArchiverTable{};
  RecordFile file;
  Status status = file.open(files, path, OpenMode::kRead, ArchiverRecord::kSize);
  if (!status.ok()) return status;
  status = readRecords(file, 0, decodeArchiverRecord,
                       [&](const ArchiverRecord& record, std::int64_t) {
                         table.records.push_back(record);
                       });
  if (!status.ok()) return status;
  // Set last: after a failed open or read the table may hold some records but does not count as
  // loaded.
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
