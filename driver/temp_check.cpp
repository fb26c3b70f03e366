/*
 * Finds out whether the temporary directory can serve a run that needs it, stopping at the first
 * obstacle: a path longer than the option can hold, a drive without a host path, or the state of
 * the directory itself.
 */
#include "driver/temp_check.h"

#include <string>

#include "host/directory_state.h"
#include "support/setup_hints.h"
#include "support/startup_hints.h"
#include "support/text_helpers.h"

bool runUsesTempDir(const RunOptions& options) {
  return options.useArchiveDesc != 0 ||
         (options.moveDupes != 0 && options.dupeDir == options.tempDir);
}

void checkTempDirectory(const Host& host, const RunOptions& options) {
  if (!runUsesTempDir(options)) return;
  const std::string temp = host.environment.get("TEMP");
  const std::string source = temp.empty() ? host.files.currentDirectory() : temp;
  const std::string subject = temp.empty()
                                  ? "the current directory " + source + " (TEMP is unset)"
                                  : "TEMP=" + temp;

  // The text the run would work in, whole: the value and the separator it needs.
  std::size_t wholeLength = source.size();
  // C:\TEMP has 7 characters and needs a separator, so it counts as 8.
  if (source.empty() || !isPathSeparator(source.back())) ++wholeLength;
  // The source is measured because tempDir itself can never be longer than its capacity and so
  // could not show that the path was too long.
  if (wholeLength > options.tempDir.capacity()) {
    hintTempTooLong(host, subject, wholeLength, options.tempDir.capacity(),
                    options.tempDir.view());
    return;
  }

  std::string dir(options.tempDir.view());
  // The final separator goes, except from a one-character path such as "/", which would be left
  // empty.
  if (dir.size() > 1 && isPathSeparator(dir.back())) dir.pop_back();
  std::string hostDir;
  if (!host.files.hostPath(dir, &hostDir).ok()) {
    // Only a drive MLDDRIVES does not map has no host path.
    (void)hintUnmappedDrive(host, options.tempDir.view());
    return;
  }
  hintTempUnusable(host, subject, directoryStateAt(hostDir));
}
