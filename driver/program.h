// The program's entry: the banner and usage screen, the processor and memory checks, and
// the fixed start-up sequence that ends in the area walk.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "support/identity.h"
#include "support/pstring.h"

// Writes the banner; with the usage flag the usage lines follow and the run ends (1).
void showBanner(const Host& host, bool withUsage);
[[noreturn]] void showUsageAndExit(const Host& host);
bool processorIs286(Probes& probes);

[[noreturn]] void runProgram(Host& host);
