#include "driver/option_defaults.h"

#include "support/text_helpers.h"

namespace {

// A directory text from the environment, cut to 78, ending in a separator.
PString<78> directoryFrom(std::string_view value) {
  PString<78> dir(value);
  if (dir.empty() || !isPathSeparator(dir.back())) dir.append(separatorFor(dir.view()));
  return dir;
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
}
