// A file system for tests that passes every call on to another one (a MemoryFileSystem,
// or TestHost's real one over its temporary folder) and records the calls, and that fails
// them where a test says: by a plan that counts the calls of chosen kinds and strikes the
// Nth (fails it, shortens a write, fills the disk, or stops the run just before it), or by
// hooks that pick calls by path and offset (a full disk, a locked file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"

// The kinds of call a plan counts, as bits of a set.
namespace FileCall {
inline constexpr unsigned kOpen = 1u << 0;
inline constexpr unsigned kCreate = 1u << 1;
inline constexpr unsigned kRead = 1u << 2;
inline constexpr unsigned kWrite = 1u << 3;
inline constexpr unsigned kTruncate = 1u << 4;
inline constexpr unsigned kRemove = 1u << 5;
inline constexpr unsigned kRename = 1u << 6;
inline constexpr unsigned kMakeDirectory = 1u << 7;
inline constexpr unsigned kPresence = 1u << 8;  // opensForReadWrite, nameFacts
inline constexpr unsigned kFind = 1u << 9;      // a directory search
inline constexpr unsigned kFacts = 1u << 10;    // of a path or of an open file
inline constexpr unsigned kLock = 1u << 11;
inline constexpr unsigned kEvery = (1u << 12) - 1;
}  // namespace FileCall

enum class FaultKind {
  // The call fails: a read with 100, a write takes nothing (a full disk), a presence test
  // finds nothing, any other call with the plan's error.
  kFail,
  kShortWrite,  // a write takes a third of its bytes; any other call passes
  // From the call on, the files may grow by roomBytes in all; a write takes what fits.
  kDiskFull,
  // onStop runs just before the call (to keep the disk as a process stopped there would
  // leave it), and the call passes.
  kStop,
  // A write puts a third of its bytes, then onStop runs (to keep the disk as a process
  // killed in the middle of the write leaves it), then the rest goes down and the call
  // passes. Any other call passes.
  kStopInWrite,
};

struct FaultPlan {
  FaultKind kind = FaultKind::kFail;
  unsigned calls = FileCall::kEvery;  // the kinds of call counted
  int atCall = 0;                     // the Nth counted call is struck; 0: none
  bool persist = false;               // and every counted call after it
  std::uint16_t error = DosError::kAccessDenied;
  std::uint64_t roomBytes = 0;
  std::function<void()> onStop = {};
};

class FaultingFileSystem : public FileSystem {
 public:
  struct Call {
    // "open", "create", "read", "write", "truncate", "remove", "rename", "mkdir",
    // "presence", "find", "facts", "lock", "name facts" or "directory" (the directory
    // test, recorded but never struck)
    std::string operation = {};
    std::string path = {};       // the program's text of the path (a rename's new name)
    std::uint64_t offset = 0;
    std::size_t sizeBytes = 0;   // bytes asked for
  };

  explicit FaultingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Every call of the kinds above, in order.
  std::vector<Call> calls = {};
  // How many calls of the plan's kinds were made since it was armed.
  int counted = 0;
  // The plan struck a call.
  bool fired = false;

  void arm(FaultPlan plan);
  void disarm() { arm(FaultPlan{}); }

  // When set, a write of sizeBytes at offset to path takes only the returned number of
  // bytes (fewer than asked: a full disk); nullopt lets it through.
  std::function<std::optional<std::size_t>(const std::string& path, std::uint64_t offset,
                                           std::size_t sizeBytes)>
      limitWrite = {};
  // When set and it returns a failure for a write at offset of path, the write takes
  // nothing and gives that failure (an I/O error, where limitWrite is a full disk).
  std::function<Status(const std::string& path, std::uint64_t offset)> failWrite = {};
  // When set and true for a read at offset of path, the read fails (100).
  std::function<bool(const std::string& path, std::uint64_t offset)> failRead = {};
  // When set and it returns a failure, open, create, remove and createPrivateDirectory
  // ("open", "create", "remove", "mkdir") give that failure, as does rename ("rename",
  // with the new name); a presence test finds nothing.
  std::function<Status(const std::string& operation, std::string_view path)> failOpen = {};

  // How many calls of the operation touched a path ending in suffix.
  int count(const std::string& operation, const std::string& suffix) const;

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status remove(std::string_view path) override;
  Status rename(std::string_view from, std::string_view to) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  // Counted and struck as a search ("find").
  Status findNames(std::string_view pattern, std::vector<std::string>* names) override;
  Status facts(std::string_view path, FileFacts* out) override;
  Status probeCreate(std::string_view path, CreateMode mode) override {
    return inner_.probeCreate(path, mode);
  }
  Status freeSpace(std::string_view directory, FreeSpace* out) override {
    return inner_.freeSpace(directory, out);
  }
  bool opensForReadWrite(std::string_view path) override;
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  bool isDirectory(std::string_view path) override;
  // A struck look finds nothing; where the hooks refuse the open, the file does not open
  // for reading and writing.
  NameFacts nameFacts(std::string_view path) override;
  bool sameFile(std::string_view first, std::string_view second) override {
    return inner_.sameFile(first, second);
  }
  std::optional<std::string> volumeLabel(std::string_view directory) override {
    return inner_.volumeLabel(directory);
  }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  void guardPartialFile(std::string_view path) override { inner_.guardPartialFile(path); }
  void releasePartialFile(std::string_view path) override { inner_.releasePartialFile(path); }
  Status hostPath(std::string_view path, std::string* hostPathOut) override {
    return inner_.hostPath(path, hostPathOut);
  }
  void setHostTempDirectory(std::string_view dir) override { inner_.setHostTempDirectory(dir); }
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status clearAbandonedPrivateDirectories(std::string_view parentDir, bool remove,
                                          std::vector<std::string>* names) override {
    return inner_.clearAbandonedPrivateDirectories(parentDir, remove, names);
  }
  Status removeDirectoryTree(std::string_view path) override {
    return inner_.removeDirectoryTree(path);
  }
  Status emptyDirectory(std::string_view path) override { return inner_.emptyDirectory(path); }

 private:
  friend class FaultingFile;
  // Records a call and tells whether the plan strikes it.
  bool strikes(unsigned kind, const Call& call);
  // The failure a struck call that is no read or write gives, else the hook's.
  Status refusal(unsigned kind, const std::string& operation, std::string_view path);
  // The failure a struck call gives; the hooks know nothing of it.
  Status struck(unsigned kind, const std::string& operation, std::string_view path);
  Status wrap(Status status, std::unique_ptr<File>* file);

  FileSystem& inner_;
  FaultPlan plan_ = {};
  bool diskFull_ = false;
};
