// Duplicate detection and disposition: before anything else is done for an entry, its
// name is looked up in FILES.IDX. A file another area already holds is moved to the
// duplicate directory (or purged with -V) and skipped; a file of the area in hand is
// skipped, or with -O routed to its old record so that the writer rewrites it.
#pragma once

#include <cstdint>

#include "toss/toss_state.h"

// Sets targetRecord on every path. *handled: true when the entry was handled as a
// duplicate (the walk then leaves out the description steps).
[[nodiscard]] Status checkDuplicate(TossState& state, std::int32_t currentArea, bool* handled);
