/*
 * Keeps a whole file system in a map from path to bytes, so that a run can see and steer each read
 * and change. The file system's open and create hand an entry's bytes to a MemoryFile, which reads
 * and alters them in place and reports back to its owner's counters. Writes, truncations and
 * creates first ask the owner's change(); removals, renames and directory changes are counted and
 * refused outright.
 */
#include "fuzz/memory_files.h"

#include <algorithm>
#include <iterator>

Status MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t* got) {
  *got = 0;
  // Reading at or past the end succeeds with *got 0; returning here also keeps the unsigned
  // subtraction below from wrapping.
  if (offset >= bytes_.size()) return Status::success();
  std::size_t n = std::min<std::size_t>(buffer.size(), bytes_.size() - offset);
  // 0 means no limit. With a limit of 3, a request for 10 bytes gets at most 3, so the caller has
  // to ask again.
  if (owner_.readLimitBytes != 0) n = std::min(n, owner_.readLimitBytes);
  // Tested after the cuts above: with failReadsFrom 5, 3 bytes at offset 2 still succeed, while 3
  // at offset 3 fail whole, leaving *got 0 and the counters unmoved.
  if (n > 0 && offset + n > owner_.failReadsFrom) {
    return Status::failure(DosError::kDiskRead, "read", path_);
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
  *got = n;
  owner_.bytesRead += n;
  owner_.furthestReadByte = std::max<std::uint64_t>(owner_.furthestReadByte, offset + n);
  return Status::success();
}

Status MemoryFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           std::size_t* put) {
  *put = 0;
  if (!owner_.change(path_)) return MemoryFileSystem::refused("write", path_);
  std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
  // A write past the end fills the gap with zeros: 2 bytes at offset 6 of a 4-byte file make it 8
  // long.
  if (bytes_.size() < end) bytes_.resize(end, 0);
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  *put = bytes.size();
  return Status::success();
}

Status MemoryFile::size(std::uint64_t* sizeBytes) {
  *sizeBytes = bytes_.size();
  return Status::success();
}

Status MemoryFile::facts(FileFacts* out) {
  *out = owner_.factsOf(path_);
  return Status::success();
}

Status MemoryFile::truncate(std::uint64_t sizeBytes) {
  if (!owner_.change(path_)) return MemoryFileSystem::refused("truncate", path_);
  bytes_.resize(static_cast<std::size_t>(sizeBytes), 0);
  return Status::success();
}

FileFacts MemoryFileSystem::factsOf(std::string_view path) {
  FileFacts facts;
  auto file = files.find(path);
  facts.sizeBytes = file == files.end() ? 0 : file->second.size();
  auto version = versions.find(path);
  // The version stands in for the modification time, so code that edits files directly must raise
  // it for the edit to show here.
  facts.modifiedNs = version == versions.end() ? 0 : version->second;
  // One more than the entry's place in the map, so an entry added ahead of it shifts the number.
  facts.inode = static_cast<std::uint64_t>(std::distance(files.begin(), file)) + 1;
  facts.settled = true;
  return facts;
}

Status MemoryFileSystem::open(std::string_view path, OpenMode, std::unique_ptr<File>* file) {
  ++opens;
  auto it = files.find(path);
  if (it == files.end()) {
    return Status::failure(DosError::kFileNotFound, "open", std::string(path));
  }
  *file = std::make_unique<MemoryFile>(*this, std::string(path), it->second);
  return Status::success();
}

Status MemoryFileSystem::create(std::string_view path, CreateMode mode,
                                std::unique_ptr<File>* file) {
  if (!change(path)) return refused("create", path);
  auto it = files.find(path);
  // Only an exclusive create minds an existing file; other modes empty it below.
  if (it != files.end() && mode == CreateMode::kExclusive) {
    return Status::failure(DosError::kAccessDenied, "create", std::string(path));
  }
  std::vector<std::uint8_t>& bytes = files[std::string(path)];
  bytes.clear();
  *file = std::make_unique<MemoryFile>(*this, std::string(path), bytes);
  return Status::success();
}

// Removing is refused even when writing is not: an open file would lose its bytes.
Status MemoryFileSystem::remove(std::string_view path) {
  // Counted though refused, so a check that changes is 0 also catches mere attempts.
  ++changes;
  return refused("remove", path);
}

Status MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  ++changes;
  (void)from;
  return refused("rename", to);
}

Status MemoryFileSystem::lockFile(std::string_view, std::uint64_t,
                                  std::unique_ptr<FileLock>* lock) {
  *lock = std::make_unique<FileLock>();
  return Status::success();
}

Status MemoryFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  // The pattern is looked up as a plain path, wildcards included, so at most one entry is found;
  // none is still a success.
  auto it = files.find(pattern);
  if (it != files.end()) {
    std::size_t slash = pattern.find_last_of("\\/");
    std::string name(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    found->push_back(DirEntry{name, it->second.size(), {}});
  }
  return Status::success();
}

Status MemoryFileSystem::facts(std::string_view path, FileFacts* out) {
  // Tested first because factsOf answers a missing path with zeros, not an error.
  if (files.count(path) == 0) {
    return Status::failure(DosError::kFileNotFound, "stat", std::string(path));
  }
  *out = factsOf(path);
  return Status::success();
}

Status MemoryFileSystem::createPrivateDirectory(std::string_view parentDir, std::string*) {
  ++changes;
  return refused("mkdir", parentDir);
}

Status MemoryFileSystem::removeDirectoryTree(std::string_view path) {
  ++changes;
  return refused("rmdir", path);
}

Status MemoryFileSystem::emptyDirectory(std::string_view path) {
  ++changes;
  return refused("empty", path);
}
