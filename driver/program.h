// The program's entry: the banner and usage screen, the processor and memory checks, and
// the fixed start-up sequence that ends in the area walk.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "support/identity.h"
#include "support/pstring.h"
#include "support/run_end.h"

void showBanner(const Host& host);
// The banner and the usage lines; the run then ends with 1.
RunStop showUsage(const Host& host);
bool processorIs286(Probes& probes);

// The whole run, ended in one place: every step below hands back how it stopped.
[[noreturn]] void runProgram(Host& host);
