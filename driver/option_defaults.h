// The run options' starting values: the built-in flags, the directories from TEMP and
// MLDDUPE, the lock wait from MLDLOCKWAIT and the archivers' time limit from MLDARCTIME,
// before the command line is read.
#pragma once

#include "host/host.h"
#include "run/run_options.h"

// Sets the flags, the directories from TEMP and MLDDUPE, the lock wait from MLDLOCKWAIT
// (whole seconds in decimal digits, else 60) and the time limit from MLDARCTIME (a value
// that is no number of seconds gets a hint and keeps the default); uploaderName is left
// alone.
void setOptionDefaults(Host& host, RunOptions& options);
