#include "filebase/file_index_lookup.h"

#include <algorithm>
#include <array>

#include "filebase/file_index_record.h"
#include "filebase/store_file.h"
#include "support/record_file.h"
#include "support/run_end.h"

namespace {

using IndexBytes = std::array<std::uint8_t, FileIndexRecord::kSize>;

bool readIndexRecord(RecordFile& index, std::int64_t at, FileIndexRecord* record) {
  IndexBytes bytes = {};
  if (!index.read(at, bytes).ok()) return false;
  *record = decodeFileIndexRecord(bytes);
  return true;
}

// Names compare byte by byte as unsigned values, a prefix before the longer name; the
// standard character traits of char compare exactly so.
bool binarySearch(RecordFile& index, std::int64_t sortedCount, std::string_view key,
                  std::int32_t* found) {
  std::int64_t lo = 1;
  std::int64_t hi = sortedCount - 1;
  while (lo <= hi) {
    std::int64_t mid = lo + (hi - lo) / 2;
    FileIndexRecord record;
    if (!readIndexRecord(index, mid, &record)) {
      hi = mid - 1;  // a record beyond the end matches nothing: as if the key were smaller
      continue;
    }
    int order = key.compare(record.name.view());
    if (order > 0) {
      lo = mid + 1;
    } else if (order < 0) {
      hi = mid - 1;
    } else {
      *found = record.areaIndex;
      return true;
    }
  }
  return false;
}

// Reads the tail records added since the last lookup into the tail's map.
void readNewTailRecords(RecordFile& index, FileIndexTail& tail) {
  RecordScanner scanner(index, tail.scannedEnd);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  while (scanner.next(&bytes, &at)) {
    FileIndexRecord record = decodeFileIndexRecord(bytes);
    tail.firstArea.try_emplace(std::string(record.name.view()), record.areaIndex);
    tail.scannedEnd = at + 1;
  }
}

}  // namespace

std::int32_t lookUpFileIndex(const Context& context, FileIndexTail& tail, std::string_view key) {
  ensureFileIndex(context);
  RecordFile index;
  Status status = index.open(context.host.files, fileIndexPath(context.config), OpenMode::kRead,
                             FileIndexRecord::kSize);
  if (!status.ok()) failRunTime(context.host, status);
  std::int64_t records = 0;
  if (!index.count(&records).ok() || records == 0) return -1;

  FileIndexRecord header;
  if (!readIndexRecord(index, 0, &header)) return -1;
  std::int64_t sortedCount = header.areaIndex;

  std::int32_t found = -1;
  if (binarySearch(index, sortedCount, key, &found)) return found;

  if (tail.sortedCount != sortedCount || records < tail.scannedEnd) {
    tail = FileIndexTail{};
    tail.sortedCount = sortedCount;
    tail.scannedEnd = std::max<std::int64_t>(sortedCount, 0);
  }
  readNewTailRecords(index, tail);
  auto hit = tail.firstArea.find(std::string(key));
  return hit == tail.firstArea.end() ? -1 : hit->second;
}
