/*
 * Ends the process through the host. Buffered screen output is flushed first, so the error line of
 * a failed operation follows it; a drive hint may come after, and the exit happens last.
 */
#include "support/run_end.h"

#include "support/setup_hints.h"

#include <cstdlib>
#include <string>

void endRun(const Host& host, ExitCode code) {
  host.console.flush();
  host.process.exit(static_cast<int>(code));
  std::abort();  // exit() never returns; this tells the compiler so
}

void endRun(const Host& host, const RunStop& stop) {
  if (!stop.failure.ok()) failRunTime(host, stop.failure);
  endRun(host, stop.code);
}

void failRunTime(const Host& host, const Status& status) {
  // A status that is ok still ends the run as a failure here, reported as kDiskRead, number 100.
  std::uint16_t code = status.ok() ? DosError::kDiskRead : status.code;
  std::string line = "MELDITOR: run-time error " + std::to_string(code) + " (" +
                     dosErrorName(code) + ")";
  if (!status.operation.empty()) line += " during " + status.operation;
  if (!status.path.empty()) line += ": " + status.path;
  host.console.flush();
  host.console.errorLine(line);
  (void)hintUnmappedDrive(host, status.path);
  host.process.exit(code);
  std::abort();
}
