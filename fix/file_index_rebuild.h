// FILES.IDX made again from the file bases: every area's .FB read in FAREAS.DAT order and
// each record indexed as the toss indexes the records it writes, and the comparison of
// such an index with the one in place (records added, removed, moved to another area).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "filebase/file_index_entries.h"
#include "host/file_system.h"

// An area's records cannot be indexed past this: FILES.IDX holds an area as a signed
// 16-bit number.
inline constexpr std::int64_t kIndexableAreas = 32768;

struct RebuiltIndex {
  std::vector<FileIndexEntry> records = {};  // in the order they go into FILES.IDX
  std::vector<std::string> areaNames = {};   // each area's .FB name ("UTIL.FB"), by index
  // Lines for records the index cannot hold or a toss's lookup cannot meet, one each.
  std::vector<std::string> notes = {};
};

// Reads FAREAS.DAT in dataDir and every area's .FB. An area without a .FB has no records;
// a .FB or FAREAS.DAT that cannot be read whole is a failure (*why says which file and
// why), since an index without that area's records would lose them.
Status rebuildFileIndex(FileSystem& files, const std::string& dataDir, RebuiltIndex* out,
                        std::string* why);

// The bytes of FILES.IDX as a toss writes it into a new index: the header (an empty name,
// sortedCount 1: no ordered part) and one record per entry, appended in order.
std::vector<std::uint8_t> fileIndexBytes(const std::vector<FileIndexEntry>& records);

// The entries an index file holds: every whole record after the header. A record 0 that
// carries a name is an entry a toss wrote into an index that had no header, and counts.
std::vector<FileIndexEntry> fileIndexEntries(std::span<const std::uint8_t> bytes);

struct IndexChange {
  enum class Kind { kAdded, kRemoved, kMoved };
  Kind kind = Kind::kAdded;
  FileIndexEntry entry = {};  // its name, and its area (added, removed) or new area (moved)
  std::int16_t fromArea = 0;  // moved: the area the index in place names
};

// What turns the index in place into the rebuilt one, by name: a name the rebuilt index
// holds once more for an area is added there, one less removed, and an area the one lost
// while the other gained is a move. Records in another order are no change here.
std::vector<IndexChange> compareFileIndexes(const std::vector<FileIndexEntry>& present,
                                            const std::vector<FileIndexEntry>& rebuilt);
