// An area's .FB or .FBE kept open across its entries. Before each block of records is
// written a stat of the open file tells how many records it holds now, so that an append
// by another program is never written over, and whether it still has its name: one
// deleted or replaced under it is opened again by its path (as is the next area's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "run/context.h"
#include "host/file_system.h"
#include "support/pstring.h"
#include "records/record_file.h"

struct StoreHandle {
  Text path = {};
  RecordFile file = {};
  FileFacts openedFacts = {};
  std::int64_t openedCount = 0;  // its records as it was opened
  // The names of its last records as it was opened (a block's worth, read at the area's
  // first new record), by name: what a run stopped before their FILES.IDX records were
  // written left there, for the entries met again to take over. Each is taken once.
  bool tailRead = false;
  std::unordered_map<std::string, std::int64_t> tailRecords = {};
};

// True when the handle holds the store file at path open.
bool isOpenAt(const StoreHandle& handle, std::string_view path);

// Makes the store file at path ready for writing and gives its record count. A missing
// file is created and logged with the note, as ensureStoreFile does.
Status readyStore(const Context& context, StoreHandle& handle, std::string_view path,
                  std::string_view note, std::size_t recordSize, std::int64_t* recordCount);
