// host/posix/: the POSIX host, the implementations of host/'s interfaces on Linux and
// their tests (files, console and standard streams, clock, environment, probes, spawner,
// signals, volume labels).
//
// The file services on a POSIX host: drive letters through the drive map, '\' and '/'
// as separators, case-insensitive lookup of each path component, the read-only rule
// (no write bit for anyone: cannot be opened for writing or deleted, also as root),
// hidden files (a leading '.'), DOS wildcards and stamps, and volume labels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "host/clock.h"
#include "host/posix/directory_index.h"
#include "host/drive_map.h"
#include "host/file_system.h"

// Host spelling of every directory looked up so far, by its mapped path, and the
// directory part last resolved from these alone, without asking the host: the part
// every entry of a list shares.
struct ResolvedDirectories {
  std::unordered_map<std::string, std::string> byMapped = {};
  bool lastHeld = false;
  std::string lastMapped = {};
  std::string lastHost = {};

  void clear() {
    byMapped.clear();
    lastHeld = false;
  }
};

// The directory whose names were last looked at, held open, so that a look at each file
// of an area walks one name instead of the whole path. Let go when the program renames or
// removes that directory or one above it, at a miss once it is removed, and when a look
// every kLooksPerCheck finds another directory under its name.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  ~HeldDirectory() { forget(); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  // stat(2) of an absolute host path, through the held directory when it is the path's.
  int stat(const std::string& hostPath, struct stat* st);
  // The program changes hostPath (a rename or a removal): a held directory at or under it
  // is let go.
  void forgetUnder(const std::string& hostPath);
  void forget();

  static constexpr std::uint32_t kLooksPerCheck = 64;

 private:
  std::string path_ = {};
  int fd_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::uint32_t looks_ = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  // The lock's wait is timed and slept on clock.
  PosixFileSystem(DriveMap drives, Clock& clock);
  void setDriveMap(DriveMap drives);
  // Relative paths are taken from here; starts as the process's current directory.
  void setCurrentDirectory(std::string hostDir);

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  // Looks at the name (lstat) and asks the directory with the effective user's rights
  // (faccessat), which also tells of a read-only filesystem, also for root.
  Status probeCreate(std::string_view path, CreateMode mode) override;
  // statvfs(2): the blocks this user may take (root may take the reserved ones too).
  Status freeSpace(std::string_view directory, FreeSpace* out) override;
  Status remove(std::string_view path) override;
  Status rename(std::string_view from, std::string_view to) override;
  // Also holds the file's advisory lock until it is released.
  void guardPartialFile(std::string_view path) override;
  void releasePartialFile(std::string_view path) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  Status facts(std::string_view path, FileFacts* out) override;
  bool opensForReadWrite(std::string_view path) override;
  // One stat of the name, found as the presence test finds it; the permission check of
  // the presence test and the directory test follow only for a file or directory there.
  NameFacts nameFacts(std::string_view path) override;
  // flock(2) on the file opened for reading: the kernel drops it with the last descriptor,
  // and the descriptor is closed at exec, so no child the run starts keeps it.
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  bool isDirectory(std::string_view path) override;
  bool sameFile(std::string_view first, std::string_view second) override;
  std::optional<std::string> volumeLabel(std::string_view directory) override;
  std::string currentDirectory() override;
  Status hostPath(std::string_view path, std::string* hostPathOut) override;
  // The directory is marked with its maker (host/posix/private_directory_mark.h).
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status clearAbandonedPrivateDirectories(std::string_view parentDir, bool remove,
                                          std::vector<std::string>* names) override;
  Status removeDirectoryTree(std::string_view path) override;
  Status emptyDirectory(std::string_view path) override;

 private:
  // Resolves a path for an operation on a file that should exist: the probe (open, stat,
  // lstat) first tries the spelling as given, and the name is looked up among the other
  // spellings only when the host has nothing under it. *result is the probe's; false when
  // the path names a drive that is not there.
  bool probeExisting(std::string_view path, std::string* host,
                     const std::function<int(const std::string&)>& probe, int* result);
  Status removeTree(std::string_view path, bool keepTop);
  // Drops the looked-up spellings of hostDir's subdirectories (and of hostDir itself).
  void forgetDirectoriesIn(const std::string& hostDir, bool itselfToo);

  Clock& clock_;
  DriveMap drives_ = {};
  std::string currentDir_ = {};
  // Dropped whenever the program makes or removes a directory itself.
  ResolvedDirectories resolvedDirs_ = {};
  // The names of the directories searched through letter case.
  DirectoryIndexes indexes_ = {};
  // The path last found under another spelling, and its host path.
  struct OtherSpelling {
    std::string path = {};
    std::string host = {};
  };
  OtherSpelling otherSpelling_ = {};
  HeldDirectory heldDirectory_ = {};
  // A program path and the host path it was resolved to.
  struct Spelled {
    std::string path = {};
    std::string host = {};
  };
  // The file last created, and the partial file guarded now.
  Spelled created_ = {};
  Spelled partial_ = {};
  // The lock on the partial file guarded now: a run of another installation that shares
  // the directory sees the file is in use and leaves it.
  std::unique_ptr<FileLock> partialLock_ = {};
};
