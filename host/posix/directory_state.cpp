#include "host/directory_state.h"

#include <sys/stat.h>
#include <unistd.h>

DirectoryState directoryStateAt(const std::string& hostPath) {
  std::string path = hostPath;
  // "name/" would follow a link that the entry itself is.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat entry = {};
  if (::lstat(path.c_str(), &entry) != 0) return DirectoryState::kMissing;
  if (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &entry) != 0) {
    return DirectoryState::kDanglingLink;
  }
  if (!S_ISDIR(entry.st_mode)) return DirectoryState::kNotDirectory;
  // No write bit for anyone is the read-only attribute, also for root (who could write);
  // access() adds a read-only filesystem and another owner's directory.
  if ((entry.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK | X_OK) != 0) {
    return DirectoryState::kReadOnly;
  }
  return DirectoryState::kWritable;
}
