// The real host on a POSIX system: files, clock, environment, console, probes, spawn and
// process control, built once by main().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

struct PosixHostParts;

class PosixHost {
 public:
  PosixHost(int argc, char** argv);
  ~PosixHost();
  Host& host();

 private:
  std::unique_ptr<PosixHostParts> parts_;
};
