// The run options' starting values: the built-in flags, the directories from TEMP and
// MLDDUPE and the lock wait from MLDLOCKWAIT, before the command line is read.
#pragma once

#include "host/host.h"
#include "records/run_options.h"

// Sets the flags, the directories from TEMP and MLDDUPE and the lock wait from
// MLDLOCKWAIT (whole seconds in decimal digits, else 60); uploaderName is left alone.
void setOptionDefaults(Host& host, RunOptions& options);
