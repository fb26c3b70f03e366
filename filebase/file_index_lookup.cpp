#include "filebase/file_index_lookup.h"

#include <algorithm>
#include <array>

#include "filebase/store_file.h"
#include "support/run_end.h"

namespace {

std::uint64_t hashName(std::string_view name) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::int64_t tailStart(const FileIndexTable& table) { return std::max<std::int64_t>(table.sortedCount, 0); }

// The slot that holds the name, or the empty slot where it would go.
std::size_t slotFor(const FileIndexTable& table, std::string_view name) {
  std::size_t mask = table.tailSlots.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hashName(name)) & mask;
  while (table.tailSlots[slot] != 0 &&
         table.records[table.tailSlots[slot] - 1].nameView() != name) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Slots are kept at most 70% full.
bool tooFull(std::size_t names, std::size_t slots) { return names * 10 > slots * 7; }

void rehashTail(FileIndexTable& table, std::size_t wanted) {
  std::size_t capacity = 16;
  while (tooFull(wanted, capacity)) capacity *= 2;
  table.tailSlots.assign(capacity, 0);
  table.tailNames = 0;
  for (std::size_t i = static_cast<std::size_t>(tailStart(table)); i < table.records.size(); ++i) {
    std::size_t slot = slotFor(table, table.records[i].nameView());
    if (table.tailSlots[slot] == 0) {
      table.tailSlots[slot] = static_cast<std::uint32_t>(i + 1);
      ++table.tailNames;
    }
  }
}

// Takes a record just added at the end into the tail's hash; the first of a name stays.
void hashNewRecord(FileIndexTable& table) {
  std::size_t index = table.records.size() - 1;
  if (static_cast<std::int64_t>(index) < tailStart(table)) return;
  if (tooFull(table.tailNames + 1, table.tailSlots.size())) {
    rehashTail(table, (table.tailNames + 1) * 2);
    return;
  }
  std::size_t slot = slotFor(table, table.records[index].nameView());
  if (table.tailSlots[slot] == 0) {
    table.tailSlots[slot] = static_cast<std::uint32_t>(index + 1);
    ++table.tailNames;
  }
}

FileIndexEntry entryOf(const FileIndexRecord& record) {
  FileIndexEntry entry;
  entry.length = static_cast<std::uint8_t>(record.name.size());
  std::copy_n(record.name.view().data(), entry.length, entry.name.begin());
  entry.area = record.areaIndex;
  return entry;
}

// Reads the whole file into the table. Its facts are taken before the first byte, so a
// change made while it is read shows at the next lookup.
void loadTable(const Context& context, FileIndexTable& table) {
  RecordFile file;
  Status status = file.open(context.host.files, fileIndexPath(context.config), OpenMode::kRead,
                            FileIndexRecord::kSize);
  if (!status.ok()) failRunTime(context.host, status);
  FileFacts facts;
  status = file.facts(&facts);
  if (!status.ok()) failRunTime(context.host, status);

  // Room for the run's own appends too, so that they rarely move the whole table.
  std::size_t count = static_cast<std::size_t>(facts.sizeBytes / FileIndexRecord::kSize);
  table.records.clear();
  table.records.reserve(count + std::max<std::size_t>(count / 4, 4096));
  RecordScanner scanner(file, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  // A record that cannot be read is one the search never meets.
  while (scanner.next(&bytes, &at)) table.records.push_back(entryOf(decodeFileIndexRecord(bytes)));
  table.sortedCount = table.records.empty() ? 0 : table.records.front().area;
  rehashTail(table, table.records.size() - std::min<std::size_t>(table.records.size(),
                                                                 static_cast<std::size_t>(tailStart(table))));
  table.seen = facts;
  table.trusted = facts.settled;
  table.loaded = true;
}

}  // namespace

void refreshFileIndex(const Context& context, FileIndexTable& table) {
  FileFacts now;
  Status status = context.host.files.facts(fileIndexPath(context.config), &now);
  if (status.ok() && table.loaded && table.ownTimePending && now.sizeBytes == table.seen.sizeBytes &&
      now.inode == table.seen.inode && now.device == table.seen.device) {
    table.seen = now;  // the time of the run's own append
    table.ownTimePending = false;
  }
  if (status.ok() && table.loaded && table.trusted && sameVersion(now, table.seen)) return;
  table.ownTimePending = false;
  ensureFileIndex(context);
  loadTable(context, table);
}

namespace {

// Binary search over records 1 to sortedCount - 1, as a search of the file would go.
bool searchSortedPart(const FileIndexTable& table, std::string_view key, std::int32_t* found) {
  std::int64_t lo = 1;
  std::int64_t hi = table.sortedCount - 1;
  const auto records = static_cast<std::int64_t>(table.records.size());
  while (lo <= hi) {
    std::int64_t mid = lo + (hi - lo) / 2;
    if (mid >= records) {
      hi = mid - 1;  // a record beyond the end matches nothing: as if the key were smaller
      continue;
    }
    const FileIndexEntry& entry = table.records[static_cast<std::size_t>(mid)];
    int order = key.compare(entry.nameView());
    if (order > 0) {
      lo = mid + 1;
    } else if (order < 0) {
      hi = mid - 1;
    } else {
      *found = entry.area;
      return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t lookUpFileIndex(const Context& context, FileIndexTable& table, std::string_view key) {
  refreshFileIndex(context, table);
  if (table.records.empty()) return -1;
  std::int32_t found = -1;
  if (searchSortedPart(table, key, &found)) return found;
  std::uint32_t hit = table.tailSlots[slotFor(table, key)];
  return hit == 0 ? -1 : table.records[hit - 1].area;
}

void appendToFileIndex(const Context& context, FileIndexTable& table,
                       const FileIndexRecord& record) {
  if (!table.loaded) refreshFileIndex(context, table);
  const Host& host = context.host;
  // The handle is opened again when the file was replaced under the run.
  if (!table.writer.isOpen() || table.writerFacts.inode != table.seen.inode ||
      table.writerFacts.device != table.seen.device) {
    Status status = table.writer.open(host.files, fileIndexPath(context.config),
                                      OpenMode::kReadWrite, FileIndexRecord::kSize);
    if (!status.ok()) failRunTime(host, status);
    status = table.writer.facts(&table.writerFacts);
    if (!status.ok()) failRunTime(host, status);
  }
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(record, bytes);
  // The last lookup measured the file: its record count needs no further call.
  std::int64_t index = static_cast<std::int64_t>(table.seen.sizeBytes / FileIndexRecord::kSize);
  Status status = table.writer.write(index, index, bytes);
  if (!status.ok()) failRunTime(host, status);

  if (!table.trusted || index != static_cast<std::int64_t>(table.records.size())) {
    // The table may miss a change of the tick it was read in: read it whole once more,
    // now that the run's own record is in the file.
    loadTable(context, table);
  } else {
    table.records.push_back(entryOf(record));
    hashNewRecord(table);
    table.seen.sizeBytes = static_cast<std::uint64_t>(index + 1) * FileIndexRecord::kSize;
    table.ownTimePending = true;
  }
  table.trusted = true;
}
