#include "host/posix/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "host/dos_names.h"
#include "host/lock_retry.h"
#include "host/posix/private_directory_mark.h"
#include "host/posix/signal_cleanup.h"
#include "host/posix/volume_label.h"

namespace {

constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
// One pread or pwrite moves at most this much; longer transfers loop.
constexpr std::size_t kMaxTransferBytes = std::size_t{1} << 30;

std::string parentOf(const std::string& hostPath) {
  std::size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

bool isDirectoryAt(const std::string& hostPath) {
  struct stat st = {};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// No write bit for anyone: the DOS read-only attribute.
bool isReadOnly(mode_t mode) { return (mode & 0222) == 0; }

// Looks each component of a host path up in its directory. Once a component matches
// nothing, the rest keep the program's spelling: those names are yet to be created.
// Directories already looked up are taken from the cache (mapped prefix to its host
// spelling): a run opens the same few directories for every entry, and the program
// never creates, renames or removes a directory.
// With verifyLast false the last component keeps its spelling unlooked-at (unless it is a
// known directory): for an operation that tries that spelling first and looks the name up
// only when the host finds nothing under it.
// With lastMissing the caller has just found no file under the last component's own
// spelling, so it is looked up among the other spellings at once.
// The directory part of a path is taken whole from the last one resolved when it is the
// same and was resolved from the cache alone: with no host call made, the loop below
// would give the same spelling again, as the cache only grows until it is dropped.
std::string resolveLetterCase(const std::string& mapped, ResolvedDirectories& directories,
                              DirectoryIndexes& indexes, bool verifyLast, bool lastMissing) {
  std::string resolved;
  bool lookingUp = true;
  std::size_t start = 0;
  const std::size_t lastSlash = mapped.rfind('/');
  const std::string_view dirPart = lastSlash == std::string::npos || lastSlash == 0
                                       ? std::string_view()
                                       : std::string_view(mapped).substr(0, lastSlash);
  if (!dirPart.empty() && directories.lastHeld && directories.lastMapped == dirPart) {
    resolved = directories.lastHost;
    start = lastSlash + 1;
  }
  // Whether every component so far came from the cache, no host call made.
  bool fromCacheOnly = true;
  while (start < mapped.size()) {
    std::size_t end = mapped.find('/', start);
    if (end == std::string::npos) end = mapped.size();
    std::string component = mapped.substr(start, end - start);
    const bool last = end >= mapped.size();
    start = end + 1;
    if (component.empty()) continue;

    // The last component's prefix is the whole path, which needs no copy.
    std::string prefixCopy;
    if (!last) prefixCopy = mapped.substr(0, end);
    const std::string& prefix = last ? mapped : prefixCopy;
    bool known = false;
    if (lookingUp) {
      if (auto hit = directories.byMapped.find(prefix); hit != directories.byMapped.end()) {
        resolved = hit->second;
        known = true;
      }
    }
    if (!known) {
      std::string spelled = component;
      if (lookingUp && last && !verifyLast) {
        lookingUp = false;
      } else if (lookingUp && component != "." && component != "..") {
        fromCacheOnly = false;
        struct stat st = {};
        std::string exact = resolved + "/" + component;
        bool knownMissing = last && lastMissing;
        if (!knownMissing && ::lstat(exact.c_str(), &st) == 0) {
          if (S_ISDIR(st.st_mode)) directories.byMapped.emplace(prefix, exact);
        } else {
          bool missing = knownMissing || errno == ENOENT;
          std::string dosName = dosNameForm(component);
          std::optional<std::string> found;
          const std::string dir = resolved.empty() ? std::string("/") : resolved;
          if (missing && !indexes.spellingIn(dir, dosName, &found)) found.reset();
          if (found) {
            spelled = *found;
            std::string foundPath = resolved + "/" + spelled;
            if (!last && ::lstat(foundPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
              directories.byMapped.emplace(prefix, foundPath);
            }
          } else {
            spelled = dosName;  // a file created under this name gets the DOS form
            lookingUp = false;
          }
        }
      }
      resolved += "/";
      resolved += spelled;
    }
    if (end == lastSlash && fromCacheOnly && lookingUp) {
      directories.lastHeld = true;
      directories.lastMapped.assign(dirPart);
      directories.lastHost = resolved;
    }
  }
  return resolved.empty() ? std::string("/") : resolved;
}

DosStamp dosStampOf(time_t seconds) {
  struct tm local = {};
  if (::localtime_r(&seconds, &local) == nullptr) return DosStamp{};
  int year = local.tm_year + 1900;
  // A DOS stamp holds the years 1980 to 2107.
  if (year < 1980) return DosStamp{};
  if (year > 2107) return DosStamp{2107, 12, 31, 23, 59, 58};
  DosStamp stamp;
  stamp.year = static_cast<std::uint16_t>(year);
  stamp.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  stamp.day = static_cast<std::uint16_t>(local.tm_mday);
  stamp.hour = static_cast<std::uint16_t>(local.tm_hour);
  stamp.minute = static_cast<std::uint16_t>(local.tm_min);
  stamp.second = static_cast<std::uint16_t>(std::min(local.tm_sec, 59) & ~1);
  return stamp;
}

// More than the coarsest tick in which a host stamps modification times.
constexpr std::int64_t kStampTickNs = 20'000'000;

FileFacts factsOf(const struct stat& st) {
  timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  FileFacts facts;
  facts.sizeBytes = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  facts.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  facts.device = static_cast<std::uint64_t>(st.st_dev);
  facts.inode = static_cast<std::uint64_t>(st.st_ino);
  facts.links = static_cast<std::uint64_t>(st.st_nlink);
  facts.regular = S_ISREG(st.st_mode);
  facts.settled = facts.modifiedNs + kStampTickNs <
                  static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return facts;
}

int openRetrying(const std::string& hostPath, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status hostFailure(int hostErrno, const std::string& hostPath, bool writing,
                   const char* operation, std::string_view path) {
  bool parentExists = hostErrno == ENOENT && isDirectoryAt(parentOf(hostPath));
  return Status::failure(dosErrorFromErrno(hostErrno, parentExists, writing), operation,
                         std::string(path));
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override {
    std::size_t total = 0;
    while (total < buffer.size()) {
      if (offset > kMaxOffset || total > kMaxOffset - offset) break;  // nothing lies there
      std::size_t chunk = std::min(buffer.size() - total, kMaxTransferBytes);
      ssize_t n = ::pread(fd_, buffer.data() + total, chunk, static_cast<off_t>(offset + total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *got = total;
        return Status::failure(dosErrorFromErrno(errno, true, false), "read", path_);
      }
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    *got = total;
    return Status::success();
  }

  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override {
    std::size_t total = 0;
    while (total < bytes.size()) {
      if (offset > kMaxOffset || total > kMaxOffset - offset) {
        *put = total;
        return Status::failure(DosError::kDiskWrite, "write", path_);
      }
      std::size_t chunk = std::min(bytes.size() - total, kMaxTransferBytes);
      ssize_t n = ::pwrite(fd_, bytes.data() + total, chunk, static_cast<off_t>(offset + total));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *put = total;
        return Status::failure(dosErrorFromErrno(errno, true, true), "write", path_);
      }
      if (n == 0) break;  // the host takes no more
      total += static_cast<std::size_t>(n);
    }
    *put = total;
    return Status::success();
  }

  Status size(std::uint64_t* sizeBytes) override {
    struct stat st = {};
    if (::fstat(fd_, &st) != 0) {
      return Status::failure(dosErrorFromErrno(errno, true, false), "size", path_);
    }
    *sizeBytes = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
    return Status::success();
  }

  Status facts(FileFacts* out) override {
    struct stat st = {};
    if (::fstat(fd_, &st) != 0) {
      return Status::failure(dosErrorFromErrno(errno, true, false), "size", path_);
    }
    *out = factsOf(st);
    return Status::success();
  }

  Status truncate(std::uint64_t sizeBytes) override {
    if (sizeBytes > kMaxOffset) return Status::failure(DosError::kDiskWrite, "truncate", path_);
    int result = -1;
    do {
      result = ::ftruncate(fd_, static_cast<off_t>(sizeBytes));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      return Status::failure(dosErrorFromErrno(errno, true, true), "truncate", path_);
    }
    return Status::success();
  }

  // The kernel copies the bytes from file to file (copy_file_range): no buffer of the
  // program's, one call for a small file. Taken only when the whole length went down;
  // anything else (a file system that cannot, a source that ends early, an error, a full
  // disk) cuts this file back to empty and leaves the copy to the caller, whose own reads
  // and writes meet the same condition and report it as they always do.
  bool takeContentOf(File& source, std::uint64_t length, std::uint64_t* taken) override {
    *taken = 0;
    auto* from = dynamic_cast<PosixFile*>(&source);
    if (from == nullptr || length > kMaxOffset) return false;
    std::uint64_t done = 0;
    while (done < length) {
      off_t in = static_cast<off_t>(done);
      off_t out = static_cast<off_t>(done);
      std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kMaxTransferBytes));
      ssize_t n = ::copy_file_range(from->fd_, &in, fd_, &out, chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::uint64_t>(n);
    }
    if (done == length) {
      *taken = length;
      return true;
    }
    // The caller's copy writes from the first byte on, over whatever went down here.
    if (done > 0) (void)truncate(0);
    return false;
  }

  const std::string& path() const override { return path_; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_ = {};
};

// The lock lives as long as the descriptor it was taken on.
class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(std::unique_ptr<File> file) : file_(std::move(file)) {}

 private:
  std::unique_ptr<File> file_ = {};
};

// Tries flock(2) until waitMs have passed: 0 when the lock is taken, EWOULDBLOCK when
// another holder kept it, else the error.
int lockWithin(Clock& clock, int fd, std::uint64_t waitMs) {
  int error = 0;
  const LockTry result = retryLock(clock, waitMs, [fd, &error] {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      error = errno;
      return error == EWOULDBLOCK ? LockTry::kHeld : LockTry::kFailed;
    }
    return LockTry::kTaken;
  });
  return result == LockTry::kTaken ? 0 : error;
}

// The host path of a program path with each component's letter case looked up; false
// when the path names a drive that is not there.
bool resolvePath(const DriveMap& drives, const std::string& currentDir,
                 ResolvedDirectories& directories,
                 DirectoryIndexes& indexes, std::string_view path, std::string* host,
                 bool verifyLast = true, bool lastMissing = false) {
  std::optional<std::string> mapped = toHostPath(drives, path, currentDir);
  if (!mapped) return false;
  *host = resolveLetterCase(*mapped, directories, indexes, verifyLast, lastMissing);
  return true;
}

// The directory part and the name of a host path.
std::string nameOf(const std::string& hostPath) {
  return hostPath.substr(hostPath.find_last_of('/') + 1);
}

}  // namespace

int HeldDirectory::stat(const std::string& hostPath, struct stat* st) {
  const std::size_t slash = hostPath.find_last_of('/');
  if (hostPath.empty() || hostPath.front() != '/' || slash == 0 ||
      slash + 1 == hostPath.size()) {
    return ::stat(hostPath.c_str(), st);  // a name of the root, or no name: the plain look
  }
  const std::string_view directory(hostPath.data(), slash);
  if (fd_ >= 0 && directory == path_ && ++looks_ % kLooksPerCheck == 0) {
    // Still the directory under that name? Another program may have put another there.
    struct stat now = {};
    if (::stat(path_.c_str(), &now) != 0 || now.st_dev != device_ || now.st_ino != inode_) {
      forget();
    }
  }
  if (fd_ < 0 || directory != path_) {
    forget();
    path_.assign(directory);
    do {
      fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    struct stat held = {};
    if (fd_ < 0 || ::fstat(fd_, &held) != 0) {
      forget();
      return ::stat(hostPath.c_str(), st);  // the error as the whole path gives it
    }
    device_ = held.st_dev;
    inode_ = held.st_ino;
  }
  if (::fstatat(fd_, hostPath.c_str() + slash + 1, st, 0) == 0) return 0;
  // A miss in a directory that another program removed (perhaps making another under its
  // name) is asked of the whole path once more.
  const int missed = errno;
  struct stat held = {};
  if (::fstat(fd_, &held) == 0 && held.st_nlink > 0) {
    errno = missed;
    return -1;
  }
  forget();
  return ::stat(hostPath.c_str(), st);
}

void HeldDirectory::forgetUnder(const std::string& hostPath) {
  if (fd_ < 0) return;
  if (path_ == hostPath ||
      (path_.size() > hostPath.size() && path_.compare(0, hostPath.size(), hostPath) == 0 &&
       (path_[hostPath.size()] == '/' || hostPath.back() == '/'))) {
    forget();
  }
}

void HeldDirectory::forget() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  looks_ = 0;
}

PosixFileSystem::PosixFileSystem(DriveMap drives, Clock& clock)
    : clock_(clock), drives_(std::move(drives)) {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  bool known = ::getcwd(buffer.data(), buffer.size()) != nullptr;
  setCurrentDirectory(known ? std::string(buffer.data()) : std::string("/"));
}

void PosixFileSystem::setDriveMap(DriveMap drives) {
  drives_ = std::move(drives);
  created_ = {};
}

void PosixFileSystem::setCurrentDirectory(std::string hostDir) {
  created_ = {};
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  currentDir_ = hostDir.empty() ? std::string("/") : std::move(hostDir);
}

bool PosixFileSystem::probeExisting(std::string_view path, std::string* host,
                                    const std::function<int(const std::string&)>& probe,
                                    int* result) {
  // The name last found under another spelling is asked for again at once (an entry's
  // presence test, then its search): that spelling is tried first.
  if (!otherSpelling_.path.empty() && otherSpelling_.path == path) {
    *host = otherSpelling_.host;
    *result = probe(*host);
    if (*result >= 0 || errno != ENOENT) return true;
  }
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, host, false)) return false;
  *result = probe(*host);
  if (*result >= 0 || errno != ENOENT) return true;
  std::string spelled;
  if (resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, &spelled, true, true) &&
      spelled != *host) {
    *host = spelled;
    *result = probe(*host);
    if (*result >= 0) otherSpelling_ = OtherSpelling{std::string(path), spelled};
  } else {
    errno = ENOENT;
  }
  return true;
}

Status PosixFileSystem::open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) {
  file->reset();
  bool writing = mode == OpenMode::kReadWrite || mode == OpenMode::kReadWriteNoLink;
  bool noLink = mode == OpenMode::kReadNoLink || mode == OpenMode::kReadWriteNoLink;
  // Never blocking: a FIFO or a device under the name must not stop the run before the
  // descriptor can be looked at. The flag stays: only a regular file is kept open, and on
  // a regular file reads and writes wait as they would without it.
  int flags = (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | (noLink ? O_NOFOLLOW : 0);
  std::string host;
  int fd = -1;
  if (!probeExisting(path, &host, [&](const std::string& at) { return openRetrying(at, flags, 0); },
                     &fd)) {
    return Status::failure(DosError::kPathNotFound, "open", std::string(path));
  }
  if (fd < 0 && noLink && errno == ELOOP) {
    return Status::failure(DosError::kAccessDenied, "open", std::string(path));
  }
  if (fd < 0) return hostFailure(errno, host, writing, "open", path);
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    int statError = errno;
    ::close(fd);
    return hostFailure(statError, host, writing, "open", path);
  }
  // Only a regular file is a file: a directory, FIFO, socket or device under the name is
  // access denied, as DOS answers for a device name. A read-only file does not open for
  // writing, even for root.
  if (!S_ISREG(st.st_mode) || (writing && isReadOnly(st.st_mode))) {
    ::close(fd);
    return Status::failure(DosError::kAccessDenied, "open", std::string(path));
  }
  *file = std::make_unique<PosixFile>(fd, std::string(path));
  return Status::success();
}

Status PosixFileSystem::create(std::string_view path, CreateMode mode,
                               std::unique_ptr<File>* file) {
  file->reset();
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, &host)) {
    return Status::failure(DosError::kPathNotFound, "create", std::string(path));
  }
  const std::string parent = parentOf(host);
  indexes_.beforeChange(parent);
  int fd = openRetrying(host, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK, 0666);
  if (fd >= 0) {
    indexes_.noteCreated(parent, nameOf(host));
    otherSpelling_ = {};  // the new name may be the exact spelling of the one remembered
    created_ = Spelled{std::string(path), host};
  }
  if (fd < 0 && errno == EEXIST && mode == CreateMode::kTruncate) {
    // An existing file is cut to zero length, unless it is read-only or no file.
    fd = openRetrying(host, O_RDWR | O_NONBLOCK, 0);
    if (fd < 0) return hostFailure(errno, host, true, "create", path);
    struct stat st = {};
    int result = ::fstat(fd, &st);
    if (result == 0 && (!S_ISREG(st.st_mode) || isReadOnly(st.st_mode))) {
      ::close(fd);
      return Status::failure(DosError::kAccessDenied, "create", std::string(path));
    }
    if (result == 0) {
      do {
        result = ::ftruncate(fd, 0);
      } while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
      int truncateError = errno;
      ::close(fd);
      return hostFailure(truncateError, host, true, "create", path);
    }
  }
  if (fd < 0) return hostFailure(errno, host, true, "create", path);
  *file = std::make_unique<PosixFile>(fd, std::string(path));
  return Status::success();
}

Status PosixFileSystem::probeCreate(std::string_view path, CreateMode mode) {
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, &host)) {
    return Status::failure(DosError::kPathNotFound, "create", std::string(path));
  }
  struct stat entry = {};
  if (::lstat(host.c_str(), &entry) == 0) {
    struct stat target = {};
    if (mode == CreateMode::kExclusive) {
      return Status::failure(DosError::kAccessDenied, "create", std::string(path));
    }
    if (::stat(host.c_str(), &target) != 0) return hostFailure(errno, host, true, "create", path);
    if (!S_ISREG(target.st_mode) || isReadOnly(target.st_mode)) {
      return Status::failure(DosError::kAccessDenied, "create", std::string(path));
    }
    if (::faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0) {
      return hostFailure(errno, host, true, "create", path);
    }
    return Status::success();
  }
  if (errno != ENOENT) return hostFailure(errno, host, true, "create", path);
  const std::string parent = parentOf(host);
  if (!isDirectoryAt(parent)) {
    return Status::failure(DosError::kPathNotFound, "create", std::string(path));
  }
  if (::faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return hostFailure(errno, host, true, "create", path);
  }
  return Status::success();
}

Status PosixFileSystem::freeSpace(std::string_view directory, FreeSpace* out) {
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, directory, &host)) {
    return Status::failure(DosError::kPathNotFound, "statfs", std::string(directory));
  }
  struct statvfs vfs = {};
  struct stat st = {};
  if (::statvfs(host.c_str(), &vfs) != 0 || ::stat(host.c_str(), &st) != 0) {
    // The path names a directory: when it is not there, the path is not found.
    return Status::failure(errno == ENOENT ? DosError::kPathNotFound
                                           : dosErrorFromErrno(errno, true, false),
                           "statfs", std::string(directory));
  }
  static const bool root = ::geteuid() == 0;
  const std::uint64_t blocks = root ? vfs.f_bfree : vfs.f_bavail;
  out->freeBytes = blocks * static_cast<std::uint64_t>(vfs.f_frsize);
  out->blockBytes = static_cast<std::uint64_t>(vfs.f_frsize);
  out->volume = static_cast<std::uint64_t>(st.st_dev);
  return Status::success();
}

Status PosixFileSystem::remove(std::string_view path) {
  std::string host;
  struct stat entry = {};
  int result = -1;
  if (!probeExisting(path, &host, [&](const std::string& at) { return ::lstat(at.c_str(), &entry); },
                     &result)) {
    return Status::failure(DosError::kPathNotFound, "delete", std::string(path));
  }
  if (result != 0) return hostFailure(errno, host, true, "delete", path);
  // A link goes by what it points at: a read-only file keeps its link too.
  struct stat target = entry;
  bool targetKnown = !S_ISLNK(entry.st_mode) || ::stat(host.c_str(), &target) == 0;
  bool targetReadOnly = targetKnown && S_ISREG(target.st_mode) && isReadOnly(target.st_mode);
  if (S_ISDIR(entry.st_mode) || targetReadOnly) {
    return Status::failure(DosError::kAccessDenied, "delete", std::string(path));
  }
  const std::string parent = parentOf(host);
  indexes_.beforeChange(parent);
  if (::unlink(host.c_str()) != 0) return hostFailure(errno, host, true, "delete", path);
  indexes_.noteRemoved(parent, nameOf(host));
  otherSpelling_ = {};
  return Status::success();
}

Status PosixFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  std::string hostDir;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, dirText, &hostDir)) {
    return Status::failure(DosError::kPathNotFound, "search", std::string(pattern));
  }
  auto inDir = [&](const std::string& entry) {
    return hostDir == "/" ? "/" + entry : hostDir + "/" + entry;
  };
  std::vector<std::string> names;
  std::vector<const std::string*> matches;
  std::string exactName(name);
  struct stat exact = {};
  bool exactFound = false;
  if (!hasDosWildcards(name) && !otherSpelling_.path.empty() && otherSpelling_.path == pattern &&
      ::lstat(otherSpelling_.host.c_str(), &exact) == 0) {
    // The name the presence test just found under another spelling.
    exactName = nameOf(otherSpelling_.host);
    exactFound = true;
  } else if (!hasDosWildcards(name) && !name.empty()) {
    exactFound = ::lstat(inDir(exactName).c_str(), &exact) == 0;
    if (!exactFound && dosNameForm(name) != exactName) {
      exactName = dosNameForm(name);
      name = exactName;
      exactFound = ::lstat(inDir(exactName).c_str(), &exact) == 0;
    }
  }
  if (exactFound) {
    // The exact spelling wins whatever else the directory holds, so it needs no listing:
    // a search in a directory of many thousand files stays one lookup.
    matches.push_back(&exactName);
  } else if (!hasDosWildcards(name)) {
    // Another spelling, or none: the directory's index answers without a listing.
    std::optional<std::string> spelled;
    if (!indexes_.spellingIn(hostDir, name, &spelled)) {
      return Status::failure(dosErrorFromErrno(errno, false, false), "search",
                             std::string(pattern));
    }
    if (spelled) {
      exactName = *spelled;
      matches.push_back(&exactName);
    }
  } else {
    // Only the names that match are kept and put in order: the order among them is the
    // one a sorted listing gives, and a directory of thousands of files is not sorted
    // for the few names a pattern such as FILES.BB? finds.
    const std::string wildcard(name);
    if (!forEachName(hostDir, [&](std::string_view entry) {
          if (matchesDosWildcard(wildcard, entry)) names.emplace_back(entry);
          return true;
        })) {
      return Status::failure(dosErrorFromErrno(errno, false, false), "search",
                             std::string(pattern));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& entry : names) matches.push_back(&entry);
  }

  for (const std::string* entry : matches) {
    if (entry->empty() || entry->front() == '.') continue;  // hidden
    struct stat st = {};
    // The exact name's lstat serves unless it found a link, whose target counts.
    bool known = exactFound && !S_ISLNK(exact.st_mode);
    if (known) st = exact;
    if ((!known && ::stat(inDir(*entry).c_str(), &st) != 0) || !S_ISREG(st.st_mode)) continue;
    DirEntry dirEntry;
    dirEntry.name = *entry;
    dirEntry.sizeBytes = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
    dirEntry.stamp = dosStampOf(st.st_mtime);
    found->push_back(std::move(dirEntry));
  }
  return Status::success();
}

Status PosixFileSystem::facts(std::string_view path, FileFacts* out) {
  std::string host;
  struct stat st = {};
  int result = -1;
  if (!probeExisting(path, &host, [&](const std::string& at) { return ::stat(at.c_str(), &st); },
                     &result)) {
    return Status::failure(DosError::kPathNotFound, "stat", std::string(path));
  }
  if (result != 0) return hostFailure(errno, host, false, "stat", path);
  *out = factsOf(st);
  return Status::success();
}

bool PosixFileSystem::opensForReadWrite(std::string_view path) {
  std::string host;
  struct stat st = {};
  int result = -1;
  if (!probeExisting(path, &host, [&](const std::string& at) { return ::stat(at.c_str(), &st); },
                     &result)) {
    return false;
  }
  // A regular file with a write bit; a user other than root needs the permissions too.
  if (result != 0 || !S_ISREG(st.st_mode) || isReadOnly(st.st_mode)) return false;
  static const bool root = ::geteuid() == 0;
  return root || ::faccessat(AT_FDCWD, host.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

NameFacts PosixFileSystem::nameFacts(std::string_view path) {
  NameFacts out;
  std::string host;
  struct stat st = {};
  int result = -1;
  if (!probeExisting(path, &host,
                     [&](const std::string& at) { return heldDirectory_.stat(at, &st); },
                     &result) ||
      result != 0) {
    return out;
  }
  if (S_ISDIR(st.st_mode)) {
    out.kind = ::access(host.c_str(), X_OK) == 0 ? NameFacts::Kind::kDirectory
                                                 : NameFacts::Kind::kOther;
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.kind = NameFacts::Kind::kOther;
    return out;
  }
  out.kind = NameFacts::Kind::kFile;
  out.readOnly = isReadOnly(st.st_mode);
  static const bool root = ::geteuid() == 0;
  out.opensForReadWrite =
      !out.readOnly && (root || ::faccessat(AT_FDCWD, host.c_str(), R_OK | W_OK, AT_EACCESS) == 0);
  const std::string name = nameOf(host);
  out.searchable = !name.empty() && name.front() != '.';
  out.sizeBytes = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  out.stamp = dosStampOf(st.st_mtime);
  return out;
}

Status PosixFileSystem::lockFile(std::string_view path, std::uint64_t waitMs,
                                 std::unique_ptr<FileLock>* lock) {
  lock->reset();
  // Opened for reading, which a lock needs no more than; made when missing, and opened
  // again when another run made it first.
  std::unique_ptr<File> file;
  Status status = open(path, OpenMode::kReadNoLink, &file);
  if (status.code == DosError::kFileNotFound) {
    Status made = create(path, CreateMode::kExclusive, &file);
    status = made.ok() ? made : open(path, OpenMode::kReadNoLink, &file);
    if (!status.ok()) status = made;
  }
  if (!status.ok()) {
    status.operation = "lock";
    return status;
  }
  int result = lockWithin(clock_, static_cast<PosixFile&>(*file).descriptor(), waitMs);
  if (result == EWOULDBLOCK) return Status::success();
  if (result != 0) {
    return Status::failure(dosErrorFromErrno(result, true, false), "lock", std::string(path));
  }
  *lock = std::make_unique<PosixFileLock>(std::move(file));
  return Status::success();
}

bool PosixFileSystem::isDirectory(std::string_view path) {
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, &host)) return false;
  return isDirectoryAt(host) && ::access(host.c_str(), X_OK) == 0;
}

bool PosixFileSystem::sameFile(std::string_view first, std::string_view second) {
  std::string a, b;
  struct stat sa = {};
  struct stat sb = {};
  int resultA = -1, resultB = -1;
  if (!probeExisting(first, &a, [&](const std::string& at) { return ::stat(at.c_str(), &sa); },
                     &resultA) ||
      resultA != 0 ||
      !probeExisting(second, &b, [&](const std::string& at) { return ::stat(at.c_str(), &sb); },
                     &resultB) ||
      resultB != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::string> PosixFileSystem::volumeLabel(std::string_view directory) {
  if (const DriveEntry* drive = driveOf(drives_, directory); drive != nullptr && drive->label) {
    return dosLabelForm(*drive->label);
  }
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, directory, &host)) return std::nullopt;
  std::optional<std::string> label = filesystemLabel(host);
  if (!label || label->empty()) return std::nullopt;
  return dosLabelForm(*label);
}

std::string PosixFileSystem::currentDirectory() { return currentDir_; }

Status PosixFileSystem::hostPath(std::string_view path, std::string* hostPathOut) {
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, hostPathOut)) {
    return Status::failure(DosError::kPathNotFound, "path", std::string(path));
  }
  return Status::success();
}

Status PosixFileSystem::rename(std::string_view from, std::string_view to) {
  // Both names as a create would spell them: an existing file of another letter case is
  // the one meant. rename(2) itself tells of a source that is not there.
  std::string source;
  if (!partial_.path.empty() && partial_.path == from) {
    source = partial_.host;  // the partial file the program is making: looked up already
  } else if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, from, &source)) {
    return Status::failure(DosError::kPathNotFound, "rename", std::string(from));
  }
  std::string target;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, to, &target)) {
    return Status::failure(DosError::kPathNotFound, "rename", std::string(to));
  }
  // Only a regular file is replaced: a FIFO, socket or device keeps its name, as a
  // create there would find it.
  struct stat existing = {};
  if (::stat(target.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || isReadOnly(existing.st_mode))) {
    return Status::failure(DosError::kAccessDenied, "rename", std::string(to));
  }
  const std::string sourceDir = parentOf(source);
  const std::string targetDir = parentOf(target);
  indexes_.beforeChange(sourceDir);
  if (targetDir != sourceDir) indexes_.beforeChange(targetDir);
  heldDirectory_.forgetUnder(source);
  if (::rename(source.c_str(), target.c_str()) != 0) {
    int error = errno;
    struct stat entry = {};
    bool sourceMissing = error == ENOENT && ::lstat(source.c_str(), &entry) != 0;
    return hostFailure(error, sourceMissing ? source : target, true, "rename",
                       sourceMissing ? from : to);
  }
  if (targetDir == sourceDir) {
    indexes_.noteRenamed(sourceDir, nameOf(source), nameOf(target));
  } else {
    indexes_.noteRemoved(sourceDir, nameOf(source));
    indexes_.noteCreated(targetDir, nameOf(target));
  }
  otherSpelling_ = {};
  return Status::success();
}

namespace {

// The lock on a partial file is taken on a descriptor of its own, which holds it until
// it is closed.
class PartialFileLock : public FileLock {
 public:
  explicit PartialFileLock(int fd) : fd_(fd) {}
  ~PartialFileLock() override { ::close(fd_); }
  PartialFileLock(const PartialFileLock&) = delete;
  PartialFileLock& operator=(const PartialFileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

void PosixFileSystem::guardPartialFile(std::string_view path) {
  partialLock_.reset();
  partial_ = {};
  // The file was just made under this name: its host path is known without a look.
  std::string host;
  if (created_.path == path) {
    host = created_.host;
  } else if (!hostPath(path, &host).ok()) {
    return;
  }
  notePartialFile(host);
  partial_ = Spelled{std::string(path), host};
  // Never following a link, never waiting on what is no regular file; a part that is gone
  // already has no lock to take.
  int fd = openRetrying(host, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0);
  if (fd < 0) return;
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || lockWithin(clock_, fd, 0) != 0) {
    ::close(fd);
    return;
  }
  partialLock_ = std::make_unique<PartialFileLock>(fd);
}

void PosixFileSystem::releasePartialFile(std::string_view path) {
  std::string host;
  if (partial_.path == path) {
    host = partial_.host;
  } else if (!hostPath(path, &host).ok()) {
    host.clear();
  }
  if (!host.empty()) forgetPartialFile(host);
  partialLock_.reset();
  partial_ = {};
}

Status PosixFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  name->clear();
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, parentDir, &host)) {
    return Status::failure(DosError::kPathNotFound, "mkdir", std::string(parentDir));
  }
  indexes_.beforeChange(host);
  std::string templ;
  if (int error = makeMarkedPrivateDirectory(host, &templ); error != 0) {
    bool parentExists = isDirectoryAt(host);
    return Status::failure(dosErrorFromErrno(error, parentExists, true), "mkdir",
                           std::string(parentDir));
  }
  resolvedDirs_.clear();
  otherSpelling_ = {};
  *name = nameOf(templ);
  indexes_.noteCreated(host, *name + std::string(kOwnerMarkSuffix));
  indexes_.noteCreated(host, *name);
  notePrivateDirectory(templ);
  return Status::success();
}

Status PosixFileSystem::clearAbandonedPrivateDirectories(std::string_view parentDir, bool remove,
                                                         std::vector<std::string>* names) {
  names->clear();
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, parentDir, &host)) {
    return Status::failure(DosError::kPathNotFound, "find", std::string(parentDir));
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  const std::string inside = host == "/" ? std::string() : host;
  for (const std::string& name : abandonedPrivateDirectories(host)) {
    // The tree goes as the run's own does, its mark after it.
    if (remove && !removeTree(inside + "/" + name, false).ok()) continue;
    names->push_back(name);
  }
  if (remove) {
    std::vector<std::string> marks = abandonedMarks(host);
    if (!marks.empty()) indexes_.beforeChange(host);
    for (const std::string& mark : marks) {
      if (::unlink((inside + "/" + mark).c_str()) == 0) indexes_.noteRemoved(host, mark);
    }
  }
  return Status::success();
}

void PosixFileSystem::forgetDirectoriesIn(const std::string& hostDir, bool itselfToo) {
  std::string inside = hostDir + "/";
  std::unordered_map<std::string, std::string>& byMapped = resolvedDirs_.byMapped;
  for (auto it = byMapped.begin(); it != byMapped.end();) {
    const std::string& host = it->second;
    bool under = host.compare(0, inside.size(), inside) == 0 || (itselfToo && host == hostDir);
    it = under ? byMapped.erase(it) : std::next(it);
  }
  resolvedDirs_.lastHeld = false;
}

Status PosixFileSystem::removeDirectoryTree(std::string_view path) { return removeTree(path, false); }

Status PosixFileSystem::emptyDirectory(std::string_view path) { return removeTree(path, true); }

Status PosixFileSystem::removeTree(std::string_view path, bool keepTop) {
  namespace fs = std::filesystem;
  const char* operation = keepTop ? "empty" : "rmdir";
  std::string host;
  if (!resolvePath(drives_, currentDir_, resolvedDirs_, indexes_, path, &host)) {
    return Status::failure(DosError::kPathNotFound, operation, std::string(path));
  }
  forgetDirectoriesIn(host, !keepTop);
  indexes_.forgetTree(host);
  heldDirectory_.forgetUnder(host);
  created_ = {};
  otherSpelling_ = {};
  if (!keepTop) indexes_.beforeChange(parentOf(host));
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(host, error))) {
    return Status::failure(DosError::kPathNotFound, operation, std::string(path));
  }
  // A directory without write permission (an archive can carry one) would keep its
  // entries, so each gets it before it is entered; links are never followed, so nothing
  // outside the tree is touched.
  for (auto it = fs::recursive_directory_iterator(host, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_symlink(error) && it->is_directory(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  error.clear();
  if (keepTop) {
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(host, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
      std::error_code removeError;
      fs::remove_all(entry, removeError);
      if (removeError && !error) error = removeError;
    }
  } else {
    fs::remove_all(host, error);
    if (!error) {
      indexes_.noteRemoved(parentOf(host), nameOf(host));
      forgetPrivateDirectory(host);
      // Its mark, once the directory is gone, so that no directory is ever left unmarked.
      if (::unlink((host + std::string(kOwnerMarkSuffix)).c_str()) == 0) {
        indexes_.noteRemoved(parentOf(host), nameOf(host) + std::string(kOwnerMarkSuffix));
      }
    }
  }
  if (error) {
    return Status::failure(dosErrorFromErrno(error.value(), true, true), operation,
                           std::string(path));
  }
  return Status::success();
}
