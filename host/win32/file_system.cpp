/*
 * Carries out the program's file operations on Windows and answers with DOS error numbers. Each
 * path first goes through host(), which applies the drive map except inside the temporary
 * directory; the Win32 call then works on the resulting host path. Attributes are checked before a
 * file is created, deleted or renamed, so that directories and read-only files are refused as DOS
 * would refuse them. Opened handles pass to Win32File, which closes them. Private directories are
 * also noted for the console handler, from their creation until their tree is removed.
 */
#include "host/win32/file_system.h"

#include <windows.h>

#include <algorithm>

#include "host/win32/console_ctrl.h"
#include "host/dos_names.h"
#include "host/lock_retry.h"
#include "host/win32/private_directory.h"
#include "host/win32/error_numbers.h"
#include "host/win32/file_handle.h"
#include "host/win32_path.h"
#include "host/win32/wide_text.h"

namespace {

// Other handles may read, write, rename or delete the file while it is open here. Without the
// delete share, a rename or delete by anyone else would fail until the handle closed.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The byte the lock covers: far past the end of any lock file, so no reader meets it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

Status failure(std::uint16_t code, const char* operation, std::string_view path) {
  return Status::failure(code, operation, std::string(path));
}

// Reads the thread's last error, so it has to run before any other call that could replace it. The
// parent is taken as present: a missing name gives 2 unless Windows itself reports the path as
// missing.
Status lastFailure(bool writing, const char* operation, std::string_view path) {
  return failure(dosErrorFromWin32(::GetLastError(), true, writing), operation, path);
}

// The attributes of what the name holds (the name itself, a link not followed).
bool attributesOf(const std::string& hostPath, DWORD* attributes) {
  *attributes = ::GetFileAttributesW(widened(hostPath).c_str());
  return *attributes != INVALID_FILE_ATTRIBUTES;
}

// False for a missing name as well as for a file, so callers need no separate test for existence.
bool isDirectoryAt(const std::string& hostPath) {
  DWORD attributes = 0;
  return attributesOf(hostPath, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The null security attributes keep the handle from being inherited by child processes. An access
// of 0 opens the file for its facts alone, which needs no read permission on its data.
HANDLE openHandle(const std::string& hostPath, DWORD access, DWORD disposition, DWORD flags) {
  return ::CreateFileW(widened(hostPath).c_str(), access, kShareAll, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// Only a regular file on a disk is a file: a directory, pipe or device under the name is
// access denied, as DOS answers for a device name; and a read-only one takes no writes.
bool usableFile(HANDLE handle, bool writing, bool noLink) {
  // The type is asked first: a pipe or a console has no file information worth reading.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // The link shows here only when the handle was opened with FILE_FLAG_OPEN_REPARSE_POINT;
  // otherwise these are the attributes of its target.
  if (noLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  return !(writing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
}

// Holds a lock by holding its open file: destroying the object closes the handle, and Windows then
// releases the lock, so there is no unlock call.
class Win32FileLock : public FileLock {
 public:
  explicit Win32FileLock(std::unique_ptr<File> file) : file_(std::move(file)) {}

 private:
  std::unique_ptr<File> file_;
};

// Tries LockFileEx until waitMs have passed: 0 when taken, ERROR_LOCK_VIOLATION when
// another holder kept it, else the error.
DWORD lockWithin(Clock& clock, HANDLE handle, std::uint64_t waitMs) {
  DWORD error = 0;
  const LockTry result = retryLock(clock, waitMs, [handle, &error] {
    OVERLAPPED where = {};
    where.OffsetHigh = kLockOffsetHigh;
    // One byte at offset 0x7FFFFFFF00000000 is locked; Windows allows a lock beyond the end of the
    // file. The call returns at once, so the waiting is left to retryLock and its clock.
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &where)) {
      return LockTry::kTaken;
    }
    error = ::GetLastError();
    // Both codes mean that another holder has the byte. They are folded into one, so the caller
    // has a single value to test for "held".
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      error = ERROR_LOCK_VIOLATION;
      return LockTry::kHeld;
    }
    return LockTry::kFailed;
  });
  return result == LockTry::kTaken ? 0 : error;
}

bool identityOf(const std::string& hostPath, BY_HANDLE_FILE_INFORMATION* info) {
  // Backup semantics are what lets CreateFileW open a directory. A link is followed here, so the
  // identity is that of its target.
  HANDLE handle = openHandle(hostPath, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = ::GetFileInformationByHandle(handle, info) != 0;
  ::CloseHandle(handle);
  return known;
}

std::string initialCurrentDirectory() {
  // The first call counts the terminating null and the second does not: for "C:\BBS" they give 7
  // and 6, and the resize drops the null.
  DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(length, L'\0');
  DWORD got = ::GetCurrentDirectoryW(length, dir.data());
  dir.resize(got);
  std::string current = narrowed(dir);
  // Trailing separators go, but "C:\" keeps its own: "C:" alone would mean the current directory
  // of that drive, not its root.
  while (current.size() > 3 && (current.back() == '\\' || current.back() == '/')) {
    current.pop_back();
  }
  return current;
}

// The root of the volume that holds the host path ("C:\").
std::wstring volumeRootOf(const std::string& hostPath) {
  wchar_t root[MAX_PATH + 1] = {};
  // The empty string stands for failure; callers test for it before they ask about the volume.
  if (!::GetVolumePathNameW(widened(hostPath).c_str(), root, MAX_PATH)) return {};
  return root;
}

}  // namespace

Win32FileSystem::Win32FileSystem(DriveMap drives, Clock& clock)
    : clock_(clock), drives_(std::move(drives)), currentDir_(initialCurrentDirectory()) {}

void Win32FileSystem::setDriveMap(DriveMap drives) { drives_ = std::move(drives); }

// Changes only this object's idea of the current directory; the process's own one, read once at
// construction, stays as it was.
void Win32FileSystem::setCurrentDirectory(std::string hostDir) { currentDir_ = std::move(hostDir); }

std::string Win32FileSystem::host(std::string_view path) const {
  // A path in the temporary directory is already a host path. The empty drive map keeps a mapping
  // of its drive letter from sending it elsewhere.
  if (insideTempDirectory(path)) return win32HostPath(DriveMap{}, path, currentDir_);
  return win32HostPath(drives_, path, currentDir_);
}

bool Win32FileSystem::insideTempDirectory(std::string_view path) const {
  // Until a temporary directory is set nothing counts as inside it, and every path goes through
  // the drive map.
  return !tempDir_.empty() && win32PathInside(path, tempDir_);
}

void Win32FileSystem::setHostTempDirectory(std::string_view dir) { tempDir_ = std::string(dir); }

Status Win32FileSystem::open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) {
  // Emptied first, so after a failure the caller holds no file from an earlier call.
  file->reset();
  bool writing = mode == OpenMode::kReadWrite || mode == OpenMode::kReadWriteNoLink;
  bool noLink = mode == OpenMode::kReadNoLink || mode == OpenMode::kReadWriteNoLink;
  std::string at = host(path);
  // For the modes that refuse links the link itself is opened, not its target, so that usableFile
  // can see it and turn it down.
  HANDLE handle = openHandle(at, GENERIC_READ | (writing ? GENERIC_WRITE : 0), OPEN_EXISTING,
                             noLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  if (handle == INVALID_HANDLE_VALUE) {
    // A read-only file asked for writing is refused by the host as access denied too.
    return lastFailure(writing, "open", path);
  }
  // Until Win32File takes the handle over, each way out has to close it by hand.
  if (!usableFile(handle, writing, noLink)) {
    ::CloseHandle(handle);
    return failure(DosError::kAccessDenied, "open", path);
  }
  *file = std::make_unique<Win32File>(handle, std::string(path), at);
  return Status::success();
}

Status Win32FileSystem::create(std::string_view path, CreateMode mode,
                               std::unique_ptr<File>* file) {
  file->reset();
  std::string at = host(path);
  DWORD attributes = 0;
  bool exists = attributesOf(at, &attributes);
  // Checked before the open, because an existing file would be opened by OPEN_ALWAYS and then cut
  // to nothing.
  if (exists && (mode == CreateMode::kExclusive ||
                 (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)) {
    return failure(DosError::kAccessDenied, "create", path);
  }
  // CREATE_NEW makes the exclusive case hold even when another program creates the name after the
  // check above: the open fails and is reported as access denied.
  DWORD disposition = mode == CreateMode::kExclusive ? CREATE_NEW : OPEN_ALWAYS;
  HANDLE handle = openHandle(at, GENERIC_READ | GENERIC_WRITE, disposition, 0);
  if (handle == INVALID_HANDLE_VALUE) return lastFailure(true, "create", path);
  if (!usableFile(handle, true, false)) {
    ::CloseHandle(handle);
    return failure(DosError::kAccessDenied, "create", path);
  }
  // From here the object owns the handle, so a failed truncate closes it on return and leaves
  // *file empty.
  auto made = std::make_unique<Win32File>(handle, std::string(path), at);
  // An existing file is cut to zero length, keeping its name and identity.
  if (Status status = made->truncate(0); !status.ok()) {
    // The caller asked for a create, so the failure is reported under that name and not as
    // "truncate".
    status.operation = "create";
    return status;
  }
  *file = std::move(made);
  return Status::success();
}

// Gives the answer create would give from the attributes alone, without making or cutting
// anything. It does not try the write, so a full disk or missing permissions show only in create
// itself.
Status Win32FileSystem::probeCreate(std::string_view path, CreateMode mode) {
  std::string at = host(path);
  DWORD attributes = 0;
  if (attributesOf(at, &attributes)) {
    if (mode == CreateMode::kExclusive ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return failure(DosError::kAccessDenied, "create", path);
    }
    return Status::success();
  }
  // Only a missing name needs its parent checked; a name that exists proves that its directory
  // does.
  if (!isDirectoryAt(win32ParentOf(at))) return failure(DosError::kPathNotFound, "create", path);
  return Status::success();
}

Status Win32FileSystem::freeSpace(std::string_view directory, FreeSpace* out) {
  std::string at = host(directory);
  ULARGE_INTEGER available = {};
  if (!::GetDiskFreeSpaceExW(widened(at).c_str(), &available, nullptr, nullptr)) {
    DWORD error = ::GetLastError();
    // A missing directory is path not found (3) here; the general mapping, told that the parent
    // exists, would turn ERROR_FILE_NOT_FOUND into 2.
    return failure(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? DosError::kPathNotFound
                       : dosErrorFromWin32(error, true, false),
                   "statfs", directory);
  }
  std::wstring root = volumeRootOf(at);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  DWORD serial = 0;
  // Used when the volume does not tell its geometry. Otherwise 8 sectors of 512 bytes give 4096,
  // multiplied in 64 bits and never less than 1.
  std::uint64_t block = 4096;
  if (!root.empty() && ::GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector,
                                           &freeClusters, &clusters)) {
    block = std::max<std::uint64_t>(1, std::uint64_t{sectorsPerCluster} * bytesPerSector);
  }
  // The serial stays 0 when the root is unknown or the query fails; the free space is still
  // reported.
  if (!root.empty()) {
    ::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
  }
  out->freeBytes = available.QuadPart;
  out->blockBytes = block;
  out->volume = serial;
  return Status::success();
}

Status Win32FileSystem::remove(std::string_view path) {
  std::string at = host(path);
  DWORD attributes = 0;
  if (!attributesOf(at, &attributes)) return lastFailure(true, "delete", path);
  // A directory or a read-only file is refused here, before DeleteFileW is tried.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return failure(DosError::kAccessDenied, "delete", path);
  }
  if (!::DeleteFileW(widened(at).c_str())) return lastFailure(true, "delete", path);
  return Status::success();
}

Status Win32FileSystem::rename(std::string_view from, std::string_view to) {
  std::string source = host(from);
  std::string target = host(to);
  DWORD attributes = 0;
  if (!attributesOf(source, &attributes)) return lastFailure(true, "rename", from);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failure(DosError::kAccessDenied, "rename", from);
  }
  // A missing target is the normal case and passes. A directory or read-only file in the way is
  // reported against the target's name, not the source's.
  if (attributesOf(target, &attributes) &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return failure(DosError::kAccessDenied, "rename", to);
  }
  // Replaces an existing file, but copying is not allowed: a move to another volume fails with
  // Windows error 17, which reaches the caller as DOS error 17.
  if (!::MoveFileExW(widened(source).c_str(), widened(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    return lastFailure(true, "rename", from);
  }
  return Status::success();
}

Status Win32FileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  std::string dir = dirText.empty() ? currentDir_ : host(dirText);
  // Without this check a missing directory could look like a search that found nothing.
  if (!isDirectoryAt(dir)) return failure(DosError::kPathNotFound, "search", pattern);
  std::string wanted = dosNameForm(name);
  // A name without wildcards is looked up by the file system itself: listing the whole
  // directory for it would cost each entry of a list the size of its area. Whatever the
  // search gives (a short 8.3 alias matches too) still goes through the DOS match below.
  std::string searched = hasDosWildcards(name) || wanted.empty() ? std::string("*") : wanted;
  WIN32_FIND_DATAW data = {};
  HANDLE search =
      ::FindFirstFileExW(widened(win32Join(dir, searched)).c_str(), FindExInfoBasic, &data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // The root of an empty volume has no "." entry to find, so this is an empty result and not an
    // error.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Status::success();
    // A DOS name no Windows file can carry names none.
    if (searched != "*" && error == ERROR_INVALID_NAME) return Status::success();
    return failure(dosErrorFromWin32(error, true, false), "search", pattern);
  }
  do {
    constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
    // In a do-while, continue goes on to the loop's condition, so the next entry is still fetched.
    if ((data.dwFileAttributes & kNoFile) != 0) continue;
    std::string entry = narrowed(data.cFileName);
    if (!matchesDosWildcard(wanted, entry)) continue;
    DirEntry match;
    match.name = entry;
    // The size comes in two halves: high 1 and low 0 make 4294967296 bytes.
    match.sizeBytes = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    match.stamp = dosStampOf(data.ftLastWriteTime);
    found->push_back(std::move(match));
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  // The order in which Windows lists names depends on the file system. Sorting by bytes makes it
  // the same everywhere, with "B" before "a".
  std::sort(found->begin(), found->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return Status::success();
}

// Unlike findFiles, gives directories, hidden files and links too, leaving out just "." and "..".
// It always lists the whole directory and matches the long names itself, so a short 8.3 alias
// brings in no entry.
Status Win32FileSystem::findNames(std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  std::string dir = dirText.empty() ? currentDir_ : host(dirText);
  if (!isDirectoryAt(dir)) return failure(DosError::kPathNotFound, "search", pattern);
  std::string wanted = dosNameForm(name);
  WIN32_FIND_DATAW data = {};
  HANDLE search = ::FindFirstFileExW(widened(win32Join(dir, "*")).c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Status::success();
    return failure(dosErrorFromWin32(error, true, false), "search", pattern);
  }
  do {
    std::string entry = narrowed(data.cFileName);
    if (entry != "." && entry != ".." && matchesDosWildcard(wanted, entry)) names->push_back(entry);
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  std::sort(names->begin(), names->end());
  return Status::success();
}

Status Win32FileSystem::facts(std::string_view path, FileFacts* out) {
  BY_HANDLE_FILE_INFORMATION info = {};
  // Works for directories too, and for a link gives the facts of its target.
  if (!identityOf(host(path), &info)) return lastFailure(false, "stat", path);
  *out = factsOfHandle(info);
  return Status::success();
}

// Judges by the attributes and opens nothing, so a permission or another program's sharing mode
// that would bar the open is not seen here.
bool Win32FileSystem::opensForReadWrite(std::string_view path) {
  DWORD attributes = 0;
  return attributesOf(host(path), &attributes) &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY |
                        FILE_ATTRIBUTE_DEVICE)) == 0;
}

NameFacts Win32FileSystem::nameFacts(std::string_view path) {
  NameFacts out;
  DWORD attributes = 0;
  // A missing name returns the facts as default-constructed.
  if (!attributesOf(host(path), &attributes)) return out;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    out.kind = NameFacts::Kind::kDirectory;
    return out;
  }
  // The attributes read above are used again here and for readOnly, which saves another lookup of
  // the name.
  out.opensForReadWrite = (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) == 0;
  addSearchFacts(path, &out);
  out.readOnly = out.isFile() && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return out;
}

// There are three outcomes: a failure, success with a lock, and success with *lock empty when
// another holder kept it for the whole wait. Callers have to test the pointer as well as the
// status.
Status Win32FileSystem::lockFile(std::string_view path, std::uint64_t waitMs,
                                 std::unique_ptr<FileLock>* lock) {
  lock->reset();
  std::string at = host(path);
  // Made when missing; never inherited by a child, so no child keeps the lock.
  HANDLE handle = openHandle(at, GENERIC_READ, OPEN_ALWAYS, 0);
  if (handle == INVALID_HANDLE_VALUE) return lastFailure(false, "lock", path);
  // Takes the handle over before the lock is tried, so every return below closes it unless the
  // lock object keeps the file.
  auto file = std::make_unique<Win32File>(handle, std::string(path), at);
  DWORD result = lockWithin(clock_, handle, waitMs);
  if (result == ERROR_LOCK_VIOLATION) return Status::success();
  if (result != 0) return failure(dosErrorFromWin32(result, true, false), "lock", path);
  *lock = std::make_unique<Win32FileLock>(std::move(file));
  return Status::success();
}

bool Win32FileSystem::isDirectory(std::string_view path) { return isDirectoryAt(host(path)); }

// Compares volume serial and file index, not names: two hard links, or a link and its target, are
// the same file. If either cannot be opened the answer is false.
bool Win32FileSystem::sameFile(std::string_view first, std::string_view second) {
  BY_HANDLE_FILE_INFORMATION a = {}, b = {};
  return identityOf(host(first), &a) && identityOf(host(second), &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

std::optional<std::string> Win32FileSystem::volumeLabel(std::string_view directory) {
  const DriveEntry* drive =
      insideTempDirectory(directory) ? nullptr : driveOf(drives_, directory);
  // A label given in the drive map wins over the one on the disk, which is then not read.
  if (drive != nullptr && drive->label) {
    return dosLabelForm(*drive->label);
  }
  std::wstring root = volumeRootOf(host(directory));
  wchar_t label[MAX_PATH + 1] = {};
  if (root.empty() || !::GetVolumeInformationW(root.c_str(), label, MAX_PATH, nullptr, nullptr,
                                               nullptr, nullptr, 0) ||
      label[0] == L'\0') {
    return std::nullopt;
  }
  return dosLabelForm(narrowed(label));
}

std::string Win32FileSystem::currentDirectory() { return currentDir_; }

Status Win32FileSystem::hostPath(std::string_view path, std::string* hostPathOut) {
  *hostPathOut = host(path);
  return Status::success();
}

Status Win32FileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  name->clear();
  std::string parent = host(parentDir);
  DWORD error = makePrivateDirectory(parent, name);
  if (error != 0) {
    // The parent is looked up only after the failure, to tell a missing parent (3) from other
    // causes.
    return failure(dosErrorFromWin32(error, isDirectoryAt(parent), true), "mkdir", parentDir);
  }
  // From here a console event removes the directory as well. The note is dropped by exact text, so
  // host() must later give this same joined path for removeTree to forget it.
  notePrivateDirectory(win32Join(parent, *name));
  return Status::success();
}

Status Win32FileSystem::removeDirectoryTree(std::string_view path) { return removeTree(path, false); }

Status Win32FileSystem::emptyDirectory(std::string_view path) { return removeTree(path, true); }

Status Win32FileSystem::removeTree(std::string_view path, bool keepTop) {
  const char* operation = keepTop ? "empty" : "rmdir";
  std::string at = host(path);
  DWORD attributes = 0;
  // A link to a directory is refused along with files and missing names, so a removal never starts
  // at a link and works on what it points to.
  if (!attributesOf(at, &attributes) || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return failure(DosError::kPathNotFound, operation, path);
  }
  DWORD error = removeHostTree(at, keepTop);
  if (error != 0) return failure(dosErrorFromWin32(error, true, true), operation, path);
  // Forgotten only once the tree is gone: after a failure, or when just emptied, the directory
  // still exists and the console handler has to know of it.
  if (!keepTop) forgetPrivateDirectory(at);
  return Status::success();
}
