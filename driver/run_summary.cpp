/*
 * Writes the settings the run will work with, one line each, from a finished Context; the SHARE
 * and wrapping lines appear only when they apply, the others on every run.
 */
#include "driver/run_summary.h"

#include "console/console_writer.h"
#include "support/environment_detect.h"

void showRunSummary(const Context& context) {
  ConsoleDevice& console = context.host.console;
  const RunOptions& options = context.options;
  writeColouredLine(console, "`07Operating under " +
                                 environmentSummaryText(context.host.probes, context.environment) +
                                 ".`07");
  if (shareLoaded(context.host.probes)) {
    writeColouredLine(console, "`07SHARE file-sharing detected.`07");
  }
  if (options.moveDupes == 1) {
    writeColouredLine(console, "`07Duplicate files will be moved to \"" + options.dupeDir + "\"`07");
  } else {
    writeColouredLine(console, "`07Duplicate files will be purged.");
  }
  writeColouredLine(console, "`07Temporary working directory is \"" + options.tempDir + "\"`07");
  if (options.wrapLongLines == 1) {
    writeColouredLine(console, "`07Long (90 char/line) description wrapping enabled.");
  }
  // The single space prints as an empty-looking row that sets the summary apart from whatever is
  // written next.
  writeColouredLine(console, " `07");
}
