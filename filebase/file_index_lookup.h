// Looking a name up in FILES.IDX: a binary search over the ordered part that the header
// names, then a pass over the unordered tail. The tail only grows during a run (every
// written entry appends to it), so its names are kept in memory between lookups and only
// records added since the last lookup are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "driver/context.h"

// What the run has read of FILES.IDX's unordered tail. Dropped and read afresh whenever
// the header's sortedCount changes or the file is shorter than what was read.
struct FileIndexTail {
  std::int64_t sortedCount = -1;
  std::int64_t scannedEnd = 0;  // records before this index are in firstArea
  std::unordered_map<std::string, std::int16_t> firstArea = {};  // the first record wins
};

// The areaIndex of the record the search meets first for the key (a padded name), or -1.
// Creates a missing FILES.IDX first. A record that cannot be read counts as absent: it
// matches nothing, and the binary search then takes the lower half.
std::int32_t lookUpFileIndex(const Context& context, FileIndexTail& tail, std::string_view key);
