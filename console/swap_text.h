// Where the run's DOS programs swap to, as text. The log header's "Memory swapping"
// setting and the runner's "Swapping out - using available ..." line both show it, and
// each has always spelt the disk its own way.
#pragma once

#include "support/pstring.h"

enum class SwapTextUse {
  kLogHeader,    // "Disk space" (the header keeps its first four characters)
  kConsoleLine,  // "DISK space"
};

// The swap location's text: "Disk space" or "DISK space" by use, "EMS memory",
// "XMS memory", or "Disk file." for any other location.
PString<10> swapText(int swapLocation, SwapTextUse use);
