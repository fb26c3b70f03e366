// A file system in memory for tests and fuzz targets: files are byte strings under their
// path texts, directories a set of path texts (and every directory a file lies in). A path
// finds its name as the disk's does: either slash separates, each component in any letter
// case (the exact spelling first, else the first in byte order), a padded 8.3 name without
// its blanks. A file in the readOnly set takes no writes, as a file without a write bit. A
// name missing in a directory that is there is error 2, a missing directory 3; a directory
// is no file (5). It remembers what the code under test did to it: the files it read,
// created and removed, every byte range read and every attempt to change anything. It
// keeps a clock of its own that only the test moves on (tick()); a change stamps the file
// with it, and always moves the stamp on. Made read-only (writable = false), it refuses
// every change with "access denied". A file that is open cannot be removed or renamed, as
// DOS with file sharing answers. A read may be made to hand out fewer bytes than asked, as
// a host is allowed to, or to fail from a given byte on.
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

class MemoryFileSystem : public FileSystem {
 public:
  static constexpr std::int64_t kTickNs = 2'000'000'000;  // a DOS stamp's two seconds
  // A file grows to this size at the most; a write beyond it fails as on a full disk.
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;

  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files = {};
  std::set<std::string, std::less<>> directories = {};
  // Each file's modification time as its facts tell it, nanoseconds on this clock.
  std::map<std::string, std::int64_t, std::less<>> versions = {};
  // Files without a write bit for anyone (the DOS read-only attribute), by their paths.
  std::set<std::string, std::less<>> readOnly = {};
  bool writable = true;
  std::int64_t nowNs = kTickNs;

  // At most this many bytes come back from one read (0: as many as asked).
  std::size_t readLimitBytes = 0;
  // A read that would hand out this byte or any after it fails with a disk read error.
  std::uint64_t failReadsFrom = ~std::uint64_t{0};

  // What the code under test did.
  std::set<std::string, std::less<>> read = {};  // files whose bytes a read handed out
  std::vector<std::string> created = {};        // in order, a name once per create
  std::vector<std::string> removed = {};        // in order
  std::uint64_t furthestReadByte = 0;  // one past the last byte any read handed out
  std::uint64_t bytesRead = 0;
  struct Opened {
    std::string path = {};
    OpenMode mode = OpenMode::kRead;
  };
  std::vector<Opened> opened = {};  // every open asked for, in order
  int changes = 0;  // create, write, truncate, remove, rename, directory made or emptied

  void tick(std::int64_t ns = kTickNs) { nowNs += ns; }
  void addFile(std::string_view path, std::span<const std::uint8_t> bytes);
  void addFile(std::string_view path, std::string_view text);
  // The file's bytes as text; empty when there is no such file.
  std::string text(std::string_view path) const;
  // How many files handed out are open still.
  int openFiles() const;
  // The facts of a file as the host would give them (the inode tells files apart).
  FileFacts factsOf(std::string_view path);

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status remove(std::string_view path) override;
  Status rename(std::string_view from, std::string_view to) override;
  // No other program shares these files: the lock is always taken at once.
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  // A pattern without wildcards finds the one file it names; one with wildcards the files
  // right inside its directory whose names match, hidden ones left out.
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  Status facts(std::string_view path, FileFacts* out) override;
  bool isDirectory(std::string_view path) override;
  // As the calls above answer: a file here opens, and its search finds it.
  NameFacts nameFacts(std::string_view path) override;
  bool sameFile(std::string_view first, std::string_view second) override;
  std::optional<std::string> volumeLabel(std::string_view) override { return std::nullopt; }
  std::string currentDirectory() override { return "/memory"; }
  // The path as the names it finds are spelled here.
  Status hostPath(std::string_view path, std::string* hostPathOut) override {
    *hostPathOut = spelled(path);
    return Status::success();
  }
  // What a create would meet: 3 without the directory, 5 for a name a create may not take.
  Status probeCreate(std::string_view path, CreateMode mode) override;
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  Status removeDirectoryTree(std::string_view path) override;
  Status emptyDirectory(std::string_view path) override;

 private:
  friend class MemoryFile;
  static Status refused(std::string_view operation, std::string_view path) {
    return Status::failure(DosError::kAccessDenied, std::string(operation), std::string(path));
  }
  // Counts a change and stamps the file, and tells whether it may be made.
  bool change(std::string_view path);
  bool isOpen(std::string_view path) const;
  // The text under which the path's file or directory is kept, found as described above;
  // for a name that is not there, the spelling it would be made under.
  std::string spelled(std::string_view path) const;
  // A directory is there: one made, one a file or directory lies in, or a drive's root.
  bool holdsDirectory(std::string_view key) const;
  // 3 where the directory of the path is not there, else 2.
  Status missing(std::string_view operation, std::string_view key, std::string_view path) const;
  // Drops the names inside a directory, and the directory unless it is kept; false, with
  // nothing dropped, while a file inside is open.
  bool dropTree(std::string_view path, bool keepDirectory);

  std::map<std::string, int, std::less<>> openCounts_ = {};
  int privateDirectories_ = 0;
};
