/*
 * Turns program paths into host paths and takes host paths apart by text alone, without asking the
 * file system. win32HostPath cleans the components first and then puts the mapped directory, the
 * drive letter or the current directory in front.
 */
#include "host/win32_path.h"

#include "host/dos_names.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The components in their DOS form, joined with '\'; a separator at the start or the end
// is kept.
std::string dosComponents(std::string_view path) {
  std::string out;
  if (!path.empty() && isSeparator(path.front())) out += '\\';
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    std::string_view component = path.substr(start, end - start);
    if (!component.empty()) {
      // Runs of separators shrink to one: "A//B" gives "A\B".
      if (!out.empty() && out.back() != '\\') out += '\\';
      // The dot names are kept from the DOS name form, which treats a dot as the start of an
      // extension.
      bool dots = component == "." || component == "..";
      out += dots ? std::string(component) : dosNameForm(component);
    }
    start = end + 1;
  }
  if (path.size() > 1 && isSeparator(path.back()) && out.back() != '\\') out += '\\';
  return out;
}

}  // namespace

std::string win32HostPath(const DriveMap& drives, std::string_view path,
                          const std::string& currentDir) {
  if (hasDrive(path)) {
    std::string rest = dosComponents(path.substr(2));
    // Leading separators are dropped before joining, so with C mapped to D:\OLDBBS, "C:\" gives
    // the directory itself and "C:\FILES" gives D:\OLDBBS\FILES.
    if (const DriveEntry* drive = driveOf(drives, path); drive != nullptr) {
      std::string dir = drive->hostDir;
      while (rest.starts_with("\\")) rest.erase(0, 1);
      return rest.empty() ? dir : win32Join(dir, rest);
    }
    std::string letter(1, upperAscii(path[0]));
    return letter + ":" + rest;
  }
  // Without a drive, a rooted path stays rooted and ignores the current directory.
  if (!path.empty() && isSeparator(path[0])) return dosComponents(path);
  std::string rest = dosComponents(path);
  return rest.empty() ? currentDir : win32Join(currentDir, rest);
}

bool win32PathInside(std::string_view path, std::string_view dir) {
  while (dir.size() > 1 && isSeparator(dir.back())) dir.remove_suffix(1);
  // An empty directory contains nothing.
  if (dir.empty() || path.size() < dir.size()) return false;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    char a = path[i];
    char b = dir[i];
    if (isSeparator(a) && isSeparator(b)) continue;
    if (upperAscii(a) != upperAscii(b)) return false;
  }
  // A match must end at a component boundary: after "C:\Temp", the path "C:\TempFiles" goes on
  // with "F" and is outside. The middle test serves a directory that is a lone separator, which
  // the trimming above keeps.
  return path.size() == dir.size() || isSeparator(dir.back()) || isSeparator(path[dir.size()]);
}

std::string win32ParentOf(const std::string& hostPath) {
  std::size_t cut = hostPath.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  // The separator stays for a drive root, because "C:" alone would mean the current directory of
  // that drive.
  if (cut == 2 && hasDrive(hostPath)) return hostPath.substr(0, 3);
  if (cut == 0) return hostPath.substr(0, 1);
  return hostPath.substr(0, cut);
}

std::string win32NameOf(const std::string& hostPath) {
  std::size_t cut = hostPath.find_last_of("\\/");
  return cut == std::string::npos ? hostPath : hostPath.substr(cut + 1);
}

std::string win32Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  // A directory that ends in a separator gets no second one.
  return isSeparator(dir.back()) ? dir + std::string(name) : dir + "\\" + std::string(name);
}
