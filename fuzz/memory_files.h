// A file system in memory for the fuzz targets: files are byte strings under their exact
// path texts, directories a set of path texts. It remembers what the code under test did
// to it: every byte range read, and every attempt to change anything, which it refuses
// with "access denied" unless it is made writable (then files can be created, written and
// cut, never removed). A read may be made to hand out fewer bytes than asked, as a host is
// allowed to, or to fail from a given byte on. Each file has a version, its modification
// time as the facts tell it, which every write moves on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

class MemoryFileSystem;

// An open file of a MemoryFileSystem, reading from the bytes the file system holds.
class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string path, std::vector<std::uint8_t>& bytes)
      : owner_(owner), path_(std::move(path)), bytes_(bytes) {}

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override;
  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override;
  Status size(std::uint64_t* sizeBytes) override;
  Status facts(FileFacts* out) override;
  Status truncate(std::uint64_t sizeBytes) override;
  const std::string& path() const override { return path_; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::vector<std::uint8_t>& bytes_;
};

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files = {};
  std::set<std::string, std::less<>> directories = {};
  std::map<std::string, std::int64_t, std::less<>> versions = {};
  bool writable = false;

  // At most this many bytes come back from one read (0: as many as asked).
  std::size_t readLimitBytes = 0;
  // A read that would hand out this byte or any after it fails with a disk read error.
  std::uint64_t failReadsFrom = ~std::uint64_t{0};
  // What the code under test did.
  std::uint64_t furthestReadByte = 0;  // one past the last byte any read handed out
  std::uint64_t bytesRead = 0;
  int opens = 0;
  int changes = 0;  // create, write, truncate, remove, directory made or emptied

  void addFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    files[std::string(path)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
  // The facts of a file as the host would give them (the inode tells files apart).
  FileFacts factsOf(std::string_view path);

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status remove(std::string_view path) override;
  Status rename(std::string_view from, std::string_view to) override;
  // No other program shares these files: the lock is always taken at once.
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  Status facts(std::string_view path, FileFacts* out) override;
  bool opensForReadWrite(std::string_view path) override { return files.count(path) != 0; }
  bool isDirectory(std::string_view path) override { return directories.count(path) != 0; }
  bool sameFile(std::string_view first, std::string_view second) override {
    return first == second && files.count(first) != 0;
  }
  std::optional<std::string> volumeLabel(std::string_view) override { return std::nullopt; }
  std::string currentDirectory() override { return "/memory"; }
  Status hostPath(std::string_view path, std::string* hostPathOut) override {
    *hostPathOut = std::string(path);
    return Status::success();
  }
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status removeDirectoryTree(std::string_view path) override;
  Status emptyDirectory(std::string_view path) override;

 private:
  friend class MemoryFile;
  static Status refused(std::string_view operation, std::string_view path) {
    return Status::failure(DosError::kAccessDenied, std::string(operation), std::string(path));
  }
  // Counts a change, and tells whether it may be made.
  bool change(std::string_view path) {
    ++changes;
    ++versions[std::string(path)];
    return writable;
  }
};
