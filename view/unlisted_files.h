// The files an area's directory holds that no record of its .FB names: a mass upload
// dropped in without a list. They are written as a FILES.BBS in the export's form (the
// DOS name, CR LF, code page 437), one entry line each with no description, so that a
// toss of it takes each archive's FILE_ID.DIZ or DESC.SDI. The area's lists, its store
// files, hidden files and directories are no downloads and are left out; a file whose
// name DOS cannot hold (too long, a second dot, a character no DOS name has, the same
// DOS name as another file in another letter case) is named on standard error with the
// rename that would let the BBS serve it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "view/list_export.h"
#include "view/replacing_file.h"

// How the area's directory holds one host name, as a list entry would take it.
struct DirectoryName {
  enum class Kind {
    kListable,   // an 8.3 name: `dosName` is what the list line holds
    kList,       // FILES.BBS or FILES.BB1 to FILES.BB9
    kTooLong,    // more than DOS allows: `renameTo` is the toss's own hint
    kNotDosName  // a character no DOS name holds: `renameTo` is one that would do
  };
  Kind kind = Kind::kListable;
  std::string dosName = {};   // upper case, unpadded (FOO.ZIP)
  std::string renameTo = {};
};

DirectoryName classifyDirectoryName(std::string_view hostName);

// Writes the list of the area that `wanted` names into the sink. Exit code 0 when every
// file is listed or is no download, 1 when a file could not be listed for its name, 2
// when the area, its .FB or its directory cannot be read or the sink cannot be written.
PublishOutcome listUnlistedFiles(FileSystem& files, std::string_view dataDir,
                                 std::string_view wanted, TextSink& sink);
