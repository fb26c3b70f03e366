#include "filebase/file_index_lookup.h"

#include <algorithm>
#include <array>

#include "filebase/store_file.h"
#include "records/record_reader.h"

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

std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }

// The slot that holds the name, or the empty slot where it would go.
std::size_t slotFor(const FileIndexTable& table, std::string_view name, std::uint64_t hash) {
  std::size_t mask = table.tailSlots.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  std::uint8_t tag = tagOf(hash);
  while (table.tailSlots[slot] != 0 &&
         (table.tailTags[slot] != tag ||
          table.records[table.tailSlots[slot] - 1].nameView() != name)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// Puts record index into the tail's hash unless a record of its name is there already.
void hashRecord(FileIndexTable& table, std::size_t index) {
  std::string_view name = table.records[index].nameView();
  std::uint64_t hash = hashName(name);
  std::size_t slot = slotFor(table, name, hash);
  if (table.tailSlots[slot] != 0) return;
  table.tailSlots[slot] = static_cast<std::uint32_t>(index + 1);
  table.tailTags[slot] = tagOf(hash);
  ++table.tailNames;
}

// Slots are kept at most 70% full.
bool tooFull(std::size_t names, std::size_t slots) { return names * 10 > slots * 7; }

void rehashTail(FileIndexTable& table, std::size_t wanted) {
  std::size_t capacity = 16;
  while (tooFull(wanted, capacity)) capacity *= 2;
  // The records are what the slots are rebuilt from: the old slots go before the new
  // ones are taken, so that the two never stand in memory together.
  std::vector<std::uint32_t>().swap(table.tailSlots);
  std::vector<std::uint8_t>().swap(table.tailTags);
  table.tailSlots.assign(capacity, 0);
  table.tailTags.assign(capacity, 0);
  table.tailNames = 0;
  for (std::size_t i = static_cast<std::size_t>(tailStart(table)); i < table.records.size(); ++i) {
    hashRecord(table, i);
  }
}

// Takes a record just added at the end into the tail's hash; the first of a name stays.
void hashNewRecord(FileIndexTable& table) {
  std::size_t index = table.records.size() - 1;
  if (static_cast<std::int64_t>(index) < tailStart(table)) return;
  if (tooFull(table.tailNames + 1, table.tailSlots.size())) {
    rehashTail(table, table.tailNames + 1);  // twice the slots: the least that holds them
    return;
  }
  hashRecord(table, index);
}

FileIndexEntry entryOf(const FileIndexRecord& record) {
  FileIndexEntry entry;
  entry.length = static_cast<std::uint8_t>(record.name.size());
  std::copy_n(record.name.view().data(), entry.length, entry.name.begin());
  entry.area = record.areaIndex;
  return entry;
}

// Opens the file afresh and reads it whole into the table. Its facts are taken before the
// first byte, so a change made while it is read shows at the next lookup.
Status loadTable(const Context& context, FileIndexTable& table) {
  // The records the run holds for its next block are not in the file: they follow what
  // is read, as they will follow it on disk.
  std::vector<FileIndexEntry> held;
  for (std::size_t i = table.records.size() - table.heldRecords; i < table.records.size(); ++i) {
    held.push_back(table.records[i]);
  }
  table.file.close();
  Status status = table.file.open(context.host.files, fileIndexPath(context.config),
                                  OpenMode::kReadWrite, FileIndexRecord::kSize);
  FileFacts facts;
  if (status.ok()) status = table.file.facts(&facts);
  if (!status.ok()) return status;

  // Read into the pages the table already has; the run's own appends add pages later.
  table.records.clear();
  // A record that cannot be read is one the search never meets; the table is then read
  // again at the next lookup, so that a passing read error does not hide a name for good.
  Status read = readRecords(table.file, 0, decodeFileIndexRecord,
                    [&](const FileIndexRecord& record, std::int64_t) {
                      table.records.pushBack(entryOf(record));
                    });
  std::size_t onDisk = table.records.size();
  for (const FileIndexEntry& entry : held) table.records.pushBack(entry);
  table.records.releaseUnusedPages();
  table.sortedCount = onDisk == 0 ? 0 : table.records.front().area;
  std::size_t tailRecords =
      table.records.size() -
      std::min<std::size_t>(table.records.size(), static_cast<std::size_t>(tailStart(table)));
  rehashTail(table, tailRecords);
  table.seen = facts;
  table.readWhole = read.ok();
  table.trusted = facts.settled && table.readWhole;
  table.ownTimePending = false;
  table.loaded = true;
  return Status::success();
}

}  // namespace

Status refreshFileIndex(const Context& context, FileIndexTable& table) {
  FileFacts now;
  if (table.loaded && table.file.isOpen() && table.file.facts(&now).ok() && now.links > 0) {
    if (table.ownTimePending && now.sizeBytes == table.seen.sizeBytes) {
      table.seen = now;  // the time of the run's own append
      table.ownTimePending = false;
    }
    if (table.trusted && sameVersion(now, table.seen)) return Status::success();
  }
  // Not read yet, changed, or deleted or replaced under its name: from the path again.
  Status status = ensureFileIndex(context);
  if (!status.ok()) return status;
  return loadTable(context, table);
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

namespace {

void searchTable(const FileIndexTable& table, std::string_view key, std::int32_t* area) {
  if (table.records.empty() || searchSortedPart(table, key, area)) return;
  std::uint32_t hit = table.tailSlots[slotFor(table, key, hashName(key))];
  if (hit != 0) *area = table.records[hit - 1].area;
}

}  // namespace

Status lookUpFileIndex(const Context& context, FileIndexTable& table, std::string_view key,
                       std::int32_t* area) {
  *area = -1;
  Status status = refreshFileIndex(context, table);
  if (!status.ok()) return status;
  searchTable(table, key, area);
  return Status::success();
}

Status lookUpFileIndexInBlock(const Context& context, FileIndexTable& table,
                              std::string_view key, std::int32_t* area) {
  if (!table.loaded || !table.lookedForBlock || table.lookupsSinceLook >= kLookupsPerLook) {
    Status status = lookUpFileIndex(context, table, key, area);
    table.lookedForBlock = status.ok();
    table.lookupsSinceLook = 1;
    return status;
  }
  ++table.lookupsSinceLook;
  *area = -1;
  searchTable(table, key, area);
  return Status::success();
}

void endFileIndexBlock(FileIndexTable& table) { table.lookedForBlock = false; }

void holdFileIndexRecord(FileIndexTable& table, const FileIndexRecord& record) {
  table.records.pushBack(entryOf(record));
  hashNewRecord(table);
  ++table.heldRecords;
}

Status writeHeldFileIndexRecords(const Context& context, FileIndexTable& table) {
  if (table.heldRecords == 0) return Status::success();
  // Measured once for the block, just before it goes down, so that a record another
  // program appended since the table last looked is never written over.
  FileFacts now;
  Status status = table.file.facts(&now);
  if (!status.ok() || now.links == 0) {
    status = refreshFileIndex(context, table);  // deleted or replaced under its name
    if (!status.ok()) return status;
    now = table.seen;
  }
  std::int64_t index = static_cast<std::int64_t>(now.sizeBytes / FileIndexRecord::kSize);
  if (index == 0) {
    // A FILES.IDX without even its header (a run stopped between creating it and writing
    // record 0, or a file cut to nothing) gets it first: an entry in record 0 would be
    // taken for the header and never found.
    status = table.file.write(0, 0, fileIndexHeader());
    if (!status.ok()) return status;
    table.trusted = false;  // read whole again below, header and all
    index = 1;
  }
  const std::size_t firstHeld = table.records.size() - table.heldRecords;
  std::vector<std::uint8_t> bytes(table.heldRecords * FileIndexRecord::kSize);
  for (std::size_t i = 0; i < table.heldRecords; ++i) {
    const FileIndexEntry& entry = table.records[firstHeld + i];
    FileIndexRecord record;
    record.name = entry.nameView();
    record.areaIndex = entry.area;
    encodeFileIndexRecord(
        record, std::span<std::uint8_t>(bytes).subspan(i * FileIndexRecord::kSize,
                                                         FileIndexRecord::kSize));
  }
  status = table.file.writeRecords(index, index, bytes);
  if (!status.ok()) return status;
  const auto written = static_cast<std::int64_t>(table.heldRecords);
  table.heldRecords = 0;

  // The file is as the table last saw it, or changed only by the run's own last block
  // (whose time the next look takes over), and the records went right after the table's.
  bool unchanged = sameVersion(now, table.seen) ||
                   (table.ownTimePending && now.sizeBytes == table.seen.sizeBytes &&
                    now.device == table.seen.device && now.inode == table.seen.inode);
  bool onlyOurs = unchanged && index == static_cast<std::int64_t>(firstHeld);
  if (!table.trusted || !onlyOurs) {
    // Another program changed the file, or the table may miss a change of the tick it
    // was read in: read it whole once more, now that the run's own records are in it.
    // They are down whatever that read gives: a table that cannot be read now is read
    // afresh at its next use.
    if (!loadTable(context, table).ok()) {
      table.file.close();
      table.loaded = false;
      return Status::success();
    }
    // Read whole just after the run's own write, it is trusted; a read that failed is
    // made again at the next lookup.
    table.trusted = table.readWhole;
  } else {
    table.seen.sizeBytes = static_cast<std::uint64_t>(index + written) * FileIndexRecord::kSize;
    table.ownTimePending = true;
    table.trusted = true;
  }
  return Status::success();
}

void forgetHeldFileIndexRecords(FileIndexTable& table) {
  table.heldRecords = 0;
  table.file.close();
  table.loaded = false;
}

Status appendToFileIndex(const Context& context, FileIndexTable& table,
                         const FileIndexRecord& record) {
  if (!table.loaded) {
    Status status = refreshFileIndex(context, table);
    if (!status.ok()) return status;
  }
  holdFileIndexRecord(table, record);
  Status status = writeHeldFileIndexRecords(context, table);
  if (!status.ok()) forgetHeldFileIndexRecords(table);
  return status;
}
