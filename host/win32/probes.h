// The machine probes on Windows: no interrupt and no low memory can be reached, so every
// such probe fails; the processor passes the flags test; free memory is the available
// physical memory; the system is Windows with the version the kernel reports.
#pragma once

#include "host/probes.h"

class Win32Probes : public Probes {
 public:
  bool interrupt(std::uint8_t number, Registers& registers) override;
  bool readMemory(std::uint32_t linearAddress, std::uint8_t* out, std::uint32_t count) override;
  std::uint16_t flagsAfterClearingHighBits() override;
  FreeMemory freeMemory() override;
  HostSystemName hostSystem() override;
};
