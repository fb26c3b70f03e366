/*
 * Finds the earliest record noted under either of two names in an area's records file. The
 * caller's OwnRecordNames carries a map from name to first index between calls, so a lookup scans
 * just the records added since the last one, then reads the hit from the file.
 */
#include "filebase/own_record_lookup.h"

#include <algorithm>
#include <array>

#include "filebase/store_file.h"
#include "records/record_reader.h"

namespace {

std::int32_t firstOf(const OwnRecordNames& names, std::string_view name) {
  auto hit = names.firstIndex.find(std::string(name));
  return hit == names.firstIndex.end() ? -1 : hit->second;
}

}  // namespace

// Only a failed open is returned as a failure. A failed count, an unknown name or a failed read of
// the hit returns success with index empty and found untouched.
Status findOwnRecord(const Context& context, OwnRecordNames& names, const AreaRecord& area,
                     std::string_view key, std::string_view listedName, FileRecord* found,
                     std::optional<std::int32_t>* index) {
  *index = std::nullopt;
  std::string path(fileRecordsPath(area).view());
  RecordFile records;
  Status status = records.open(context.host.files, path, OpenMode::kRead, FileRecord::kSize);
  if (!status.ok()) return status;
  std::int64_t count = 0;
  if (!records.count(&count).ok()) return Status::success();
  // Another path, or fewer records than were scanned (8 after 10), makes the noted indexes
  // worthless, so the scan restarts at 0.
  if (names.path != path || count < names.scannedEnd) names = OwnRecordNames{path, 0, {}};

  // Only the records added since the last lookup are new; a read that fails leaves the
  // rest for the next one.
  RecordScanEnd scanned;
  (void)readRecords(records, names.scannedEnd, decodeFileRecord,
                    [&](const FileRecord& record, std::int64_t at) {
                      // try_emplace keeps the first index when a name occurs again.
                      names.firstIndex.try_emplace(std::string(record.name.view()),
                                                   static_cast<std::int32_t>(at));
                    },
                    &scanned);
  names.scannedEnd = scanned.next;

  std::int32_t byKey = firstOf(names, key);
  std::int32_t byListed = firstOf(names, listedName);
  // -1 means not noted and must not win the minimum: -1 and 4 give 4, 7 and 4 give 4.
  std::int32_t first = byKey < 0 ? byListed : byListed < 0 ? byKey : std::min(byKey, byListed);
  if (first < 0) return Status::success();
  std::array<std::uint8_t, FileRecord::kSize> record = {};
  if (!records.read(first, record).ok()) return Status::success();
  *found = decodeFileRecord(record);
  *index = first;
  return Status::success();
}

// Scans do not go back below scannedEnd, so a name newly given to an earlier record enters here.
// The lower index stays: 12 noted, then 5, gives 5; then 20 changes nothing.
void noteRefreshedRecord(OwnRecordNames& names, std::string_view key, std::int32_t index) {
  auto [entry, added] = names.firstIndex.try_emplace(std::string(key), index);
  if (!added) entry->second = std::min(entry->second, index);
}
