#include "host/posix/signal_safe_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>  // renameat

namespace {

constexpr std::size_t kEntryBytes = 4096;
// A pass that removes something is followed by another (a name moved up, or an entry a
// file system did not list again after a removal); this many passes of one directory at
// the most, so that the removal ends even while something else keeps adding names.
constexpr int kPassesPerDirectory = 1024;

// One open directory of the walk and the entries last read from it. Level 0 is the top.
struct Level {
  int fd = -1;
  alignas(8) char entries[kEntryBytes] = {};
};

Level levels[kSignalSafeRemovalDepth];
unsigned long movedUp = 0;  // names given to directories moved up, never used twice

bool isDots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The decimal digits of value after text[at], with a terminating zero; text holds 32 bytes.
void appendNumber(char* text, std::size_t at, unsigned long value) {
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < sizeof digits);
  while (count > 0 && at < 31) text[at++] = digits[--count];
  text[at] = '\0';
}

// An archive can carry a directory without rights for its owner, which would keep its
// entries; the owner gets them back through the open handle, never through a name.
void letOwnerEmpty(int fd) {
  struct stat st = {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) {
    (void)::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
  }
}

// Opens the directory name in parent, never through a link. One its owner may not read
// is first given the rights through a handle that names it without reading it.
int openDirectoryAt(int parent, const char* name) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(parent, name, kFlags);
  if (fd < 0 && errno == EACCES) {
    int handle = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle >= 0) {
      char procPath[32] = "/proc/self/fd/";
      appendNumber(procPath, 14, static_cast<unsigned long>(handle));
      (void)::chmod(procPath, S_IRWXU);
      ::close(handle);
      fd = ::openat(parent, name, kFlags);
    }
  }
  if (fd >= 0) letOwnerEmpty(fd);
  return fd;
}

// Moves a directory too deep to enter into the top directory under a fresh name.
bool moveUp(int depth, const char* name) {
  char fresh[32] = "~MLDDEEP";
  for (int attempt = 0; attempt < 16; ++attempt) {
    appendNumber(fresh, 8, ++movedUp);
    if (::renameat(levels[depth].fd, name, levels[0].fd, fresh) == 0) return true;
    // A name taken already (by a file, or a directory with entries) gives way to the next.
    if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOTDIR && errno != EISDIR) {
      return false;
    }
  }
  return false;
}

void emptyLevel(int depth);

// Removes one entry of the directory at depth: a file or link at once, a directory once
// it is empty. Returns whether it is gone (or moved up).
bool removeEntry(int depth, const char* name) {
  int dir = levels[depth].fd;
  if (::unlinkat(dir, name, 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) return true;
  if (errno != ENOTEMPTY && errno != EEXIST) return false;
  if (depth + 1 >= kSignalSafeRemovalDepth) return moveUp(depth, name);
  int inner = openDirectoryAt(dir, name);
  if (inner < 0) return false;
  levels[depth + 1].fd = inner;
  emptyLevel(depth + 1);
  ::close(inner);
  levels[depth + 1].fd = -1;
  return ::unlinkat(dir, name, AT_REMOVEDIR) == 0;
}

// Removes what the directory at depth holds, pass after pass while a pass removes
// something. Each level reads into its own buffer, so a level below leaves it intact.
void emptyLevel(int depth) {
  Level& level = levels[depth];
  for (int pass = 0; pass < kPassesPerDirectory; ++pass) {
    if (::lseek(level.fd, 0, SEEK_SET) < 0) return;
    bool removed = false;
    for (;;) {
      long got = ::syscall(SYS_getdents64, level.fd, level.entries, kEntryBytes);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(level.entries + at);
        at += entry->d_reclen;
        if (!isDots(entry->d_name) && removeEntry(depth, entry->d_name)) removed = true;
      }
    }
    if (!removed) return;
  }
}

// The last name of the path is MLD and six characters (the private directory's pattern).
bool namesPrivateDirectory(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (*at == '/') name = at + 1;
  }
  if (name[0] != 'M' || name[1] != 'L' || name[2] != 'D') return false;
  std::size_t length = 3;
  while (name[length] != '\0') ++length;
  return length == 9;
}

}  // namespace

bool removePrivateDirectoryTree(const char* hostPath) {
  if (!namesPrivateDirectory(hostPath)) return false;
  int top = ::open(hostPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) return false;
  struct stat st = {};
  if (::fstat(top, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(top);
    return false;
  }
  letOwnerEmpty(top);
  levels[0].fd = top;
  emptyLevel(0);
  ::close(top);
  levels[0].fd = -1;
  return ::rmdir(hostPath) == 0;
}
