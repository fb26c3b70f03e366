// Ending the run: the exit codes the program chooses itself, the one function that ends
// the process with one of them, and the run-time I/O error report, whose exit code is
// the DOS or run-time error number.
#pragma once

#include "host/dos_error.h"
#include "host/host.h"

enum class ExitCode : int {
  kCompleted = 0,
  kRefused = 1,         // usage screen, processor or memory, malformed value, CONFIG.QV, FAREAS.DAT
  kInvalidSetting = 2,  // -E not numeric or out of range, -A/-M directory missing, -A without -B
  kAreaIndex = 3,       // FAREAS.IDX missing, or the -B area not in it
};

[[noreturn]] void endRun(const Host& host, ExitCode code);

// Writes the one-line report of a failed file operation on the error stream and ends
// the process with the error number as its exit code.
[[noreturn]] void failRunTime(const Host& host, const Status& status);
