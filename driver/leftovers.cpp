#include "driver/leftovers.h"

#include <string>
#include <vector>

#include "filebase/partial_copies.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kPrefix = "MELDITOR: hint: ";
constexpr std::size_t kNamesShown = 5;

// The names, the first few of them when there are many.
std::string namesText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  if (names.size() > kNamesShown) {
    text += " and " + std::to_string(names.size() - kNamesShown) + " more";
  }
  return text;
}

// The directory without its closing separator, as a directory path is given to a host.
std::string withoutSeparator(std::string_view dir) {
  std::string text(dir);
  if (text.size() > 1 && isPathSeparator(text.back()) && text[text.size() - 2] != ':') {
    text.pop_back();
  }
  return text;
}

}  // namespace

void clearLeftovers(const Host& host, const RunOptions& options) {
  const std::string dupeDir(options.dupeDir.view());
  if (!dupeDir.empty()) {
    // Over a dry run's file system the removal is the run's own, in memory.
    std::vector<std::string> parts = removeLeftPartialCopies(host.files, dupeDir);
    if (!parts.empty()) {
      host.console.errorLine(std::string(kPrefix) + "removed " + namesText(parts) + " from " +
                             dupeDir +
                             (parts.size() == 1 ? ": the part of a duplicate's copy"
                                                : ": parts of duplicates' copies") +
                             " that a run cut short left there");
    }
  }
  const std::string tempDir(options.tempDir.view());
  if (tempDir.empty()) return;
  std::vector<std::string> dirs;
  if (!host.files
           .clearAbandonedPrivateDirectories(withoutSeparator(tempDir), options.dryRun == 0, &dirs)
           .ok() ||
      dirs.empty()) {
    return;
  }
  host.console.errorLine(std::string(kPrefix) + "removed " + namesText(dirs) + " from " +
                         tempDir +
                         (dirs.size() == 1 ? ": the extraction directory of a run"
                                           : ": extraction directories of runs") +
                         " no longer alive");
}
