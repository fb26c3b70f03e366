/*
 * Finds CONFIG.QV and reads it into the caller's HostConfig, turning a missing file into a refusal
 * and a failed read into a run-time error. When the file is missing and the parameters ask for
 * help, a further hint is given.
 */
#include "driver/config_loader.h"

#include <string>
#include <vector>

#include "console/console_writer.h"
#include "run/config_file.h"
#include "support/startup_hints.h"

namespace {

// The command line asks for the usage screen, which comes only after CONFIG.QV is read.
bool asksForUsage(const std::vector<std::string>& parameters) {
  // A bare "?" counts only as the first parameter; later ones need a prefix.
  if (!parameters.empty() && parameters.front() == "?") return true;
  for (const std::string& parameter : parameters) {
    // The length test comes first because a lone "-" has no second character. Text after the
    // question mark is not looked at, so "-?x" counts too.
    if (parameter.size() >= 2 && (parameter[0] == '-' || parameter[0] == '/') &&
        parameter[1] == '?') {
      return true;
    }
  }
  return false;
}

}  // namespace

RunStop loadHostConfig(Host& host, HostConfig* config) {
  ConfigLocation location = findHostConfig(host);
  if (!location.present) {
    writeColouredLine(host.console, "`03Cannot locate the CONFIG.QV data file.");
    if (asksForUsage(host.environment.parameters())) {
      hintUsageNeedsConfig(host, host.environment.get("QUORVANE"));
    }
    return RunStop::refused(ExitCode::kRefused);
  }
  return RunStop::onFailure(readHostConfig(host.files, location.path, config));
}
