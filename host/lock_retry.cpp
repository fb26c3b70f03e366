#include "host/lock_retry.h"

#include <algorithm>
#include <chrono>
#include <thread>

LockTry retryLock(std::uint64_t waitMs, const std::function<LockTry()>& tryOnce) {
  using std::chrono::milliseconds;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + milliseconds(std::min<std::uint64_t>(waitMs, std::uint64_t{1} << 40));
  milliseconds pause(5);
  for (;;) {
    const LockTry result = tryOnce();
    if (result != LockTry::kHeld) return result;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return LockTry::kHeld;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, milliseconds(200));
  }
}
