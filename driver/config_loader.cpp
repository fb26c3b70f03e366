#include "driver/config_loader.h"

#include "console/console_writer.h"
#include "records/config_file.h"

RunStop loadHostConfig(Host& host, HostConfig* config) {
  ConfigLocation location = findHostConfig(host);
  if (!location.present) {
    writeColouredLine(host.console, "`03Cannot locate the CONFIG.QV data file.");
    return RunStop::refused(ExitCode::kRefused);
  }
  return RunStop::onFailure(readHostConfig(host.files, location.path, config));
}
