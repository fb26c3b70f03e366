#include "host/drive_map.h"

#include <cstdlib>

namespace {

int driveIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The drive index of a path that begins with "X:", or -1.
int driveIndexOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return -1;
  return driveIndex(path[0]);
}

// Appends the components of a path text to a host path, one '/' between components;
// empty components (doubled or trailing separators) are dropped.
void appendComponents(std::string& host, std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (end > start) {
      if (host.empty() || host.back() != '/') host += '/';
      host.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
}

}  // namespace

DriveMap parseDriveMap(std::string_view mlddrives) {
  DriveMap map;
  std::size_t start = 0;
  while (start <= mlddrives.size()) {
    std::size_t end = mlddrives.find(';', start);
    if (end == std::string_view::npos) end = mlddrives.size();
    std::string_view entry = trimBlanks(mlddrives.substr(start, end - start));
    start = end + 1;

    if (entry.size() < 3 || entry[1] != '=') continue;
    int index = driveIndex(entry[0]);
    if (index < 0) continue;
    std::string_view rest = entry.substr(2);
    std::optional<std::string> label;
    std::size_t bar = rest.find('|');
    if (bar != std::string_view::npos) {
      std::string_view labelText = rest.substr(bar + 1);
      if (!labelText.empty()) label = std::string(labelText);
      rest = rest.substr(0, bar);
    }
    if (rest.empty()) continue;
    // A later entry for the same letter replaces an earlier one.
    map.drives[static_cast<std::size_t>(index)] = DriveEntry{std::string(rest), label};
  }
  return map;
}

DriveMap driveMapFromEnvironment() {
  const char* mlddrives = std::getenv("MLDDRIVES");
  return parseDriveMap(mlddrives == nullptr ? "" : mlddrives);
}

std::optional<std::string> toHostPath(const DriveMap& map, std::string_view path,
                                      std::string_view currentDir) {
  int index = driveIndexOf(path);
  const DriveEntry* drive = nullptr;
  if (index >= 0) {
    const std::optional<DriveEntry>& entry = map.drives[static_cast<std::size_t>(index)];
    if (!entry) return std::nullopt;
    drive = &*entry;
  }
  std::string host = "/";
  // Room for the whole result at once: it is built from at most these three.
  host.reserve(3 + currentDir.size() + path.size() + (drive ? drive->hostDir.size() : 0));
  if (drive) {
    // There is no current directory per drive: "C:NAME" starts at the drive's root too.
    path.remove_prefix(2);
    if (!drive->hostDir.starts_with('/')) appendComponents(host, currentDir);
    appendComponents(host, drive->hostDir);
  } else if (path.empty() || !isSeparator(path.front())) {
    appendComponents(host, currentDir);
  }
  appendComponents(host, path);
  return host;
}

const DriveEntry* driveOf(const DriveMap& map, std::string_view path) {
  int index = driveIndexOf(path);
  if (index < 0) return nullptr;
  const std::optional<DriveEntry>& drive = map.drives[static_cast<std::size_t>(index)];
  return drive ? &*drive : nullptr;
}
