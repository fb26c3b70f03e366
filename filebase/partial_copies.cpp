#include "filebase/partial_copies.h"

#include <memory>

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool isPartialCopyName(std::string_view name) {
  constexpr std::string_view kForm = "~MLD####.TMP";
  if (name.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    bool fits = kForm[i] == '#' ? name[i] >= '0' && name[i] <= '9' : upper(name[i]) == kForm[i];
    if (!fits) return false;
  }
  return true;
}

std::vector<std::string> removeLeftPartialCopies(FileSystem& files, std::string_view dir) {
  std::vector<std::string> removed;
  std::vector<DirEntry> found;
  if (!files.findFiles(std::string(dir) + "~MLD????.TMP", &found).ok()) return removed;
  for (const DirEntry& entry : found) {
    if (!isPartialCopyName(entry.name)) continue;
    const std::string path = std::string(dir) + entry.name;
    // A copy being made holds its file's lock: a run of another installation that moves
    // its duplicates into the same directory.
    std::unique_ptr<FileLock> lock;
    if (!files.lockFile(path, 0, &lock).ok() || !lock) continue;
    if (files.remove(path).ok()) removed.push_back(entry.name);
  }
  return removed;
}
