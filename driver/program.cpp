#include "driver/program.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "console/console_writer.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/command_processor_watch.h"
#include "driver/config_loader.h"
#include "driver/installation_lock.h"
#include "driver/leftovers.h"
#include "run/context.h"
#include "records/host_config.h"
#include "driver/option_defaults.h"
#include "run/run_options.h"
#include "driver/run_summary.h"
#include "driver/temp_check.h"
#include "dryrun/overlay_file_system.h"
#include "support/environment_detect.h"
#include "support/identity.h"
#include "support/run_end.h"
#include "support/text_helpers.h"
#include "toss/area_walk.h"

bool processorIs286(Probes& probes) {
  // An 8086/8088 keeps bits 12 to 15 of its flags register set whatever is loaded.
  return (probes.flagsAfterClearingHighBits() & 0xF000) != 0xF000;
}

namespace {

RunStop toss(const Host& host, const RunOptions& options, const HostConfig& config,
             EnvironmentKind environment) {
  KeptFiles keptLogs;
  const Context context{host, options, config, environment, &keptLogs};
  showRunSummary(context);
  checkTempDirectory(host, options);
  clearLeftovers(host, options);
  return tossAreas(context);
}

// The lock and the whole toss over a file system that keeps its writes in memory: the
// run reads what it wrote, shows every line it would show, meets what the real run
// would meet on the disk, and leaves the disk as it was.
// The overlay lives until the process ends, for the cleanups that run at its end.
RunStop dryRun(const Host& host, const RunOptions& options, const HostConfig& config,
               EnvironmentKind environment, std::unique_ptr<FileLock>* lock,
               std::optional<OverlayFileSystem>& overlay) {
  overlay.emplace(host.files, host.clock);
  const Host dryHost{*overlay,    host.clock,   host.environment, host.console,
                     host.probes, host.spawner, host.process};
  RunStop stop = lockInstallation(dryHost, options, config, lock);
  if (stop.stopped) return stop;
  writeColouredLine(host.console, "`0EDry run: nothing will be changed.`07");
  return toss(dryHost, options, config, environment);
}

// The start-up sequence and the toss; whatever stops them says how the run ends. The
// installation's lock, once taken, is left in *lock.
RunStop runSteps(Host& host, std::unique_ptr<FileLock>* lock,
                 std::optional<OverlayFileSystem>& dryFiles) {
  EnvironmentKind environment = detectEnvironment(host.probes);

  RunOptions options;
  options.uploaderName = defaultUploaderText();
  showBanner(host);

  if (!processorIs286(host.probes)) {
    writeColouredLine(host.console, "`0C++ `07Requires a 80286-compatible system!");
    return RunStop::refused(ExitCode::kRefused);
  }
  FreeMemory memory = host.probes.freeMemory();
  if (memory.totalBytes < Identity::kMinimumFreeBytes ||
      memory.largestBlockBytes < Identity::kMinimumFreeBytes) {
    std::int32_t shown = memory.largestBlockBytes > 0x7FFFFFFF
                             ? 0x7FFFFFFF
                             : static_cast<std::int32_t>(memory.largestBlockBytes);
    writeColouredLine(host.console,
                      "`0C++ `07Insufficient conventional memory.  (" + intToText(shown) + ")");
    return RunStop::refused(ExitCode::kRefused);
  }

  setOptionDefaults(host, options);
  HostConfig config;
  RunStop stop = loadHostConfig(host, &config);
  if (stop.stopped) return stop;
  stop = parseCommandLine(host, options, config);
  if (stop.stopped) return stop;
  // A dry run reads what a real one would write: it takes the lock as well.
  if (options.dryRun != 0) return dryRun(host, options, config, environment, lock, dryFiles);
  stop = lockInstallation(host, options, config, lock);
  if (stop.stopped) return stop;
  return toss(host, options, config, environment);
}

}  // namespace

void runProgram(Host& host) {
  // --help and --version are answered before any installation is looked for.
  switch (informationRequest(host.environment.parameters())) {
    case InformationRequest::kHelp:
      showHelp(host);
      endRun(host, ExitCode::kCompleted);
    case InformationRequest::kVersion:
      showVersion(host);
      endRun(host, ExitCode::kCompleted);
    case InformationRequest::kNone: break;
  }
  // Never let go before the process ends: the host releases it then, whatever ends it.
  std::unique_ptr<FileLock> installationLock;
  std::optional<OverlayFileSystem> dryFiles;
  // The run's archivers start through the watch, which tells once of a command processor
  // that cannot start.
  CommandProcessorWatch spawner(host.spawner, host.environment, host.console);
  Host watched{host.files,  host.clock, host.environment, host.console,
               host.probes, spawner,    host.process};
  RunStop stop = runSteps(watched, &installationLock, dryFiles);
  endRun(host, stop);
}
