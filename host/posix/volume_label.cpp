/*
 * Finds a label by device number. stat on the host path gives the st_dev of the filesystem holding
 * it; each link is then followed by stat until one leads to a block device whose st_rdev is that
 * number. The label is that link's name, decoded. When nothing matches, the result is nullopt.
 */
#include "host/posix/volume_label.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Shortens a path until it reaches "/", which ends the caller's loop: "/a/b" gives "/a", then "/".
// A relative name without a slash also gives "/".
std::string parentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string decodeLabelLinkName(std::string_view name) {
  std::string decoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Both digits must lie inside the name: in "END\x2" the backslash is at 3 and the size is 6,
    // so it is copied as it stands.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      int high = hexValue(name[i + 2]);
      int low = hexValue(name[i + 3]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 3;
        continue;
      }
    }
    decoded += name[i];
  }
  return decoded;
}

std::optional<std::string> filesystemLabel(const std::string& hostPath,
                                           const std::string& linkDir) {
  // The label belongs to the drive, not the directory: a directory that is not there
  // (yet) lies on the filesystem of its nearest existing ancestor.
  std::string path = hostPath.empty() ? std::string("/") : hostPath;
  struct stat held = {};
  while (::stat(path.c_str(), &held) != 0) {
    if (path == "/") return std::nullopt;
    path = parentOf(path);
  }

  DIR* dir = ::opendir(linkDir.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir promises no order, so sorting settles which of two links to one device wins.
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    struct stat device = {};
    std::string link = linkDir + "/" + name;
    if (::stat(link.c_str(), &device) != 0) continue;
    if (S_ISBLK(device.st_mode) && device.st_rdev == held.st_dev) {
      return decodeLabelLinkName(name);
    }
  }
  return std::nullopt;
}
