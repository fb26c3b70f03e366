#include "fuzz/memory_files.h"

#include <algorithm>

Status MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t* got) {
  *got = 0;
  if (offset >= bytes_.size()) return Status::success();
  std::size_t n = std::min<std::size_t>(buffer.size(), bytes_.size() - offset);
  if (owner_.readLimitBytes != 0) n = std::min(n, owner_.readLimitBytes);
  if (n > 0 && offset + n > owner_.failReadsFrom) {
    return Status::failure(DosError::kDiskRead, "read", path_);
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
  *got = n;
  owner_.bytesRead += n;
  owner_.furthestReadByte = std::max<std::uint64_t>(owner_.furthestReadByte, offset + n);
  return Status::success();
}

Status MemoryFile::writeAt(std::uint64_t, std::span<const std::uint8_t>, std::size_t* put) {
  *put = 0;
  return owner_.refuse("write", path_);
}

Status MemoryFile::size(std::uint64_t* sizeBytes) {
  *sizeBytes = bytes_.size();
  return Status::success();
}

Status MemoryFile::truncate(std::uint64_t) { return owner_.refuse("truncate", path_); }

// Opening for reading and writing is allowed, as DOS opens data files so: a write is what
// counts as a change.
Status MemoryFileSystem::open(std::string_view path, OpenMode, std::unique_ptr<File>* file) {
  ++opens;
  auto it = files.find(path);
  if (it == files.end()) {
    return Status::failure(DosError::kFileNotFound, "open", std::string(path));
  }
  *file = std::make_unique<MemoryFile>(*this, std::string(path), it->second);
  return Status::success();
}

Status MemoryFileSystem::create(std::string_view path, CreateMode, std::unique_ptr<File>*) {
  return refuse("create", path);
}

Status MemoryFileSystem::remove(std::string_view path) { return refuse("remove", path); }

Status MemoryFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  auto it = files.find(pattern);
  if (it != files.end()) {
    std::size_t slash = pattern.find_last_of("\\/");
    std::string name(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    found->push_back(DirEntry{name, it->second.size(), {}});
  }
  return Status::success();
}

Status MemoryFileSystem::facts(std::string_view path, FileFacts* out) {
  auto it = files.find(path);
  if (it == files.end()) return Status::failure(DosError::kFileNotFound, "stat", std::string(path));
  *out = FileFacts{};
  out->sizeBytes = it->second.size();
  out->settled = true;
  return Status::success();
}

Status MemoryFileSystem::createPrivateDirectory(std::string_view parentDir, std::string*) {
  return refuse("mkdir", parentDir);
}

Status MemoryFileSystem::removeDirectoryTree(std::string_view path) { return refuse("rmdir", path); }

Status MemoryFileSystem::emptyDirectory(std::string_view path) { return refuse("empty", path); }
