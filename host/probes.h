// The machine probes: software interrupts of DOS, the BIOS and the multiplexer, a read of
// low memory, the processor's flags test and free memory. On a host where a probe cannot
// be made, interrupt() returns false and the caller counts the probe as failed.
#pragma once

#include <cstdint>
#include <string>

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t es = 0;
  std::uint16_t di = 0;
};

struct FreeMemory {
  std::uint64_t totalBytes = 0;
  std::uint64_t largestBlockBytes = 0;
};

// What the host system calls itself, for the texts of environment kind 0 when no DOS
// version can be asked ("Linux", "LNX", 6, 1).
struct HostSystemName {
  std::string name = {};
  std::string shortName = {};
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
};

class Probes {
 public:
  virtual ~Probes() = default;
  // Calls software interrupt `number` with the registers; false when it cannot be made.
  virtual bool interrupt(std::uint8_t number, Registers& registers) = 0;
  // Reads count bytes of memory at a linear address; false when that cannot be done.
  virtual bool readMemory(std::uint32_t linearAddress, std::uint8_t* out,
                          std::uint32_t count) = 0;
  // The flags register as read back after its bits 12 to 15 were cleared and loaded.
  virtual std::uint16_t flagsAfterClearingHighBits() = 0;
  virtual FreeMemory freeMemory() = 0;
  virtual HostSystemName hostSystem() = 0;
};
