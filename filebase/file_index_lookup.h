// The run's copy of FILES.IDX: every record read once into a paged table, the unordered
// tail hashed by name, so that a lookup costs one stat of the open file and no read. The
// file is read again when its facts show that another program changed it (opened again
// when it was deleted or replaced); the run's own appends go to the file through the
// same handle, and into the table.
//
// A lookup finds what a search of the file itself would: a binary search over records 1
// to sortedCount - 1 (the header's count; records beyond the end match nothing and send
// the search to the lower half), then the tail from record max(sortedCount, 0) on, where
// the first record of a name wins.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "filebase/file_index_entries.h"
#include "run/context.h"
#include "records/file_index_record.h"
#include "host/file_system.h"
#include "records/record_file.h"

struct FileIndexTable {
  bool loaded = false;
  FileFacts seen = {};  // the file as it was when read, or after the run's last append
  bool trusted = false;  // seen settled, or the run's own append made it so
  bool readWhole = false;  // the last read of the file met no read error
  // The run's last append changed the file's time, which the next look at it takes over
  // when the size and the file are what the append left.
  bool ownTimePending = false;
  std::int64_t sortedCount = 0;
  FileIndexEntries records = {};
  // Open addressing over the tail: record index + 1, 0 for an empty slot; beside each
  // slot a byte of its name's hash, so that a probe seldom has to read the record.
  std::vector<std::uint32_t> tailSlots = {};
  std::vector<std::uint8_t> tailTags = {};
  std::size_t tailNames = 0;
  RecordFile file = {};  // open for reading and appending from the first lookup on
  // The last records of the table that the run holds for its next block and has not
  // written yet: lookups find them as they will find them on disk.
  std::size_t heldRecords = 0;
  // FILES.IDX was looked at for the block in hand: its further lookups take the table as
  // it stands, since the block's write looks at the file once more before its records go
  // down. A long block looks again after kLookupsPerLook lookups.
  bool lookedForBlock = false;
  std::uint32_t lookupsSinceLook = 0;
};

// The lookups of one block that share one look at FILES.IDX.
constexpr std::uint32_t kLookupsPerLook = 512;

// The areaIndex of the record the search meets first for the key (a padded name), or -1.
// Creates a missing FILES.IDX first.
Status lookUpFileIndex(const Context& context, FileIndexTable& table, std::string_view key,
                       std::int32_t* area);

// As lookUpFileIndex, but one look at the file serves the block in hand (up to
// kLookupsPerLook lookups), until endFileIndexBlock.
Status lookUpFileIndexInBlock(const Context& context, FileIndexTable& table,
                              std::string_view key, std::int32_t* area);

// The block in hand is written or given up: the next lookup looks at the file again.
void endFileIndexBlock(FileIndexTable& table);

// Creates a missing FILES.IDX, and reads it (again) unless the table holds what the file
// holds now: one stat when it does.
Status refreshFileIndex(const Context& context, FileIndexTable& table);

// Adds the record to the table, to be written with the block it belongs to; the table
// must be loaded.
void holdFileIndexRecord(FileIndexTable& table, const FileIndexRecord& record);

// Writes the held records at the end of FILES.IDX in one write, after one look at the
// file. A failure comes back only when the records are not in the file (a part written
// is cut off again).
Status writeHeldFileIndexRecords(const Context& context, FileIndexTable& table);

// After a failed write of the held records: they leave the table, which is read afresh at
// its next use.
void forgetHeldFileIndexRecords(FileIndexTable& table);

// Appends the record at the end of FILES.IDX (and to the table). A table not read yet is
// read first. A failure comes back only when the record is not in the file.
Status appendToFileIndex(const Context& context, FileIndexTable& table,
                         const FileIndexRecord& record);
