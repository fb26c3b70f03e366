// The native host on a POSIX system.
#include "host/native_host.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/posix/clock.h"
#include "host/posix/console.h"
#include "host/native_process.h"
#include "host/posix/environment.h"
#include "host/posix/file_system.h"
#include "host/posix/probes.h"
#include "host/posix/signal_cleanup.h"
#include "host/posix/spawner.h"
#include "host/posix/standard_streams.h"

namespace {

std::vector<std::string> parametersOf(int argc, char** argv) {
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr) parameters.emplace_back(argv[i]);
  }
  return parameters;
}

}  // namespace

struct NativeHostParts {
  NativeHostParts(int argc, char** argv)
      : environment(parametersOf(argc, argv)),
        process(*console),
        host{files, clock, environment, *console, probes, spawner, process} {}

  // A console that can no longer show the run ends it as a failed write of a file the run
  // needs does: the report on the error stream, the cleanups, exit code 101. Showing
  // nothing, the run would go on unwatched, and a reader that went away wants no more.
  void outputFailed() {
    (void)writeWhole(STDERR_FILENO, lostOutputReport() + "\n");
    process.exit(DosError::kDiskWrite);
  }

  bool streamsOpen = (openMissingStandardStreams(), true);  // before any file is opened
  PosixClock clock = {};  // before the services that wait on it
  PosixFileSystem files{driveMapFromEnvironment(), clock};
  std::unique_ptr<TextConsole> console = makeStandardConsole([this] { outputFailed(); });
  PosixEnvironment environment;
  PosixProbes probes = {};
  PosixSpawner spawner{clock};
  NativeProcess process;
  Host host;
};

NativeHost::NativeHost(int argc, char** argv)
    : parts_(std::make_unique<NativeHostParts>(argc, argv)) {
  installSignalCleanup();
}

NativeHost::~NativeHost() = default;

Host& NativeHost::host() { return parts_->host; }
