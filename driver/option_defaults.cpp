#include "driver/option_defaults.h"

#include <algorithm>
#include <optional>

#include "support/startup_hints.h"
#include "support/text_helpers.h"

namespace {

// A directory text from the environment, cut to 78, ending in a separator.
PString<78> directoryFrom(std::string_view value) {
  PString<78> dir(value);
  if (dir.empty() || !isPathSeparator(dir.back())) dir.append(separatorFor(dir.view()));
  return dir;
}

// A number of seconds in decimal digits alone (nothing for any other text), held at a
// value far beyond any wait anyone means.
std::optional<std::uint64_t> wholeSeconds(std::string_view text) {
  constexpr std::uint64_t kFarBeyond = 999999999;
  if (text.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = std::min<std::uint64_t>(kFarBeyond, seconds * 10 + static_cast<std::uint64_t>(c - '0'));
  }
  return seconds;
}

}  // namespace

void setOptionDefaults(Host& host, RunOptions& options) {
  PString<36> uploader = options.uploaderName;
  options = RunOptions{};
  options.uploaderName = uploader;

  PString<78> temp(host.environment.get("TEMP"));
  if (temp.empty()) temp = host.files.currentDirectory();
  options.tempDir = directoryFrom(temp.view());
  // TEMP names the host's own directory where the host says so (Windows), whatever
  // MLDDRIVES maps; the BBS's paths, MLDDUPE's among them, keep their mapping.
  host.files.setHostTempDirectory(options.tempDir.view());

  PString<78> dupe(host.environment.get("MLDDUPE"));
  if (dupe.empty()) dupe = options.tempDir;
  options.dupeDir = directoryFrom(dupe.view());

  // Whole seconds, else the default; 0 gives up at once.
  std::string lockWait = host.environment.get("MLDLOCKWAIT");
  if (std::optional<std::uint64_t> wait = wholeSeconds(lockWait)) {
    options.lockWaitSeconds = static_cast<std::uint32_t>(*wait);
  } else if (!lockWait.empty()) {
    hintBadSeconds(host, {"MLDLOCKWAIT", 0, options.lockWaitSeconds}, lockWait);
  }

  std::string seconds = host.environment.get("MLDARCTIME");
  if (!seconds.empty()) {
    std::optional<std::uint64_t> limit = wholeSeconds(seconds);
    if (limit && *limit >= 1 && *limit <= RunOptions::kMostArchiverSeconds) {
      options.archiverTimeLimitSeconds = static_cast<std::uint32_t>(*limit);
    } else {
      hintBadSeconds(host,
                     {"MLDARCTIME", RunOptions::kMostArchiverSeconds,
                      RunOptions::kDefaultArchiverSeconds},
                     seconds);
    }
  }
}
