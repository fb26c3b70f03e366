/*
 * Keeps a whole file system in maps and sets and answers file calls with DOS error codes. A path
 * first goes through spelled(), which turns it into the key its name is stored under; lookups in
 * files, directories and readOnly then use that key. Interface calls that alter something pass
 * change() before their other checks, so failed attempts count too. An open file is a MemoryFile
 * working directly on the stored vector and counted in openCounts_; remove, rename and dropTree
 * consult that count, because erasing an open name would leave the handle with a dangling
 * reference.
 */
#include "testkit/memory_file_system.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "host/dos_names.h"

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The same text, either slash standing for the other, and letter case ignored if asked.
bool sameText(std::string_view a, std::string_view b, bool anyCase) {
  // Equal lengths are settled first, so the loop may index both texts with one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (isSeparator(a[i]) && isSeparator(b[i])) continue;
    if (anyCase ? upperAscii(a[i]) != upperAscii(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

// The path without the separators that end it (a drive's root keeps its own).
std::string_view withoutTrailingSeparators(std::string_view path) {
  // "a/b//" becomes "a/b", while "/" and "C:\" stay whole: the size test guards the first, the
  // colon test the second.
  while (path.size() > 1 && isSeparator(path.back()) &&
         !(path.size() == 3 && path[1] == ':')) {
    path.remove_suffix(1);
  }
  return path;
}

// The directory text of a path (without its last separator) and its last component.
void splitPath(std::string_view path, std::string_view* dir, std::string_view* name) {
  // "C:\A.TXT" splits into "C:" and "A.TXT". Both "A.TXT" and "/A.TXT" give an empty directory,
  // which holdsDirectory() accepts as being there.
  std::size_t slash = path.find_last_of("\\/");
  *dir = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  *name = slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool hiddenName(std::string_view name) { return name.empty() || name.front() == '.'; }

}  // namespace

// An open file of a MemoryFileSystem, reading from the bytes the file system holds; the
// file system keeps the name from going while it is open.
class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::string path, std::string key,
             std::vector<std::uint8_t>& bytes)
      : owner_(owner), path_(std::move(path)), key_(std::move(key)), bytes_(bytes) {
    // Two handles on one file share a single entry with count 2. The count goes by key, so
    // differently typed paths to the same file add up.
    ++owner_.openCounts_[key_];
  }
  ~MemoryFile() override {
    // The constructor made the entry, so the lookup finds it as long as the file system outlives
    // its handles. The entry goes at zero because isOpen() tests only whether one exists.
    auto it = owner_.openCounts_.find(key_);
    if (--it->second == 0) owner_.openCounts_.erase(it);
  }
  // A copy would lower the count a second time for a single raise.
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
    *out = owner_.factsOf(key_);
    return Status::success();
  }
  Status truncate(std::uint64_t sizeBytes) override;
  const std::string& path() const override { return path_; }

 private:
  MemoryFileSystem& owner_;
  std::string path_;  // as the program opened it
  std::string key_;   // as the file system keeps it
  // Refers to the value inside the files map. A std::map does not move its values when other names
  // come or go, so this holds until the name itself is erased.
  std::vector<std::uint8_t>& bytes_;
};

Status MemoryFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                          std::size_t* got) {
  *got = 0;
  // Reading at or past the end is a success with no bytes. It also keeps the subtraction below
  // from wrapping.
  if (offset >= bytes_.size()) return Status::success();
  std::size_t n = std::min<std::size_t>(buffer.size(), bytes_.size() - offset);
  if (owner_.readLimitBytes != 0) n = std::min(n, owner_.readLimitBytes);
  // The limit is applied before this test, so only bytes really handed out can fail. With
  // failReadsFrom at 100, a read of 8 bytes at 96 fails (104 > 100), but with a limit of 4 it
  // succeeds, since it ends at exactly 100.
  if (n > 0 && offset + n > owner_.failReadsFrom) {
    return Status::failure(DosError::kDiskRead, "read", path_);
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
  *got = n;
  owner_.bytesRead += n;
  owner_.furthestReadByte = std::max<std::uint64_t>(owner_.furthestReadByte, offset + n);
  if (n > 0) owner_.read.insert(key_);
  return Status::success();
}

Status MemoryFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                           std::size_t* put) {
  *put = 0;
  if (!owner_.change(key_)) return MemoryFileSystem::refused("write", path_);
  // The offset is compared first so that the subtraction cannot wrap, and no sum is formed that
  // could overflow.
  if (offset > MemoryFileSystem::kMaxFileBytes ||
      bytes.size() > MemoryFileSystem::kMaxFileBytes - offset) {
    return Status::failure(DosError::kDiskWrite, "write", path_);
  }
  std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
  // A write past the end fills the gap with zeros: 3 bytes at offset 10 of a 4-byte file make it
  // 13 long, with bytes 4 to 9 zero. Only the vector's storage may move, so other handles on the
  // file stay valid and see the new bytes.
  if (bytes_.size() < end) bytes_.resize(end, 0);
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  *put = bytes.size();
  return Status::success();
}

Status MemoryFile::truncate(std::uint64_t sizeBytes) {
  if (!owner_.change(key_)) return MemoryFileSystem::refused("truncate", path_);
  if (sizeBytes > MemoryFileSystem::kMaxFileBytes) {
    return Status::failure(DosError::kDiskWrite, "truncate", path_);
  }
  // Works both ways: a smaller size cuts the file, a larger one extends it with zeros.
  bytes_.resize(static_cast<std::size_t>(sizeBytes), 0);
  return Status::success();
}

void MemoryFileSystem::addFile(std::string_view path, std::span<const std::uint8_t> bytes) {
  // The path becomes the key exactly as given, without spelled(), and nothing is counted, stamped
  // or put in created. This is how a test lays out its files; a second call with the same path
  // replaces the bytes.
  files[std::string(path)] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void MemoryFileSystem::addFile(std::string_view path, std::string_view text) {
  addFile(path, textBytes(text));
}

std::string MemoryFileSystem::text(std::string_view path) const {
  // Looks up the exact key only, so a path in another case or with other slashes yields the empty
  // text.
  auto it = files.find(path);
  return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

bool MemoryFileSystem::change(std::string_view path) {
  ++changes;
  std::int64_t& stamp = versions[std::string(path)];
  // Moves on even when the clock stands still: two changes at 2,000,000,000 leave the stamps
  // 2,000,000,000 and 2,000,000,001. This happens before writable is returned, so refused attempts
  // are counted and stamped as well.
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
  // The name's place in the map's order, counted from 1, so no two files have the same number at
  // the same moment.
  facts.inode = static_cast<std::uint64_t>(std::distance(files.begin(), file)) + 1;
  facts.settled = true;
  return facts;
}

// Resolves a path to its key. With "C:\Data\a.txt" stored, "c:/data/A.TXT" grows through "C:" and
// "C:\Data" to "C:\Data\a.txt". Each step takes over the stored text, so the separators come from
// the key too.
std::string MemoryFileSystem::spelled(std::string_view path) const {
  if (files.count(path) != 0 || directories.count(path) != 0) return std::string(path);
  std::string_view rest = withoutTrailingSeparators(path);
  if (rest.size() != path.size() && (files.count(rest) != 0 || directories.count(rest) != 0)) {
    return std::string(rest);
  }
  // Component by component: the spelling kept of the path so far, then the next name.
  std::string out;
  std::size_t start = 0;
  for (;;) {
    // After the last separator the search yields npos, which the minimum turns into the end of the
    // text; that ends the loop below.
    std::size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
    const std::string_view name = rest.substr(start, end - start);
    const std::string dosName = dosNameForm(name);
    std::optional<std::string> exact, other;
    auto consider = [&](const std::string& key) {
      const std::size_t length = out.size() + name.size();
      // Only keys that begin with the part already resolved compete. Case counts here because that
      // part is already in its stored spelling; slashes may still differ, since the last one came
      // from the caller.
      if (key.size() < out.size() || !sameText(key.substr(0, out.size()), out, false)) return;
      for (std::string_view wanted : {name, std::string_view(dosName)}) {
        const std::size_t at = out.size() + wanted.size();
        // The component must end where the key ends or at a separator, or else the name "b" would
        // match the key "a/bc".
        if (key.size() < at || (key.size() > at && !isSeparator(key[at]))) continue;
        std::string_view candidate = std::string_view(key).substr(out.size(), wanted.size());
        if (candidate == wanted && wanted.size() == name.size()) {
          // An exact match outranks the others whatever the order of the keys. Among the rest, the
          // comparison below keeps the first in byte order, across both files and directories.
          exact = key.substr(0, length);
        } else if (sameText(candidate, wanted, true) &&
                   (!other || key.substr(0, at) < *other)) {
          other = key.substr(0, at);
        }
      }
    };
    // A leading or doubled separator gives an empty component, which names nothing and is carried
    // over unchanged.
    if (!name.empty()) {
      for (const auto& [key, bytes] : files) consider(key);
      for (const std::string& key : directories) consider(key);
    }
    if (exact) {
      out = *exact;
    } else if (other) {
      out = *other;
    } else {
      // Nothing stored matches, so the name takes its DOS form, and create() would store it that
      // way. Later components can then match nothing under it and take theirs too.
      out += name.empty() ? std::string(name) : dosName;
    }
    if (end == rest.size()) break;
    out += rest[end];
    start = end + 1;
  }
  return out;
}

bool MemoryFileSystem::holdsDirectory(std::string_view key) const {
  key = withoutTrailingSeparators(key);
  // A drive is a letter.
  auto drive = [&] {
    // Setting this bit folds capitals to small letters: 'C' (0x43) becomes 'c' (0x63). The size
    // tests in the condition below run first, so both characters exist when they are read.
    char letter = static_cast<char>(key[0] | 0x20);
    return key[1] == ':' && letter >= 'a' && letter <= 'z';
  };
  if (key.empty() || (key.size() == 2 && drive()) ||
      (key.size() == 3 && drive() && isSeparator(key[2])) ||
      (key.size() == 1 && isSeparator(key[0]))) {
    return true;  // the current directory, or a drive's root
  }
  if (directories.count(key) != 0) return true;
  // A directory needs no entry of its own: "a/b/c.txt" alone makes both "a" and "a/b" exist, until
  // the last name inside is gone.
  auto holds = [&](const std::string& name) {
    return name.size() > key.size() && isSeparator(name[key.size()]) &&
           sameText(std::string_view(name).substr(0, key.size()), key, false);
  };
  return std::any_of(files.begin(), files.end(),
                     [&](const auto& file) { return holds(file.first); }) ||
         std::any_of(directories.begin(), directories.end(), holds);
}

Status MemoryFileSystem::missing(std::string_view operation, std::string_view key,
                                 std::string_view path) const {
  std::string_view dir, name;
  splitPath(withoutTrailingSeparators(key), &dir, &name);
  // A stored file is no directory, hence the second test. With only "a/c.txt" stored, "a/b.txt" is
  // a missing file, while "x/b.txt" is a missing path.
  const bool dirThere = holdsDirectory(dir) && files.count(dir) == 0;
  return Status::failure(dirThere ? DosError::kFileNotFound : DosError::kPathNotFound,
                         std::string(operation), std::string(path));
}

bool MemoryFileSystem::isDirectory(std::string_view path) {
  const std::string key = spelled(path);
  return files.count(key) == 0 && holdsDirectory(key);
}

bool MemoryFileSystem::sameFile(std::string_view first, std::string_view second) {
  const std::string key = spelled(first);
  // Equal keys mean one file, so testing the first for existence covers the second.
  return files.count(key) != 0 && key == spelled(second);
}

Status MemoryFileSystem::open(std::string_view path, OpenMode mode,
                              std::unique_ptr<File>* file) {
  // Recorded before any check, so failed opens are listed as well.
  opened.push_back({std::string(path), mode});
  const std::string key = spelled(path);
  auto it = files.find(key);
  if (it == files.end()) {
    if (isDirectory(key)) return refused("open", path);
    return missing("open", key, path);
  }
  const bool writing = mode == OpenMode::kReadWrite || mode == OpenMode::kReadWriteNoLink;
  // Only the file's own read-only mark is tested here. With writable off, the open still succeeds
  // and each write or truncate is refused by change().
  if (writing && readOnly.count(key) != 0) return refused("open", path);
  *file = std::make_unique<MemoryFile>(*this, std::string(path), key, it->second);
  return Status::success();
}

// Checks without changing or counting anything, so create() and rename() can both rely on it. An
// existing file passes unless the mode is exclusive or the file is read-only.
Status MemoryFileSystem::probeCreate(std::string_view path, CreateMode mode) {
  const std::string key = spelled(path);
  if (files.count(key) != 0) {
    if (mode == CreateMode::kExclusive || readOnly.count(key) != 0) return refused("create", path);
    return Status::success();
  }
  if (isDirectory(key)) return refused("create", path);
  std::string_view dir, name;
  splitPath(key, &dir, &name);
  if (!holdsDirectory(dir) || files.count(dir) != 0) return missing("create", key, path);
  return Status::success();
}

Status MemoryFileSystem::create(std::string_view path, CreateMode mode,
                                std::unique_ptr<File>* file) {
  const std::string key = spelled(path);
  if (!change(key)) return refused("create", path);
  if (Status status = probeCreate(path, mode); !status.ok()) return status;
  std::vector<std::uint8_t>& bytes = files[key];
  // Empties the vector in place rather than replacing it, so handles already open on this file
  // stay valid and find it empty.
  bytes.clear();
  created.push_back(key);
  *file = std::make_unique<MemoryFile>(*this, std::string(path), key, bytes);
  return Status::success();
}

Status MemoryFileSystem::remove(std::string_view path) {
  const std::string key = spelled(path);
  if (!change(key) || isOpen(key)) return refused("remove", path);
  auto it = files.find(key);
  if (it == files.end()) {
    if (isDirectory(key)) return refused("remove", path);
    return missing("remove", key, path);
  }
  if (readOnly.count(key) != 0) return refused("remove", path);
  files.erase(it);
  removed.push_back(key);
  return Status::success();
}

Status MemoryFileSystem::rename(std::string_view from, std::string_view to) {
  const std::string source = spelled(from);
  const std::string target = spelled(to);
  // The target is counted and stamped, and an open handle on either name stops the rename.
  if (!change(target) || isOpen(source) || isOpen(target)) return refused("rename", to);
  auto it = files.find(source);
  if (it == files.end()) {
    if (isDirectory(source)) return refused("rename", from);
    return missing("rename", source, from);
  }
  // Two spellings such as "a.txt" and "A.TXT" can lead to one key. Returning here keeps a
  // read-only file from being refused below as its own target.
  if (source == target) return Status::success();
  if (files.count(target) == 0 && isDirectory(target)) return refused("rename", to);
  if (readOnly.count(target) != 0) return refused("rename", to);
  // An existing target file is simply replaced; a new one needs its directory. The probe works on
  // the key, so the status is given back the caller's own text.
  if (files.count(target) == 0) {
    if (Status status = probeCreate(target, CreateMode::kExclusive); !status.ok()) {
      status.path = std::string(to);
      return status;
    }
  }
  // The bytes are moved out first, because erasing the entry ends the iterator's life.
  std::vector<std::uint8_t> bytes = std::move(it->second);
  files.erase(it);
  files[target] = std::move(bytes);
  // The read-only mark travels with the file to its new name.
  if (readOnly.erase(source) != 0) readOnly.insert(target);
  return Status::success();
}

Status MemoryFileSystem::lockFile(std::string_view path, std::uint64_t,
                                  std::unique_ptr<FileLock>* lock) {
  lock->reset();
  const std::string key = spelled(path);
  std::string_view dir, name;
  splitPath(key, &dir, &name);
  // The file itself need not exist, only the directory it would lie in.
  if (files.count(key) == 0 && (!holdsDirectory(dir) || files.count(dir) != 0)) {
    return missing("lock", key, path);
  }
  *lock = std::make_unique<FileLock>();
  return Status::success();
}

Status MemoryFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  const std::string dir = spelled(withoutTrailingSeparators(dirText));
  if (!dirText.empty() && (!holdsDirectory(dir) || files.count(dir) != 0)) {
    return Status::failure(DosError::kPathNotFound, "search", std::string(pattern));
  }
  if (hasDosWildcards(name)) {
    // The files right inside the pattern's directory, in byte order of their names.
    auto trimmed = [](std::string_view text) {
      while (!text.empty() && isSeparator(text.back())) text.remove_suffix(1);
      // Unlike withoutTrailingSeparators(), this strips a root too: "C:\" becomes "C:", which is
      // what splitPath() gives for "C:\A.TXT".
      return text;
    };
    for (const auto& [path, bytes] : files) {
      std::string_view fileDir, fileName;
      splitPath(path, &fileDir, &fileName);
      // Comparing the whole directory text leaves out files in deeper directories. Without a
      // directory in the pattern, only keys with no separator at all count.
      const bool inside = dirText.empty() ? path.find_first_of("\\/") == std::string::npos
                                          : sameText(trimmed(fileDir), trimmed(dir), false);
      if (inside && !hiddenName(fileName) && matchesDosWildcard(name, fileName)) {
        found->push_back(DirEntry{std::string(fileName), bytes.size(), {}});
      }
    }
    // The map is ordered by whole path, and '/' sorts before '\', so "d/b" comes ahead of "d\a"
    // until the names are sorted. No match leaves an empty list and still succeeds.
    std::sort(found->begin(), found->end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return Status::success();
  }
  const std::string key = spelled(pattern);
  auto it = files.find(key);
  std::string_view fileDir, fileName;
  splitPath(key, &fileDir, &fileName);
  if (it != files.end() && !hiddenName(fileName)) {
    found->push_back(DirEntry{std::string(fileName), it->second.size(), {}});
  }
  return Status::success();
}

Status MemoryFileSystem::facts(std::string_view path, FileFacts* out) {
  const std::string key = spelled(path);
  if (files.count(key) == 0) {
    if (!isDirectory(key)) return missing("stat", key, path);
    *out = FileFacts{};  // a directory is there, and is no regular file
    out->regular = false;
    out->settled = true;
    return Status::success();
  }
  *out = factsOf(key);
  return Status::success();
}

NameFacts MemoryFileSystem::nameFacts(std::string_view path) {
  NameFacts out;
  const std::string key = spelled(path);
  auto file = files.find(key);
  if (file == files.end()) {
    if (isDirectory(key)) out.kind = NameFacts::Kind::kDirectory;
    return out;
  }
  std::string_view dir, name;
  splitPath(key, &dir, &name);
  out.kind = NameFacts::Kind::kFile;
  out.readOnly = readOnly.count(key) != 0;
  // Agrees with open(), which refuses the writing modes for a file in readOnly.
  out.opensForReadWrite = !out.readOnly;
  out.searchable = !hiddenName(name);
  out.sizeBytes = file->second.size();
  return out;
}

// Hands back only the new directory's name, not its path. The counter is padded to six digits, so
// the first is MLD000001; a longer number is used unpadded.
Status MemoryFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  if (!change(parentDir)) return refused("mkdir", parentDir);
  const std::string parent = spelled(parentDir);
  if (!isDirectory(parent)) {
    return Status::failure(DosError::kPathNotFound, "mkdir", std::string(parentDir));
  }
  // MLD and six more characters, as the host names them.
  std::string number = std::to_string(++privateDirectories_);
  *name = "MLD" + std::string(number.size() < 6 ? 6 - number.size() : 0, '0') + number;
  // Joined with the separator the parent's own text uses, as the host path of it reads.
  bool separated = !parent.empty() && isSeparator(parent.back());
  // "C:\TMP" and "C:/TMP" both get a backslash, "/tmp" a slash.
  bool dosForm = parent.find('\\') != std::string::npos || (parent.size() >= 2 && parent[1] == ':');
  directories.insert(parent + (separated ? "" : dosForm ? "\\" : "/") + *name);
  return Status::success();
}

bool MemoryFileSystem::dropTree(std::string_view path, bool keepDirectory) {
  std::string inside = std::string(path) + "/";
  std::string insideDos = std::string(path) + "\\";
  // The separator belongs to the prefix, so dropping "a/b" leaves "a/bc" alone.
  auto within = [&](const std::string& name) {
    return name.starts_with(inside) || name.starts_with(insideDos);
  };
  // All open files are checked before the first erase, so a refusal leaves the tree whole.
  for (const auto& [name, count] : openCounts_) {
    if (within(name)) return false;
  }
  for (auto it = files.begin(); it != files.end();) {
    if (within(it->first)) {
      removed.push_back(it->first);
      // Erasing ends the current iterator, so the loop goes on from the one returned.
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
  const std::string key = spelled(path);
  if (!change(key)) return refused("rmdir", path);
  if (!isDirectory(key)) {
    return Status::failure(DosError::kPathNotFound, "rmdir", std::string(path));
  }
  if (!dropTree(withoutTrailingSeparators(key), false)) return refused("rmdir", path);
  return Status::success();
}

Status MemoryFileSystem::emptyDirectory(std::string_view path) {
  const std::string key = spelled(path);
  if (!change(key)) return refused("empty", path);
  if (!isDirectory(key)) {
    return Status::failure(DosError::kPathNotFound, "empty", std::string(path));
  }
  if (!dropTree(withoutTrailingSeparators(key), true)) return refused("empty", path);
  return Status::success();
}
