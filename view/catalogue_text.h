// The whole file base as a text catalogue in the form BBS users know (ALLFILES.TXT), or
// only the files uploaded since a moment (NEWFILES.TXT): a header with the BBS's name and
// the date, each area under its number and name, one block per file (name, size, upload
// date, the description lines aligned under the first, offline files marked), a total
// per area and one for the whole base. CD-ROM areas are listed as every other area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "view/list_export.h"
#include "view/replacing_file.h"

struct CatalogueOptions {
  std::string bbsName = {};     // from MLDBBSNAME, code page 437 bytes as given
  std::int32_t today = 0;       // the moment of the catalogue, in a record's seconds
  // Only files uploaded at or after this; it may lie outside the records' 32-bit range.
  std::optional<std::int64_t> since = {};
  bool utf8 = false;            // UTF-8 with LF; otherwise code page 437 with CR LF
  bool readAhead = false;       // as forEachFile takes it: the program's own file system only
};

PublishOutcome writeTextCatalogue(FileSystem& files, std::string_view dataDir,
                                  const CatalogueOptions& options, TextSink& sink);
