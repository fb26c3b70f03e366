// The temporary directory's set-up check, made once when the run summary has named the
// directory: a run that opens archives makes its private extraction directory there, and
// duplicates go there when neither MLDDUPE nor -M names another directory. A directory
// that cannot serve gets one hint line; the run goes on as it would without the check.
#pragma once

#include "host/host.h"
#include "run/run_options.h"

// True when the run may put anything into tempDir.
bool runUsesTempDir(const RunOptions& options);

void checkTempDirectory(const Host& host, const RunOptions& options);
