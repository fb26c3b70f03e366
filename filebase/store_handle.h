// An area's .FB or .FBE kept open across its entries. Before each write a stat of the open
// file tells how many records it holds now, so that an append by another program is never
// written over, and whether it still has its name: one deleted or replaced under it is
// opened again by its path (as is the next area's). Each record still goes to the host in
// its own write before the next step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "run/context.h"
#include "host/file_system.h"
#include "support/pstring.h"
#include "records/record_file.h"

struct StoreHandle {
  Text path = {};
  RecordFile file = {};
  FileFacts openedFacts = {};
  // The last record as the file was opened has been looked at (for what an earlier run
  // may have left there unfinished).
  bool lastRecordChecked = false;
};

// Makes the store file at path ready for writing and gives its record count. A missing
// file is created and logged with the note, as ensureStoreFile does.
Status readyStore(const Context& context, StoreHandle& handle, std::string_view path,
                  std::string_view note, std::size_t recordSize, std::int64_t* recordCount);
