/*
 * Takes the lock file in the data directory and turns the outcome into a decision to go on, fail
 * or refuse. A lock held elsewhere arrives as a good status with an empty *lock, so the status is
 * tested first and the pointer after it.
 */
#include "driver/installation_lock.h"

#include <string>

#include "support/pstring.h"

namespace {

// 0 gives "without waiting", 1 "after 1 second" and 5 "after 5 seconds".
std::string waitText(std::uint32_t seconds) {
  if (seconds == 0) return "without waiting";
  return "after " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

RunStop lockInstallation(const Host& host, const RunOptions& options, const HostConfig& config,
                         std::unique_ptr<FileLock>* lock) {
  const Text path = config.dataDir + "MELDITOR.LCK";
  // Widened to 64 bits before the change to milliseconds: the longest wait, 999999999 seconds,
  // would overflow 32 bits.
  Status status = host.files.lockFile(path.view(),
                                      std::uint64_t{options.lockWaitSeconds} * 1000, lock);
  // Must come before the general failure test, which would otherwise stop the run.
  if (status.code == DosError::kPathNotFound) return RunStop::goOn();
  if (!status.ok()) return RunStop::onFailure(status);
  if (*lock != nullptr) return RunStop::goOn();
  // Pending console output goes out ahead of the error line.
  host.console.flush();
  host.console.errorLine("MELDITOR: another run holds the installation (" + path.str() +
                         "); gave up " + waitText(options.lockWaitSeconds));
  return RunStop::refused(ExitCode::kInstallationBusy);
}
