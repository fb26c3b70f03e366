/*
 * Holds files as byte vectors in a map and records what is done to them. open and create hand out
 * a MemoryFile that refers to the stored vector, so its writes land in the map at once. A handle
 * raises its path's entry in openCounts_ and lowers it when destroyed, so it must not outlive the
 * file system; remove, rename and dropTree refuse while an affected name is open. Apart from
 * addFile, the operations that alter contents go through change first, which counts and stamps the
 * attempt and says whether writing is allowed.
 */
#include "host/memory_file_system.h"

#include <algorithm>
#include <iterator>

#include "host/dos_names.h"

// An open file of a MemoryFileSystem, reading from the bytes the file system holds; the
// file system keeps the name from going while it is open.
class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string path, std::vector<std::uint8_t>& bytes)
      : owner_(owner), path_(std::move(path)), bytes_(bytes) {
    // Counted per path, so two handles on one name make 2.
    ++owner_.openCounts_[path_];
  }
  ~MemoryFile() override {
    auto it = owner_.openCounts_.find(path_);
    // The entry goes with the last handle, because isOpen tests only whether the path is present.
    if (--it->second == 0) owner_.openCounts_.erase(it);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override;
  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override;
  Status size(std::uint64_t* sizeBytes) override {
    *sizeBytes = bytes_.size();
    return Status::success();
  }
  Status facts(FileFacts* out) override {
    *out = owner_.factsOf(path_);
    return Status::success();
  }
  Status truncate(std::uint64_t sizeBytes) override;
  const std::string& path() const override { return path_; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;
  std::vector<std::uint8_t>& bytes_;
};

Status MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t* got) {
  *got = 0;
  // At or past the end is a success with *got at 0. The check also keeps the subtraction below
  // from wrapping.
  if (offset >= bytes_.size()) return Status::success();
  std::size_t n = std::min<std::size_t>(buffer.size(), bytes_.size() - offset);
  // A limit of 0 means none. Otherwise a longer read comes back short and still succeeds, so
  // callers have to go on from *got.
  if (owner_.readLimitBytes != 0) n = std::min(n, owner_.readLimitBytes);
  // Fails when the read would reach the byte at failReadsFrom: with 100 there, 10 bytes from 90
  // succeed, since 100 > 100 is false, and 10 from 91 fail. A failed read copies nothing and
  // leaves the counters alone.
  if (n > 0 && offset + n > owner_.failReadsFrom) {
    return Status::failure(DosError::kDiskRead, "read", path_);
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
  *got = n;
  owner_.bytesRead += n;
  owner_.furthestReadByte = std::max<std::uint64_t>(owner_.furthestReadByte, offset + n);
  if (n > 0) owner_.read.insert(path_);
  return Status::success();
}

Status MemoryFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           std::size_t* put) {
  *put = 0;
  if (!owner_.change(path_)) return MemoryFileSystem::refused("write", path_);
  std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
  // A write past the end fills the gap with zeros: 2 bytes at offset 6 of a 4-byte file give size
  // 8, with bytes 4 and 5 zero. A write inside the file never shortens it.
  if (bytes_.size() < end) bytes_.resize(end, 0);
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  *put = bytes.size();
  return Status::success();
}

Status MemoryFile::truncate(std::uint64_t sizeBytes) {
  if (!owner_.change(path_)) return MemoryFileSystem::refused("truncate", path_);
  bytes_.resize(static_cast<std::size_t>(sizeBytes), 0);
  return Status::success();
}

void MemoryFileSystem::addFile(std::string_view path, std::span<const std::uint8_t> bytes) {
  files[std::string(path)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void MemoryFileSystem::addFile(std::string_view path, std::string_view text) {
  addFile(path, textBytes(text));
}

std::string MemoryFileSystem::text(std::string_view path) const {
  auto it = files.find(path);
  return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

// Counts and stamps the attempt even when writing is not allowed, so a refused operation shows in
// changes and versions too. The caller must stop when this returns false.
bool MemoryFileSystem::change(std::string_view path) {
  ++changes;
  std::int64_t& stamp = versions[std::string(path)];
  // The stamp rises with each change even if nowNs stands still: from 5 with nowNs 5 it becomes 6,
  // and with nowNs 100 it becomes 100.
  stamp = std::max(nowNs, stamp + 1);
  return writable;
}

bool MemoryFileSystem::isOpen(std::string_view path) const {
  return openCounts_.count(path) != 0;
}

int MemoryFileSystem::openFiles() const {
  int open = 0;
  for (const auto& [path, count] : openCounts_) open += count;
  return open;
}

FileFacts MemoryFileSystem::factsOf(std::string_view path) {
  FileFacts facts;
  auto file = files.find(path);
  facts.sizeBytes = file == files.end() ? 0 : file->second.size();
  auto version = versions.find(path);
  facts.modifiedNs = version == versions.end() ? 0 : version->second;
  // The number is the file's place in the map counted from 1, so it depends on which names sort
  // before it.
  facts.inode = static_cast<std::uint64_t>(std::distance(files.begin(), file)) + 1;
  facts.settled = true;
  return facts;
}

Status MemoryFileSystem::open(std::string_view path, OpenMode mode,
                              std::unique_ptr<File>* file) {
  // Recorded before the lookup, so attempts on missing files are listed as well.
  opened.push_back({std::string(path), mode});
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
  // An exclusive create of an existing name is refused with its bytes untouched; other modes go on
  // and empty the file.
  if (it != files.end() && mode == CreateMode::kExclusive) return refused("create", path);
  std::vector<std::uint8_t>& bytes = files[std::string(path)];
  bytes.clear();
  created.emplace_back(path);
  *file = std::make_unique<MemoryFile>(*this, std::string(path), bytes);
  return Status::success();
}

Status MemoryFileSystem::remove(std::string_view path) {
  // change stands first so that an attempt on an open file is counted too.
  if (!change(path) || isOpen(path)) return refused("remove", path);
  auto it = files.find(path);
  if (it == files.end()) {
    return Status::failure(DosError::kFileNotFound, "remove", std::string(path));
  }
  files.erase(it);
  removed.emplace_back(path);
  return Status::success();
}

Status MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  // Only the new name is stamped. An existing file at that name is replaced, provided it is not
  // open.
  if (!change(to) || isOpen(from) || isOpen(to)) return refused("rename", to);
  auto it = files.find(from);
  if (it == files.end()) {
    return Status::failure(DosError::kFileNotFound, "rename", std::string(from));
  }
  // The bytes are moved out before the erase destroys their vector, which also lets from and to be
  // the same name.
  std::vector<std::uint8_t> bytes = std::move(it->second);
  files.erase(it);
  files[std::string(to)] = std::move(bytes);
  return Status::success();
}

Status MemoryFileSystem::lockFile(std::string_view, std::uint64_t,
                                  std::unique_ptr<FileLock>* lock) {
  *lock = std::make_unique<FileLock>();
  return Status::success();
}

// A pattern with wildcards in its last part lists a directory; one without is looked up as an
// exact path. No match is a success with an empty list.
Status MemoryFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  std::string_view dir, name;
  splitDosPattern(pattern, &dir, &name);
  if (hasDosWildcards(name)) {
    // The files right inside the pattern's directory, in byte order of their names.
    for (const auto& [path, bytes] : files) {
      std::string_view text = path;
      if (!text.starts_with(dir)) continue;
      std::string_view rest = text.substr(dir.size());
      // A further separator means the file lies in a subdirectory.
      if (rest.find_first_of("\\/") != std::string_view::npos) continue;
      if (!rest.empty() && rest.front() != '.' && matchesDosWildcard(name, rest)) {
        found->push_back(DirEntry{std::string(rest), bytes.size(), {}});
      }
    }
    std::sort(found->begin(), found->end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return Status::success();
  }
  auto it = files.find(pattern);
  if (it != files.end()) {
    // The entry carries the bare name: "dir/A.ZIP" is reported as "A.ZIP".
    std::size_t slash = pattern.find_last_of("\\/");
    std::string named(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    found->push_back(DirEntry{named, it->second.size(), {}});
  }
  return Status::success();
}

Status MemoryFileSystem::facts(std::string_view path, FileFacts* out) {
  if (files.count(path) == 0) {
    return Status::failure(DosError::kFileNotFound, "stat", std::string(path));
  }
  *out = factsOf(path);
  return Status::success();
}

NameFacts MemoryFileSystem::nameFacts(std::string_view path) {
  NameFacts out;
  // Directories are checked first, and a name that is neither directory nor file returns the
  // default facts.
  if (directories.count(path) != 0) {
    out.kind = NameFacts::Kind::kDirectory;
    return out;
  }
  auto file = files.find(path);
  if (file == files.end()) return out;
  out.kind = NameFacts::Kind::kFile;
  out.opensForReadWrite = true;
  out.searchable = true;
  out.sizeBytes = file->second.size();
  return out;
}

// The parent must already be in directories. The counter rises only once the checks have passed
// and is padded to six digits: 12 gives MLD000012.
Status MemoryFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  if (!change(parentDir)) return refused("mkdir", parentDir);
  if (directories.count(parentDir) == 0) {
    return Status::failure(DosError::kPathNotFound, "mkdir", std::string(parentDir));
  }
  // MLD and six more characters, as the host names them.
  std::string number = std::to_string(++privateDirectories_);
  *name = "MLD" + std::string(number.size() < 6 ? 6 - number.size() : 0, '0') + number;
  bool separated = !parentDir.empty() && (parentDir.back() == '/' || parentDir.back() == '\\');
  directories.insert(std::string(parentDir) + (separated ? "" : "/") + *name);
  return Status::success();
}

// Removes everything below path, and path itself unless keepDirectory is set. A path with nothing
// below it also succeeds.
bool MemoryFileSystem::dropTree(std::string_view path, bool keepDirectory) {
  // The separator belongs to the prefix so that "A/B" does not take in "A/BC"; both kinds are
  // tried because stored names may use either.
  std::string inside = std::string(path) + "/";
  std::string insideDos = std::string(path) + "\\";
  auto within = [&](const std::string& name) {
    return name.starts_with(inside) || name.starts_with(insideDos);
  };
  // All open names are checked before anything is erased, so a false return leaves the tree whole.
  for (const auto& [name, count] : openCounts_) {
    if (within(name)) return false;
  }
  for (auto it = files.begin(); it != files.end();) {
    if (within(it->first)) {
      removed.push_back(it->first);
      it = files.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(directories, [&](const std::string& name) {
    return within(name) || (!keepDirectory && name == path);
  });
  return true;
}

Status MemoryFileSystem::removeDirectoryTree(std::string_view path) {
  if (!change(path) || !dropTree(path, false)) return refused("rmdir", path);
  return Status::success();
}

Status MemoryFileSystem::emptyDirectory(std::string_view path) {
  if (!change(path) || !dropTree(path, true)) return refused("empty", path);
  return Status::success();
}
