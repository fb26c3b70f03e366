// An area's records as a FILES.BBS list, in the form melditor's list reader takes back:
// one entry line per record (the name in DOS form, the main description from column 14),
// each further description line indented, code page 437 bytes as they are, CR LF line
// ends. Of what a record holds, a list carries the name and the description lines; a
// file's presence carries its offline state.
#pragma once

#include <string>
#include <string_view>

#include "host/file_system.h"
#include "view/published_area.h"
#include "view/replacing_file.h"

// The list lines of one record, each ended with CR LF; empty when the record cannot be an
// entry of a list: *whyNot then says why (no name; a name the list reader would take as
// another file or as no entry at all).
std::string listEntryText(const PublishedFile& file, std::string* whyNot);
// The same, appended to out; false (out unchanged) when the record cannot be an entry.
bool appendListEntry(std::string& out, const PublishedFile& file, std::string* whyNot);

struct PublishOutcome {
  int exitCode = 0;  // 0 all written; 1 some records left out; 2 nothing could be written
  std::string errors = {};  // lines for standard error, each ending in a line feed
};

// The line for standard error when a published file cannot be written.
std::string cannotWriteLine(const Status& status);
// A failed write of the published file makes the outcome's error line and exit code 2.
void noteWriteResult(PublishOutcome& outcome, const Status& written);

// Writes the area that `wanted` names into the sink; the sink is finished only when the
// whole area was read.
// readAhead: as forEachFile takes it.
PublishOutcome exportList(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                          TextSink& sink, bool readAhead = false);
