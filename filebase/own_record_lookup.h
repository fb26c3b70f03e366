// Finding the area's own .FB record for a name under -O (refresh): the first record whose
// name is the padded key or the name as listed. The names of the .FB are read once per
// area and kept, so a list that refreshes every file of a large area reads the area's
// records once, not once per entry; only records added since are read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "run/context.h"
#include "records/file_record.h"
#include "records/area_record.h"

// What the run has read of one area's .FB: the first index of every name. Read afresh
// when the area changes or the file is shorter than what was read.
struct OwnRecordNames {
  std::string path = {};
  std::int64_t scannedEnd = 0;
  std::unordered_map<std::string, std::int32_t> firstIndex = {};
};

// *index: the index of the first record named key or listedName, with that record read
// into *found; none when there is no such record. A record that cannot be read counts as
// absent; a .FB that cannot be opened is a failure.
Status findOwnRecord(const Context& context, OwnRecordNames& names, const AreaRecord& area,
                     std::string_view key, std::string_view listedName, FileRecord* found,
                     std::optional<std::int32_t>* index);

// The record at index is about to be rewritten under the name key.
void noteRefreshedRecord(OwnRecordNames& names, std::string_view key, std::int32_t index);
