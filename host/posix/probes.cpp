/*
 * Answers questions about the machine from what the system reports at the time of the call,
 * keeping nothing between calls. Free memory comes from /proc/meminfo first, and from a system
 * call only when that yields 0. The uname call is kept apart from the parsing of its strings,
 * which therefore works on any two texts.
 */
#include "host/posix/probes.h"

#include <sys/utsname.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysinfo.h>
#endif

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Reads a run of decimal digits at *pos, clamped to 16 bits; 0 when there are none.
std::uint16_t readNumber(std::string_view text, std::size_t* pos) {
  std::uint32_t value = 0;
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(text[*pos] - '0');
    // Clamping at each digit keeps the next step at 655359 or less, far inside 32 bits. Digits
    // past the clamp are still consumed, so *pos ends after the whole number.
    if (value > std::numeric_limits<std::uint16_t>::max()) value = 65535;
    ++*pos;
  }
  return static_cast<std::uint16_t>(value);
}

// MemAvailable of /proc/meminfo in bytes, or 0 when it is not there.
std::uint64_t memAvailableBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // The label is 13 characters long, and the stream skips the blanks after it: 2048 kB gives
    // 2097152.
    std::istringstream fields(line.substr(13));
    std::uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return 0;
}

}  // namespace

bool PosixProbes::interrupt(std::uint8_t, Registers&) { return false; }

bool PosixProbes::readMemory(std::uint32_t, std::uint8_t*, std::uint32_t) { return false; }

// Bits 12 to 15 stay clear, as on an 80286 or later processor.
std::uint16_t PosixProbes::flagsAfterClearingHighBits() { return 0x0002; }

FreeMemory PosixProbes::freeMemory() {
  std::uint64_t available = memAvailableBytes();
#if defined(__linux__)
  if (available == 0) {
    struct sysinfo info = {};
    if (::sysinfo(&info) == 0) {
      // freeram counts units of mem_unit bytes; widening it first keeps the product from
      // overflowing where long has 32 bits.
      available = static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
    }
  }
#else
  if (available == 0) {
    long pages = ::sysconf(_SC_AVPHYS_PAGES);
    long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0) {
      available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageBytes);
    }
  }
#endif
  // Both fields get the one figure, 0 when no source answered.
  return FreeMemory{available, available};
}

HostSystemName PosixProbes::hostSystem() {
  struct utsname name = {};
  if (::uname(&name) != 0) return hostSystemFromUname("", "");
  return hostSystemFromUname(name.sysname, name.release);
}

HostSystemName hostSystemFromUname(std::string_view sysname, std::string_view release) {
  HostSystemName system;
  system.name = std::string(sysname);
  if (sysname == "Linux") {
    system.shortName = "LNX";
  } else {
    // A name shorter than three characters is taken whole; "FreeBSD" gives "FRE".
    for (char c : sysname.substr(0, 3)) {
      system.shortName += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  std::size_t pos = 0;
  system.major = readNumber(release, &pos);
  // The minor number is read only directly after the major's dot: "14.1-RELEASE" gives 14 and 1.
  if (pos < release.size() && release[pos] == '.') {
    ++pos;
    system.minor = readNumber(release, &pos);
  }
  return system;
}
