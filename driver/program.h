// driver/: melditor: banner and usage screen, start-up, options, command line, the
// installation's lock and the run's summary.
//
// The program's entry: the processor and memory checks and the fixed start-up sequence,
// from the banner to the area walk.
#pragma once

#include "host/host.h"

bool processorIs286(Probes& probes);

// The whole run, ended in one place: every step below hands back how it stopped.
[[noreturn]] void runProgram(Host& host);
