// Which operating environment the program runs under, detected once at start-up through
// the machine probes, and the SHARE test. Both are only reported, never acted on.
#pragma once

#include <cstdint>

#include "host/probes.h"
#include "support/pstring.h"

enum class EnvironmentKind : std::uint8_t {
  kPlainDos = 0,
  kDesqView = 1,
  kTopView = 2,
  kOs2 = 3,
  kWindowsEnhanced = 4,
  kDoubleDos = 5,
  kWindowsStandard = 6,
  kTaskSwitcher = 7,
  kMdosPlus = 8,
  kInt15Host = 9,
  kDosVersion30 = 10,
};

EnvironmentKind detectEnvironment(Probes& probes);
// Major number in the high byte, minor in the low byte; 0 where none is known.
std::uint16_t environmentVersion(Probes& probes, EnvironmentKind kind);
bool shareLoaded(Probes& probes);

// The run summary's text ("DOS v6.22", "WINDOWS v3.10", ...), at most 14 characters.
PString<14> environmentSummaryText(Probes& probes, EnvironmentKind kind);
// The log header's text before its ")" ("DOS (6.22", "DESQ (2.2"), at most 9 characters.
PString<9> environmentLogText(Probes& probes, EnvironmentKind kind);
