/*
 * Repeats a single lock attempt against a deadline fixed at entry, so time spent inside the
 * attempts counts toward the wait.
 */
#include "host/lock_retry.h"

#include <algorithm>
#include <chrono>

LockTry retryLock(Clock& clock, std::uint64_t waitMs, const std::function<LockTry()>& tryOnce) {
  using std::chrono::milliseconds;
  // The cap of 2^40 ms keeps a huge waitMs from overflowing the sum.
  const milliseconds deadline =
      clock.steadyNow() +
      milliseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(waitMs, std::uint64_t{1} << 40)));
  milliseconds pause(5);
  for (;;) {
    const LockTry result = tryOnce();
    if (result != LockTry::kHeld) return result;
    const milliseconds now = clock.steadyNow();
    if (now >= deadline) return LockTry::kHeld;
    clock.sleepFor(std::min(pause, deadline - now));
    pause = std::min(pause * 2, milliseconds(200));
  }
}
