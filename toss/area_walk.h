// The import run: the walk over FAREAS.DAT's areas and their list files, each entry fed
// through the per-entry steps in their fixed order, the used lists deleted, the last-run
// note and the totals.
#pragma once

#include <cstdint>

#include "run/context.h"
#include "support/run_end.h"
#include "toss/toss_state.h"

// The spawn kit's swap-type set for a swap location (0 disk, 1 EMS, 2 XMS).
std::uint8_t swapMask(int swapLocation);

// The whole toss; how it stopped, for the run to end on.
RunStop tossAreas(const Context& context);
// Reads the list listDir + listName entry by entry and deletes it afterwards.
[[nodiscard]] Status tossList(TossState& state);
