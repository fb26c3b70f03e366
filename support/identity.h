// The program's identity: its version, release date and the uploader text of runs
// without -U, as the banner, the log and the records show them.
#pragma once

#include <cstdint>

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
