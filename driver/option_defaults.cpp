#include "driver/option_defaults.h"

#include <algorithm>

#include "support/text_helpers.h"

namespace {

// A directory text from the environment, cut to 78, ending in a separator.
PString<78> directoryFrom(std::string_view value) {
  PString<78> dir(value);
  if (dir.empty() || !isPathSeparator(dir.back())) dir.append(separatorFor(dir.view()));
  return dir;
}

// Whole seconds in decimal digits; anything else (empty, a sign, a fraction) leaves the
// default. A longer wait than anyone means is cut to some thirty years.
std::uint32_t lockWaitFrom(std::string_view value, std::uint32_t fallback) {
  constexpr std::uint32_t kLongest = 999999999;
  if (value.empty()) return fallback;
  std::uint64_t seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return fallback;
    seconds = std::min<std::uint64_t>(kLongest, seconds * 10 + static_cast<std::uint64_t>(c - '0'));
  }
  return static_cast<std::uint32_t>(seconds);
}

}  // namespace

void setOptionDefaults(Host& host, RunOptions& options) {
  PString<36> uploader = options.uploaderName;
  options = RunOptions{};
  options.uploaderName = uploader;

  PString<78> temp(host.environment.get("TEMP"));
  if (temp.empty()) temp = host.files.currentDirectory();
  options.tempDir = directoryFrom(temp.view());

  PString<78> dupe(host.environment.get("MLDDUPE"));
  if (dupe.empty()) dupe = options.tempDir;
  options.dupeDir = directoryFrom(dupe.view());

  options.lockWaitSeconds =
      lockWaitFrom(host.environment.get("MLDLOCKWAIT"), options.lockWaitSeconds);
}
