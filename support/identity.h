// The program's identity: its version, release date and the uploader text of runs
// without -U, as the banner, the log and the records show them.
#pragma once

#include <cstdint>

#include "support/pstring.h"

// The build gives the version (CMake's project version): major and minor for the banner
// and the records, the whole of it for --version.
#if !defined(MELDITOR_VERSION) || !defined(MELDITOR_VERSION_MAJOR) || !defined(MELDITOR_VERSION_MINOR)
#error "MELDITOR_VERSION, MELDITOR_VERSION_MAJOR and MELDITOR_VERSION_MINOR come from the build"
#endif

namespace Identity {
inline constexpr std::uint16_t kVersion =
    (MELDITOR_VERSION_MAJOR << 8) | MELDITOR_VERSION_MINOR;  // 0x010A: major 1, minor 10
static_assert(MELDITOR_VERSION_MAJOR < 256 && MELDITOR_VERSION_MINOR < 256);
inline constexpr const char* kFullVersion = MELDITOR_VERSION;  // "1.10.0"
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
