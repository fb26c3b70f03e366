// MLDDUPE.LOG, the duplicate log of -T runs: a comment header written once, when the log
// is created, then one block per duplicate moved out of an area, naming the file, when it
// was met, both areas and the list entry that named it. The log only ever grows.
#pragma once

#include <cstdint>

#include "run/context.h"
#include "support/pstring.h"
#include "toss/toss_state.h"

// Appends the block for the entry in hand: holdingArea already has the file, metArea is
// where the duplicate was met. Nothing when logging is off or the log can be neither
// opened nor created.
void logDuplicate(TossState& state, std::uint16_t holdingArea, std::uint16_t metArea);

// The short name FAREAS.IDX gives the area number, or "n/a" when FAREAS.IDX is not there,
// cannot be read or does not know the number.
PString<8> areaNameOf(const Context& context, std::uint16_t number);
