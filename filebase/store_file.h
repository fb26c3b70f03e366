// filebase/: the file base on disk: the store files, FILES.IDX and the own-record lookups,
// the blocks of records written to them, and the duplicate move.
//
// The three store files of the BBS's file base, an area's .FB and .FBE and the system's
// FILES.IDX: where they lie, and ensureStoreFile, which creates one that is missing and
// logs it. An existing file is never created again, so never cut to zero length.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "run/context.h"
#include "support/pstring.h"
#include "records/area_record.h"
#include "records/file_index_record.h"

// baseDir + baseName + ".FB" / ".FBE"; dataDir + "FILES.IDX".
Text fileRecordsPath(const AreaRecord& area);
Text extDescsPath(const AreaRecord& area);
Text fileIndexPath(const HostConfig& config);

// When fileExists is false for the path, creates the file (only if no file of that name
// exists at all), writes initialRecord into it as record 0 when one is given, closes it
// and logs "?  HH:MM:SS  " + note. A file that exists but cannot be opened for writing
// (read-only, locked, a passing fault) cannot be created either: its failure comes back
// and the file is left as it is.
Status ensureStoreFile(const Context& context, std::string_view path, std::string_view note,
                       std::span<const std::uint8_t> initialRecord = {});

// The log notes of a created .FB and .FBE.
Text fileRecordsMissingNote(const AreaRecord& area);
Text extDescsMissingNote(const AreaRecord& area);

// ensureStoreFile for each store file with its own log note. A FILES.IDX created here
// gets its header record 0 (empty name, sortedCount 1, zeros), so that no entry appended
// later is ever read as the header.
Status ensureFileRecords(const Context& context, const AreaRecord& area);
Status ensureFileIndex(const Context& context);
// The header record 0 of a new FILES.IDX.
std::array<std::uint8_t, FileIndexRecord::kSize> fileIndexHeader();
