// Appending to the program's two text logs (MELDITOR.LOG and MLDDUPE.LOG): the log is
// opened for reading and writing and written at its end, or created when no file of
// that name exists. An existing log is never cut; a log that can be neither opened nor
// created is passed over without a word.
#pragma once

#include <string_view>

#include "host/file_system.h"
#include "support/kept_files.h"

enum class LogAppend {
  kAppended,  // the log existed; the bytes follow its last byte
  kCreated,   // no log existed; it was created, header first
  kSkipped,   // neither opened nor created, or a write failed part-way
};

// Writes bytes at the end of the log at path. When this call creates the log, header
// goes in front of the bytes. Writes the host takes only in part are finished. With kept,
// the log stays open for the next call, which writes at its end as it then is (a stat of
// the open file), unless it was deleted or replaced meanwhile.
LogAppend appendToLog(FileSystem& files, std::string_view path, std::string_view header,
                      std::string_view bytes, KeptFiles* kept = nullptr);
