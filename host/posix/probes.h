// The machine probes on a POSIX host: no interrupt and no low memory can be reached, so
// every such probe fails; the processor passes the flags test; free memory is the host's
// available memory; the host system names itself through uname.
#pragma once

#include <string_view>

#include "host/probes.h"

class PosixProbes : public Probes {
 public:
  bool interrupt(std::uint8_t number, Registers& registers) override;
  bool readMemory(std::uint32_t linearAddress, std::uint8_t* out, std::uint32_t count) override;
  std::uint16_t flagsAfterClearingHighBits() override;
  FreeMemory freeMemory() override;
  HostSystemName hostSystem() override;
};

// The host system's name from uname's system name and release ("Linux", "6.1.0-18-amd64"
// give "Linux", "LNX", 6, 1).
HostSystemName hostSystemFromUname(std::string_view sysname, std::string_view release);
