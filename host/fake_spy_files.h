// A file system for tests that passes every call on to another one (usually TestHost's
// real one) and records the reads and writes of the files it opened, with hooks that
// shorten or fail a write, or fail an open or create, so tests can reach a full disk
// or a locked file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"

class SpyFileSystem : public FileSystem {
 public:
  struct Call {
    std::string operation = {};  // "read" or "write"
    std::string path = {};       // the program's text of the file's path
    std::uint64_t offset = 0;
    std::size_t sizeBytes = 0;   // bytes asked for
  };

  explicit SpyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Every read and write made through a file this system opened, in order.
  std::vector<Call> calls = {};
  // When set, a write of sizeBytes at offset to path takes only the returned number of
  // bytes (fewer than asked: a full disk); nullopt lets it through.
  std::function<std::optional<std::size_t>(const std::string& path, std::uint64_t offset,
                                           std::size_t sizeBytes)>
      limitWrite = {};
  // When set and true for a read at offset of path, the read fails (100).
  std::function<bool(const std::string& path, std::uint64_t offset)> failRead = {};
  // When set and it returns a failure, open, create, remove and createPrivateDirectory
  // ("open", "create", "remove", "mkdir") give that failure.
  std::function<Status(const std::string& operation, std::string_view path)> failOpen = {};

  // How many calls of the operation touched a path ending in suffix.
  int count(const std::string& operation, const std::string& suffix) const;

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status remove(std::string_view path) override;
  // Fails as open does under failOpen ("rename", with the new name).
  Status rename(std::string_view from, std::string_view to) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override {
    return inner_.findFiles(pattern, found);
  }
  Status facts(std::string_view path, FileFacts* out) override { return inner_.facts(path, out); }
  Status probeCreate(std::string_view path, CreateMode mode) override {
    return inner_.probeCreate(path, mode);
  }
  Status freeSpace(std::string_view directory, FreeSpace* out) override {
    return inner_.freeSpace(directory, out);
  }
  // Fails as open does under failOpen.
  bool opensForReadWrite(std::string_view path) override;
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override {
    return inner_.lockFile(path, waitMs, lock);
  }
  bool isDirectory(std::string_view path) override { return inner_.isDirectory(path); }
  bool sameFile(std::string_view first, std::string_view second) override {
    return inner_.sameFile(first, second);
  }
  std::optional<std::string> volumeLabel(std::string_view directory) override {
    return inner_.volumeLabel(directory);
  }
  std::string currentDirectory() override { return inner_.currentDirectory(); }
  Status hostPath(std::string_view path, std::string* hostPathOut) override {
    return inner_.hostPath(path, hostPathOut);
  }
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status removeDirectoryTree(std::string_view path) override {
    return inner_.removeDirectoryTree(path);
  }
  Status emptyDirectory(std::string_view path) override { return inner_.emptyDirectory(path); }

 private:
  Status wrap(Status status, std::unique_ptr<File>* file);

  FileSystem& inner_;
};
