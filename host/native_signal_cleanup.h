// The handler that removes the run's private directories and its partial copy when a
// signal ends the process, for the tests that raise one. POSIX only: on Windows the
// console's control handler does that work, and there are no such signals to raise.
#pragma once

#if !defined(_WIN32)
#include "host/posix/signal_cleanup.h"
#endif
