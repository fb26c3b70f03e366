#include "toss/volume_label_check.h"

#include <optional>
#include <string>

#include "support/text_helpers.h"

bool volumeLabelMatches(FileSystem& files, std::string_view pattern, std::string_view label) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (isPathSeparator(pattern[i]) || pattern[i] == ':') cut = i + 1;
  }
  std::string_view directory = pattern.substr(0, cut);
  std::optional<std::string> found = files.volumeLabel(directory.empty() ? "." : directory);
  // DOS finds no label entry for a disc without a label; an empty text is no label either.
  if (!found || found->empty()) return false;
  std::string name = *found;
  if (name.size() > 8) name.erase(8, 1);
  return name == label;
}
