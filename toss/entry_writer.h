// The entry writer: the last step for an entry that the walk lets through. It stores the
// completed file record in the area's .FB, description lines 2 and on in the area's .FBE,
// indexes the name in FILES.IDX, shows the entry on the console and logs it; for a
// CD-ROM area it can first check that the right disc is in the drive.
#pragma once

#include <string_view>

#include "host/file_system.h"
#include "toss/toss_state.h"

// Writes the entry in hand where its route puts it: a refresh rewrites its record while
// that record is inside the .FB, anything else appends. The .FBE chain goes down before
// the .FB record that points at it, so a failure between the two never leaves a record
// pointing past the .FBE's end. A failed create, open or write comes back for the run to
// end on with the run-time I/O error.
[[nodiscard]] Status writeEntry(TossState& state);

// True when the volume label of the drive holding the pattern's directory, in DOS form
// with its ninth character (the dot) taken out, equals label exactly.
bool volumeLabelMatches(FileSystem& files, std::string_view pattern, std::string_view label);
