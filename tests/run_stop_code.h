// How a step left the run, as one number for tests that assert it: -1 when the run goes
// on, the DOS error number when a file operation failed, else the step's exit code.
#pragma once

#include "support/run_end.h"

inline int stopCode(const RunStop& stop) {
  if (!stop.stopped) return -1;
  return stop.failure.ok() ? static_cast<int>(stop.code) : stop.failure.code;
}
