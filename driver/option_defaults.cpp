#include "driver/option_defaults.h"

#include "support/setup_hints.h"
#include "support/text_helpers.h"

namespace {

// A directory text from the environment, cut to 78, ending in a separator.
PString<78> directoryFrom(std::string_view value) {
  PString<78> dir(value);
  if (dir.empty() || !isPathSeparator(dir.back())) dir.append(separatorFor(dir.view()));
  return dir;
}

// A number of seconds from 1 to mostSeconds, in decimal digits alone; 0 for any other
// text.
std::uint32_t secondsFrom(std::string_view text, std::uint32_t mostSeconds) {
  if (text.empty()) return 0;
  std::uint64_t seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
    if (seconds > mostSeconds) return 0;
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

  std::string seconds = host.environment.get("MLDARCTIME");
  if (!seconds.empty()) {
    std::uint32_t limit = secondsFrom(seconds, RunOptions::kMostArchiverSeconds);
    if (limit != 0) {
      options.archiverTimeLimitSeconds = limit;
    } else {
      hintBadSeconds(host, "MLDARCTIME", seconds, RunOptions::kMostArchiverSeconds,
                     RunOptions::kDefaultArchiverSeconds);
    }
  }
}
