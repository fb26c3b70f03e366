// The native host on Windows.
#include "host/native_host.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/win32/clock.h"
#include "host/win32/console_ctrl.h"
#include "host/win32/console.h"
#include "host/native_process.h"
#include "host/win32/environment.h"
#include "host/win32/file_system.h"
#include "host/win32/probes.h"
#include "host/win32/spawner.h"

namespace {

// The first count parameters of the wide command line (argv is in the ANSI code page).
std::vector<std::string> parametersOf(int argc) {
  std::vector<std::string> parameters = commandLineParameters();
  if (argc >= 1 && parameters.size() > static_cast<std::size_t>(argc - 1)) {
    parameters.resize(static_cast<std::size_t>(argc - 1));
  }
  return parameters;
}

// The C run-time's streams carry bytes as they are, never a CR before each LF.
bool binaryStreams() {
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
  return true;
}

}  // namespace

struct NativeHostParts {
  explicit NativeHostParts(int argc)
      : environment(parametersOf(argc)),
        process(*console),
        host{files, clock, environment, *console, probes, spawner, process} {}

  // A console that can no longer show the run ends it as a failed write of a file the run
  // needs does: the report on the error stream, the cleanups, exit code 101.
  void outputFailed() {
    (void)writeStandard(2, std::string("MELDITOR: run-time error ") +
                               std::to_string(DosError::kDiskWrite) + " (" +
                               dosErrorName(DosError::kDiskWrite) +
                               ") during write: standard output\n");
    process.exit(DosError::kDiskWrite);
  }

  bool streamsBinary = binaryStreams();
  Win32Clock clock = {};  // before the services that wait on it
  Win32FileSystem files{driveMapFromEnvironment(), clock};
  std::unique_ptr<TextConsole> console = makeStandardConsole([this] { outputFailed(); });
  Win32Environment environment;
  Win32Probes probes = {};
  Win32Spawner spawner{clock};
  NativeProcess process;
  Host host;
};

NativeHost::NativeHost(int argc, char**) : parts_(std::make_unique<NativeHostParts>(argc)) {
  installConsoleCtrlCleanup();
}

NativeHost::~NativeHost() = default;

Host& NativeHost::host() { return parts_->host; }
