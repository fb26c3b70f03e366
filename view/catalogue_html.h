// The file base as a static web catalogue in one directory: index.html with every area
// (name, number of files, total size, newest upload) and a link to its page, one page per
// area (area-1.html for the first record of FAREAS.DAT) with a table of its files, and
// catalogue.css. UTF-8, no script. Every text from a record is escaped and converted from
// code page 437, so that no description can add markup; colour codes show as the text
// they are. Every page is written whole under a name of its own first; then all are
// renamed over the old ones, index.html last, so a run leaves the old catalogue or the new.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "view/list_export.h"

// A record's text as HTML: code page 437 as UTF-8 (the control bytes as the screen's
// glyphs), & < > " ' as character references.
void appendHtmlText(std::string& out, std::string_view recordText);

struct HtmlOptions {
  std::string bbsName = {};
  std::int32_t today = 0;  // in a record's seconds
  bool writeBehind = false;  // as ReplacingFile takes it: the program's own file system only
  bool readAhead = false;    // as forEachFile takes it: the program's own file system only
};

// directory ends in a separator.
PublishOutcome writeHtmlCatalogue(FileSystem& files, std::string_view dataDir,
                                  std::string_view directory, const HtmlOptions& options);
