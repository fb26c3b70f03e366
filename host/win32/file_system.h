// host/win32/: the Windows host, the implementations of host/'s interfaces through the
// Win32 calls and their tests (files, console and Ctrl-C, clock, environment, probes,
// spawner, private directories, wide texts).
//
// The file services on Windows: wide-character calls on the host paths of win32_path.h,
// the read-only and hidden attributes as the DOS ones (the read-only one checked here,
// since a host can let its owner write regardless), DOS wildcards and stamps in local
// time, reparse points never followed where a link is refused, the lock on a byte far
// past the end of the lock file (Windows' locks bar reads of what they cover), and volume
// labels from the volume unless MLDDRIVES gives one. The temporary directory (TEMP) is the
// host's own path, never read through MLDDRIVES. NTFS ignores letter case, so no
// lookup of other spellings is needed.
#pragma once

#include <string>

#include "host/clock.h"
#include "host/drive_map.h"
#include "host/file_system.h"

class Win32FileSystem : public FileSystem {
 public:
  // The lock's wait is timed and slept on clock.
  Win32FileSystem(DriveMap drives, Clock& clock);
  void setDriveMap(DriveMap drives);
  void setCurrentDirectory(std::string hostDir);

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status probeCreate(std::string_view path, CreateMode mode) override;
  Status freeSpace(std::string_view directory, FreeSpace* out) override;
  Status remove(std::string_view path) override;
  Status rename(std::string_view from, std::string_view to) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  // Hidden files, reparse points and directories among them, as the presence test takes
  // them.
  Status findNames(std::string_view pattern, std::vector<std::string>* names) override;
  Status facts(std::string_view path, FileFacts* out) override;
  bool opensForReadWrite(std::string_view path) override;
  // The name's attributes once, for the directory and presence tests both; the search
  // for its size and stamp only where a file is there.
  NameFacts nameFacts(std::string_view path) override;
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  bool isDirectory(std::string_view path) override;
  bool sameFile(std::string_view first, std::string_view second) override;
  std::optional<std::string> volumeLabel(std::string_view directory) override;
  std::string currentDirectory() override;
  Status hostPath(std::string_view path, std::string* hostPathOut) override;
  void setHostTempDirectory(std::string_view dir) override;
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status removeDirectoryTree(std::string_view path) override;
  Status emptyDirectory(std::string_view path) override;

 private:
  std::string host(std::string_view path) const;
  bool insideTempDirectory(std::string_view path) const;
  Status removeTree(std::string_view path, bool keepTop);

  Clock& clock_;
  DriveMap drives_ = {};
  std::string currentDir_ = {};
  std::string tempDir_ = {};  // the host's own path: MLDDRIVES never applies inside it
};
