// The run's private extraction directory: made inside the temporary directory the first
// time an archiver is to run, open to this user alone and under a name nobody can take
// first, so that no one else can plant a FILE_ID.DIZ (or a link to a secret file) where
// the program reads descriptions. It goes, with whatever is in it, when the walk ends,
// and also when the run ends early.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"
#include "support/pstring.h"

struct ExtractionDir {
  // The directory as the program spells it (the temporary directory's text, the name and
  // a separator); empty while none is made. Shared with the clean-up at exit, which
  // removes nothing once the walk has removed the directory itself.
  std::shared_ptr<std::string> path = std::make_shared<std::string>();

  bool made() const { return !path->empty(); }
};

// Makes the directory unless it is there already; the failure of the host otherwise.
Status ensureExtractionDir(FileSystem& files, ProcessControl& process, std::string_view tempDir,
                           ExtractionDir& dir);

// Removes the directory and its contents, once.
void removeExtractionDir(FileSystem& files, ExtractionDir& dir);
