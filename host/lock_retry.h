// The wait for an advisory lock, the same on every platform: a platform's one try at
// the lock, repeated with growing pauses until it is taken, fails, or the wait is over.
#pragma once

#include <cstdint>
#include <functional>

#include "host/clock.h"

// What one try at a lock came to.
enum class LockTry {
  kTaken,
  kHeld,    // another holder has it: worth trying again
  kFailed,  // an error no wait will mend
};

// Tries until waitMs have passed on the clock's monotonic time, sleeping on it between
// tries, the pauses growing from 5 to 200 ms and the last one cut to the end of the wait
// (0: one try only). The last try's result: kHeld when another holder kept the lock all
// that time.
LockTry retryLock(Clock& clock, std::uint64_t waitMs, const std::function<LockTry()>& tryOnce);
