// The records of a list's entries on their way to the file base, gathered into blocks
// and written a block at a time: first the block's .FBE chains, then its .FB records,
// then its FILES.IDX records (held in the run's table, where lookups already find them),
// so that a .FB record never points at a chain that is not on disk and FILES.IDX never
// names a record that is not there. Each file is looked at once per block, just before
// its write, so that what another program appended meanwhile is never written over and
// the chains are numbered where they really land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filebase/file_index_lookup.h"
#include "filebase/store_handle.h"
#include "records/area_record.h"
#include "records/ext_desc_record.h"
#include "records/file_record.h"
#include "run/context.h"

// A block is written once any of its three files' part reaches this size.
constexpr std::size_t kRecordBlockBytes = 64 * 1024;

struct HeldRecord {
  FileRecord record = {};
  std::int64_t at = -1;  // a record to write over (a refresh, a record taken over); -1 appends
  std::int32_t firstChainRecord = -1;  // the block's own index of its first chain record
};

struct RecordBlock {
  // `next` of each is the block's own index of the next record of its chain, or -1.
  std::vector<ExtDescRecord> chainRecords = {};
  std::vector<HeldRecord> records = {};

  bool empty() const { return records.empty(); }
  bool full(const FileIndexTable& index) const;
  void clear() {
    chainRecords.clear();
    records.clear();
  }
};

// Writes the block into the area's .FB and .FBE and FILES.IDX, and empties it. On a
// failure what could not go down whole is taken back (appended records cut off, records
// written over given their old bytes, the held FILES.IDX records dropped from the table).
Status writeRecordBlock(const Context& context, const AreaRecord& area, StoreHandle& fileRecords,
                        StoreHandle& extDescs, FileIndexTable& index, RecordBlock& block);
