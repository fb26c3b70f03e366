// The program's entry: its identity (version, release date, default uploader), the
// banner and usage screen, the processor and memory checks, and the fixed start-up
// sequence that ends in the area walk.
#pragma once

#include <cstdint>

#include "host/host.h"
#include "support/pstring.h"

namespace Identity {
inline constexpr std::uint16_t kVersion = 0x010A;  // major 1, minor 10
inline constexpr std::uint8_t kMajor = kVersion >> 8;
inline constexpr std::uint8_t kMinor = kVersion & 0xFF;
inline constexpr const char* kVersionSuffix = "";
inline constexpr const char* kReleaseDate = "June 7, 1996";
inline constexpr std::uint32_t kMinimumFreeBytes = 40752;
}  // namespace Identity

// "MLD 1.10": the uploader text of runs without -U.
PString<36> defaultUploaderText();
// "1.10" and the suffix.
Text versionText();

// Writes the banner; with the usage flag the usage lines follow and the run ends (1).
void showBanner(const Host& host, bool withUsage);
[[noreturn]] void showUsageAndExit(const Host& host);
bool processorIs286(Probes& probes);

[[noreturn]] void runProgram(Host& host);
