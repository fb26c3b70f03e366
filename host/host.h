// The host: every service the program takes from the operating system, bundled. The
// program-wide records hold a reference to it; tests hand in fakes.
#pragma once

#include "host/clock.h"
#include "host/console_device.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/probes.h"
#include "host/spawner.h"

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Ends the process with the exit code, after the console has been flushed.
  [[noreturn]] virtual void exit(int code) = 0;
};

struct Host {
  FileSystem& files;
  Clock& clock;
  Environment& environment;
  ConsoleDevice& console;
  Probes& probes;
  Spawner& spawner;
  ProcessControl& process;
};
