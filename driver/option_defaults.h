// The run options' starting values: the built-in flags and the directories from TEMP and
// MLDDUPE, before the command line is read.
#pragma once

#include "host/host.h"
#include "records/run_options.h"

// Sets the flags and the directories from TEMP and MLDDUPE; uploaderName is left alone.
void setOptionDefaults(Host& host, RunOptions& options);
