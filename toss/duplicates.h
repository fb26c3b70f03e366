// Duplicate detection and disposition: before anything else is done for an entry, its
// name is looked up in FILES.IDX. A file another area already holds is moved to the
// duplicate directory (or purged with -V) and skipped; a file of the area in hand is
// skipped, or with -O routed to its old record so that the writer rewrites it.
#pragma once

#include <cstdint>

#include "toss/toss_state.h"

// Routes the entry on every path that returns success: append, refresh the area's record,
// or, for a duplicate, one of the two skips (the walk then leaves out the description
// steps). currentArea is the area in hand's index counted from 0.
[[nodiscard]] Status checkDuplicate(TossState& state, std::int32_t currentArea);
