// The entry writer: the last step for an entry that the walk lets through. It stores the
// completed file record in the area's .FB, description lines 2 and on in the area's .FBE,
// indexes the name in FILES.IDX, shows the entry on the console and logs it; for a
// CD-ROM area it can first check that the right disc is in the drive.
#pragma once

#include "toss/toss_state.h"

// Adds the entry in hand to the block of records on their way to disk, where its route
// puts it: a refresh rewrites its record while that record is inside the .FB, anything
// else appends. What tells of the record (its console row, its log line) waits with it.
// A full block is written at once. A failed create, open or write comes back for the run
// to end on with the run-time I/O error.
[[nodiscard]] Status writeEntry(TossState& state);

// Writes the block of records held (nothing when none is) and lets out the console and
// log lines held with it. When the block cannot be written, each of its records gets a
// "not written" line in place of its own, and the failure comes back.
[[nodiscard]] Status writeHeldRecords(TossState& state);
