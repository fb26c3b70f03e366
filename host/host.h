// host/: every call into the operating system. This folder holds the interfaces the
// program uses (this one, the file system, spawner, clock, console device, probes,
// environment) and the portable pieces (DOS names and error numbers, the drive map, code
// page 437, the text console and its screen model, cmd.exe quoting, the command tail, the
// lock's retries); host/posix/ and host/win32/ hold each platform's implementations, which
// only host/native_*.h reach.
//
// The host: every service the program takes from the operating system, bundled. The
// program-wide records hold a reference to it; tests hand in fakes.
#pragma once

#include <functional>
#include <vector>

#include "host/clock.h"
#include "host/console_device.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/probes.h"
#include "host/spawner.h"

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Ends the process with the exit code, after the console has been flushed and the
  // cleanups have run, the one registered last first.
  [[noreturn]] virtual void exit(int code) = 0;
  // Something to undo however the run ends (a directory the run made for itself).
  virtual void atExit(std::function<void()> cleanup) = 0;
};

// Runs the cleanups, the one registered last first, and forgets them.
inline void runCleanups(std::vector<std::function<void()>>& cleanups) {
  while (!cleanups.empty()) {
    std::function<void()> cleanup = std::move(cleanups.back());
    cleanups.pop_back();
    if (cleanup) cleanup();
  }
}

struct Host {
  FileSystem& files;
  Clock& clock;
  Environment& environment;
  ConsoleDevice& console;
  Probes& probes;
  Spawner& spawner;
  ProcessControl& process;
};
