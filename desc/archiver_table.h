// The archiver table of the run: ARCHIVE.DAT from the BBS's data directory, read whole
// the first time an archive needs it and kept, since the BBS does not change it while
// files are being tossed.
#pragma once

#include <string_view>
#include <vector>

#include "records/archiver_record.h"
#include "host/file_system.h"

struct ArchiverTable {
  bool loaded = false;
  std::vector<ArchiverRecord> records = {};
};

// Reads every whole record of the file at path into the table.
Status loadArchiverTable(FileSystem& files, std::string_view path, ArchiverTable& table);

// The first active record whose extension is exactly the one wanted (letter case
// included), or null.
const ArchiverRecord* findArchiver(const ArchiverTable& table, std::string_view extension);
