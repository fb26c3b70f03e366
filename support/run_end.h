// Ending the run: the exit codes the program chooses itself, how a step tells that the
// run must stop, and the one place that ends the process, either with one of those codes
// or with the run-time I/O error report, whose exit code is the DOS error number.
#pragma once

#include "host/dos_error.h"
#include "host/host.h"

enum class ExitCode : int {
  kCompleted = 0,
  kRefused = 1,         // usage screen, processor or memory, malformed value, CONFIG.QV, FAREAS.DAT
  kInvalidSetting = 2,  // -E not numeric or out of range, -A/-M directory missing, -A without -B
  kAreaIndex = 3,       // FAREAS.IDX missing, or the -B area not in it
  // The run went through, but a duplicate could not be moved: the file stays in its area
  // and its list is kept. Apart from the DOS error numbers; sysexits' "I/O error".
  kDuplicatesNotMoved = 74,
  // Another run held the installation's lock all through MLDLOCKWAIT. Apart from every
  // DOS error number a file operation can end with; sysexits' "try again later".
  kInstallationBusy = 75,
};

// How a step left the run: going on, stopped with an exit code whose lines the step has
// already shown, or stopped by a failed file operation that the end of the run reports.
struct [[nodiscard]] RunStop {
  bool stopped = false;
  ExitCode code = ExitCode::kCompleted;
  Status failure = {};

  static RunStop goOn() { return {}; }
  static RunStop refused(ExitCode exitCode) { return {true, exitCode, {}}; }
  // A run that went through to its end and still ends with that code.
  static RunStop completedWith(ExitCode exitCode) { return {false, exitCode, {}}; }
  // A failed status stops the run; a good one lets it go on.
  static RunStop onFailure(const Status& status) {
    return status.ok() ? RunStop{} : RunStop{true, ExitCode::kCompleted, status};
  }
};

// Ends the process as the stop says: its exit code, or the I/O error's report and number.
[[noreturn]] void endRun(const Host& host, const RunStop& stop);
[[noreturn]] void endRun(const Host& host, ExitCode code);

// Writes the one-line report of a failed file operation on the error stream and ends
// the process with the error number as its exit code.
[[noreturn]] void failRunTime(const Host& host, const Status& status);
