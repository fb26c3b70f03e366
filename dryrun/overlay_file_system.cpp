#include "dryrun/overlay_file_system.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <optional>

#include "host/dos_names.h"

namespace {

// The device of the files that only the run has made: no host device has this number.
constexpr std::uint64_t kMemoryDevice = std::numeric_limits<std::uint64_t>::max();
// A file in memory grows to this size at the most; beyond it a write fails as on a full
// disk.
constexpr std::uint64_t kMaxMemoryBytes = std::uint64_t{1} << 31;
// A disk file brought into memory keeps all of its bytes.
constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max();

// The clock's local time in nanoseconds, read as if it were UTC: only the order counts.
std::int64_t nanosecondsOf(const LocalTime& t) {
  using namespace std::chrono;
  sys_days date = year{t.year} / month{t.month} / day{t.day};
  auto at = date + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
            milliseconds{t.hundredths * 10};
  return duration_cast<nanoseconds>(at.time_since_epoch()).count();
}

DosStamp dosStampOf(const LocalTime& t) {
  auto evenSecond = static_cast<std::uint16_t>(std::min<std::uint16_t>(t.second, 59) & ~1);
  return DosStamp{t.year, t.month, t.day, t.hour, t.minute, evenSecond};
}

// A host path in a drive's form ("C:\\BBS", "\\\\server\\share") separates its components
// with '\\' or '/'; a POSIX path with '/' alone ('\\' is a character of a name there).
bool drivePath(std::string_view hostPath) {
  return (hostPath.size() >= 2 && hostPath[1] == ':') || hostPath.starts_with("\\\\");
}

const char* separatorsOf(std::string_view hostPath) { return drivePath(hostPath) ? "/\\" : "/"; }

bool separates(std::string_view hostPath, char c) {
  return c == '/' || (c == '\\' && drivePath(hostPath));
}

// The length of a path's root: "/" or a drive's "C:\\"; 0 for none.
std::size_t rootLength(std::string_view hostPath) {
  if (!hostPath.empty() && separates(hostPath, hostPath[0])) return 1;
  if (hostPath.size() >= 3 && hostPath[1] == ':' && separates(hostPath, hostPath[2])) return 3;
  return 0;
}

// The directory and the name of a host path; a directory at the root keeps its root.
void splitHostPath(const std::string& hostPath, std::string* dir, std::string* name) {
  std::size_t slash = hostPath.find_last_of(separatorsOf(hostPath));
  if (slash == std::string::npos) {
    *dir = "/";
    *name = hostPath;
    return;
  }
  std::size_t root = rootLength(hostPath);
  *dir = slash + 1 <= root ? hostPath.substr(0, root) : hostPath.substr(0, slash);
  *name = hostPath.substr(slash + 1);
}

// A name joins a drive's path with the separator the path already uses.
std::string joinHostPath(const std::string& dir, std::string_view name) {
  std::string joined = dir;
  if (joined.empty() || !separates(dir, joined.back())) {
    joined += drivePath(dir) && dir.find('/') == std::string::npos ? '\\' : '/';
  }
  return joined + std::string(name);
}

// A "." or ".." component could lead out of a directory the path seems to lie in.
bool climbs(std::string_view hostPath) {
  std::size_t start = 0;
  while (start <= hostPath.size()) {
    std::size_t end =
        std::min(hostPath.find_first_of(separatorsOf(hostPath), start), hostPath.size());
    std::string_view component = hostPath.substr(start, end - start);
    if (component == "." || component == "..") return true;
    start = end + 1;
  }
  return false;
}

// True when the host path lies inside the directory (at any depth).
bool liesInside(std::string_view hostPath, const std::string& dir) {
  return hostPath.size() > dir.size() && hostPath.starts_with(dir) &&
         separates(hostPath, hostPath[dir.size()]);
}

bool hidden(std::string_view name) { return name.empty() || name.front() == '.'; }

Status failure(std::uint16_t code, const char* operation, std::string_view path) {
  return Status::failure(code, operation, std::string(path));
}

// A failure of the base, reported under the program's text of the path.
Status asProgramPath(Status status, std::string_view path) {
  if (!status.ok()) status.path = std::string(path);
  return status;
}

// The lock of a lock file that is not there: nobody else can hold it either.
class UnheldLock : public FileLock {};

}  // namespace

// One file's contents as the run sees them, shared by every open file of it.
struct OverlayFileSystem::Content {
  // The bytes are here once the run wrote or made the file; until then the disk holds them.
  bool inMemory = false;
  std::vector<std::uint8_t> bytes = {};
  // A copy of a disk file the run had not changed: the first backingBytes of that file,
  // read from it when asked for, in place of bytes. A dry run never changes the disk,
  // so the reference stays true.
  std::shared_ptr<File> backing = {};
  std::uint64_t backingBytes = 0;
  // The directory it was made in, for the free space its bytes take there.
  std::string dir = {};
  std::uint64_t device = kMemoryDevice;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;
  DosStamp stamp = {};
  bool named = true;  // false once removed: the open files keep it
  int openFiles = 0;

  // A disk file's identity stays with it when the run writes it.
  void takeIdentity(const FileFacts& disk) {
    device = disk.device;
    inode = disk.inode;
    modifiedNs = disk.modifiedNs;
  }
  // A write: a later modification time than the last, even on a clock that stands still.
  void touch(Clock& clock) {
    LocalTime now = clock.now();
    modifiedNs = std::max(nanosecondsOf(now), modifiedNs + 1);
    stamp = dosStampOf(now);
  }
  FileFacts facts() const {
    FileFacts out;
    out.sizeBytes = size();
    out.modifiedNs = modifiedNs;
    out.device = device;
    out.inode = inode;
    out.links = named ? 1 : 0;
    out.settled = true;  // every write moves the time on
    return out;
  }
  DirEntry entry(const std::string& name) const { return DirEntry{name, size(), stamp}; }
  std::uint64_t size() const { return backing ? backingBytes : bytes.size(); }
  // A referenced copy becomes bytes of its own, as many as keepBytes of them, before the
  // run changes it.
  Status materialize(std::uint64_t keepBytes, const char* operation, const std::string& path) {
    if (!backing) return Status::success();
    std::uint64_t wanted = std::min(backingBytes, keepBytes);
    if (wanted > kMaxMemoryBytes) return failure(DosError::kDiskWrite, operation, path);
    std::vector<std::uint8_t> held(wanted);
    std::size_t have = 0;
    while (have < held.size()) {
      std::size_t got = 0;
      Status status = backing->readAt(have, std::span(held).subspan(have), &got);
      if (!status.ok()) return asProgramPath(status, path);
      if (got == 0) break;
      have += got;
    }
    held.resize(have);
    bytes = std::move(held);
    backing.reset();
    backingBytes = 0;
    return Status::success();
  }
  void clear() {
    bytes.clear();
    backing.reset();
    backingBytes = 0;
  }
};

struct OverlayFileSystem::Names {
  // By host directory, then by host name. A null content is a disk file the run removed:
  // its name is hidden. A disk file that is not in memory has an entry only while the
  // run holds it open, so that all its open files share one content.
  std::map<std::string, std::map<std::string, std::shared_ptr<Content>>> dirs = {};

  void set(const std::string& dir, const std::string& name, std::shared_ptr<Content> content) {
    dirs[dir][name] = std::move(content);
  }
  void erase(const std::string& dir, const std::string& name) {
    auto at = dirs.find(dir);
    if (at == dirs.end()) return;
    at->second.erase(name);
    if (at->second.empty()) dirs.erase(at);
  }
  // The last open file of a disk file that is not in memory closed.
  void closed(const std::string& dir, const std::string& name, const Content* content) {
    auto at = dirs.find(dir);
    if (at == dirs.end()) return;
    auto slot = at->second.find(name);
    if (slot != at->second.end() && slot->second.get() == content) erase(dir, name);
  }
};

// The room the run's files would take on each disk, against the room the disk has: a
// write the real run could not make, for want of space, fails here as it would there.
// Counted in the disk's blocks, as the disk counts them.
struct OverlayFileSystem::Ledger {
  explicit Ledger(FileSystem& disk) : base(disk) {}

  // The largest size, up to newSize, that a file of oldSize bytes in dir can grow to
  // beside what the run's files take already; newSize when the disk tells no limit.
  std::uint64_t reachable(const std::string& dir, std::uint64_t oldSize, std::uint64_t newSize) {
    FreeSpace room;
    if (newSize <= oldSize || !base.freeSpace(dir, &room).ok() ||
        room.freeBytes == std::numeric_limits<std::uint64_t>::max()) {
      return newSize;
    }
    const std::uint64_t block = std::max<std::uint64_t>(room.blockBytes, 1);
    const std::int64_t freeBlocks = static_cast<std::int64_t>(
        std::min<std::uint64_t>(room.freeBytes / block, std::uint64_t{1} << 62));
    const std::int64_t left = std::max<std::int64_t>(freeBlocks - takenBlocks[room.volume], 0);
    const std::uint64_t blocks = blocksOf(oldSize, block) + static_cast<std::uint64_t>(left);
    const std::uint64_t limit = blocks > std::numeric_limits<std::uint64_t>::max() / block
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : blocks * block;
    return std::min(newSize, std::max(limit, oldSize));
  }
  // A file in dir went from oldSize to newSize bytes: its blocks are taken or given back.
  void resized(const std::string& dir, std::uint64_t oldSize, std::uint64_t newSize) {
    FreeSpace room;
    if (oldSize == newSize || !base.freeSpace(dir, &room).ok()) return;
    const std::uint64_t block = std::max<std::uint64_t>(room.blockBytes, 1);
    takenBlocks[room.volume] += static_cast<std::int64_t>(blocksOf(newSize, block)) -
                                static_cast<std::int64_t>(blocksOf(oldSize, block));
  }

 private:
  static std::uint64_t blocksOf(std::uint64_t sizeBytes, std::uint64_t block) {
    return sizeBytes / block + (sizeBytes % block != 0 ? 1 : 0);
  }

  FileSystem& base;
  // Blocks the run's files take beyond what its deletes give back, by volume.
  std::map<std::uint64_t, std::int64_t> takenBlocks = {};
};

class OverlayFileSystem::OverlayFile : public File {
 public:
  // disk is the disk's file opened for reading, for a content that is not in memory.
  OverlayFile(const Resolved& at, std::weak_ptr<Names> names, std::shared_ptr<Ledger> ledger,
              std::unique_ptr<File> disk, std::string path, bool writable, Clock& clock)
      : content_(at.content),
        names_(std::move(names)),
        ledger_(std::move(ledger)),
        dir_(at.dir),
        name_(at.name),
        disk_(std::move(disk)),
        path_(std::move(path)),
        writable_(writable),
        clock_(clock) {
    ++content_->openFiles;
  }
  ~OverlayFile() override {
    --content_->openFiles;
    if (content_->inMemory || content_->openFiles > 0) return;
    if (std::shared_ptr<Names> names = names_.lock()) names->closed(dir_, name_, content_.get());
  }
  OverlayFile(const OverlayFile&) = delete;
  OverlayFile& operator=(const OverlayFile&) = delete;

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override {
    *got = 0;
    if (!content_->inMemory) return asProgramPath(disk_->readAt(offset, buffer, got), path_);
    disk_.reset();  // another open file has brought it into memory
    if (content_->backing) {
      if (offset >= content_->backingBytes) return Status::success();
      std::size_t count = std::min<std::uint64_t>(buffer.size(), content_->backingBytes - offset);
      return asProgramPath(content_->backing->readAt(offset, buffer.first(count), got), path_);
    }
    const std::vector<std::uint8_t>& bytes = content_->bytes;
    if (offset >= bytes.size()) return Status::success();
    std::size_t count = std::min<std::uint64_t>(buffer.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + offset, count, buffer.begin());
    *got = count;
    return Status::success();
  }

  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override {
    *put = 0;
    if (bytes.empty()) return Status::success();
    if (!writable_ || offset > kMaxMemoryBytes || bytes.size() > kMaxMemoryBytes - offset) {
      return failure(DosError::kDiskWrite, "write", path_);
    }
    if (Status status = bringIntoMemory(kWholeFile, "write"); !status.ok()) return status;
    if (Status status = content_->materialize(kWholeFile, "write", path_); !status.ok()) {
      return status;
    }
    std::vector<std::uint8_t>& held = content_->bytes;
    const std::uint64_t end = offset + bytes.size();
    if (held.size() < end) {
      if (ledger_->reachable(content_->dir, held.size(), end) < end) {
        return failure(DosError::kDiskWrite, "write", path_);  // the disk is full
      }
      ledger_->resized(content_->dir, held.size(), end);
      held.resize(end);  // a gap reads 0
    }
    std::copy(bytes.begin(), bytes.end(), held.begin() + offset);
    content_->touch(clock_);
    *put = bytes.size();
    return Status::success();
  }

  Status size(std::uint64_t* sizeBytes) override {
    if (!content_->inMemory) return asProgramPath(disk_->size(sizeBytes), path_);
    *sizeBytes = content_->size();
    return Status::success();
  }

  Status facts(FileFacts* out) override {
    if (content_->inMemory) {
      *out = content_->facts();
      return Status::success();
    }
    Status status = disk_->facts(out);
    if (!content_->named) out->links = 0;
    return asProgramPath(status, path_);
  }

  Status truncate(std::uint64_t sizeBytes) override {
    if (!writable_ || sizeBytes > kMaxMemoryBytes) {
      return failure(DosError::kDiskWrite, "truncate", path_);
    }
    if (Status status = bringIntoMemory(sizeBytes, "truncate"); !status.ok()) return status;
    if (Status status = content_->materialize(sizeBytes, "truncate", path_); !status.ok()) {
      return status;
    }
    const std::uint64_t held = content_->bytes.size();
    if (ledger_->reachable(content_->dir, held, sizeBytes) < sizeBytes) {
      return failure(DosError::kDiskWrite, "truncate", path_);
    }
    ledger_->resized(content_->dir, held, sizeBytes);
    content_->bytes.resize(sizeBytes);
    content_->touch(clock_);
    return Status::success();
  }

  // A copy of a disk file that the run has not changed is a reference to it: the disk
  // keeps it as it is for the whole dry run, so no byte needs to be held here.
  bool takeContentOf(File& source, std::uint64_t length, std::uint64_t* taken) override {
    *taken = 0;
    auto* from = dynamic_cast<OverlayFile*>(&source);
    if (!writable_ || from == nullptr || from->content_->inMemory || !from->disk_ ||
        !content_->inMemory || content_->size() != 0) {
      return false;
    }
    std::uint64_t fits = ledger_->reachable(content_->dir, 0, length);
    ledger_->resized(content_->dir, 0, fits);
    content_->clear();
    content_->backing = from->disk_;
    content_->backingBytes = fits;
    content_->touch(clock_);
    *taken = fits;
    return true;
  }

  const std::string& path() const override { return path_; }

 private:
  // The disk's bytes, as many as keepBytes of them, become the content: every open file
  // of it reads them from memory from here on, and the disk file is never written.
  Status bringIntoMemory(std::uint64_t keepBytes, const char* operation) {
    if (content_->inMemory) {
      disk_.reset();
      return Status::success();
    }
    FileFacts disk;
    if (Status status = disk_->facts(&disk); !status.ok()) return asProgramPath(status, path_);
    std::uint64_t wanted = std::min(disk.sizeBytes, keepBytes);
    if (wanted > kMaxMemoryBytes) return failure(DosError::kDiskWrite, operation, path_);
    std::vector<std::uint8_t> bytes(wanted);
    std::size_t have = 0;
    while (have < bytes.size()) {
      std::size_t got = 0;
      Status status = disk_->readAt(have, std::span(bytes).subspan(have), &got);
      if (!status.ok()) return asProgramPath(status, path_);
      if (got == 0) break;  // shorter than its facts said a moment ago
      have += got;
    }
    bytes.resize(have);
    if (content_->dir.empty()) content_->dir = dir_;
    if (disk.links <= 1) ledger_->resized(content_->dir, disk.sizeBytes, have);
    content_->bytes = std::move(bytes);
    content_->takeIdentity(disk);
    content_->inMemory = true;
    disk_.reset();
    return Status::success();
  }

  std::shared_ptr<Content> content_ = {};
  std::weak_ptr<Names> names_ = {};
  std::shared_ptr<Ledger> ledger_ = {};
  std::string dir_ = {};
  std::string name_ = {};
  std::shared_ptr<File> disk_ = {};
  std::string path_ = {};
  bool writable_ = false;
  Clock& clock_;
};

OverlayFileSystem::OverlayFileSystem(FileSystem& base, Clock& clock)
    : base_(base),
      clock_(clock),
      names_(std::make_shared<Names>()),
      ledger_(std::make_shared<Ledger>(base)) {}

OverlayFileSystem::~OverlayFileSystem() = default;

Status OverlayFileSystem::resolve(std::string_view path, const char* operation, Resolved* out) {
  *out = Resolved{};
  if (Status status = base_.hostPath(path, &out->key); !status.ok()) {
    return failure(status.code, operation, path);
  }
  out->diskPath = std::string(path);
  if (insidePrivateDirectory(out->key)) {
    out->where = Where::kPrivate;
    return Status::success();
  }
  splitHostPath(out->key, &out->dir, &out->name);
  if (std::string known = knownDirectory(out->dir); known != out->dir) {
    out->dir = known;
    out->key = joinHostPath(known, out->name);
  }
  std::string_view dirText, raw;
  splitDosPattern(path, &dirText, &raw);
  auto dir = names_->dirs.find(out->dir);
  if (dir == names_->dirs.end() || raw.empty() || raw == "." || raw == "..") {
    return Status::success();
  }
  const std::string dosName = dosNameForm(raw);
  bool touched = std::any_of(dir->second.begin(), dir->second.end(), [&](const auto& slot) {
    return equalsIgnoringAsciiCase(slot.first, raw) || equalsIgnoringAsciiCase(slot.first, dosName);
  });
  // Where the run has touched no spelling of the name, the disk's answer is the run's.
  if (!touched) return Status::success();
  if (!pickSpelling(raw, out)) {
    out->where = Where::kGone;
    out->name = dosName;  // the name a create gives it, as the base would
    out->key = joinHostPath(out->dir, dosName);
    out->diskPath = out->key;
  }
  return Status::success();
}

bool OverlayFileSystem::pickSpelling(std::string_view raw, Resolved* out) {
  const auto& slots = names_->dirs.at(out->dir);
  const std::string dosName = dosNameForm(raw);
  const std::string baseName = out->name;
  auto pick = [&](const std::string& name) {
    auto slot = slots.find(name);
    out->content = slot == slots.end() ? nullptr : slot->second;
    out->where = out->content ? Where::kOverlay : Where::kDisk;
    out->name = name;
    out->key = joinHostPath(out->dir, name);
    out->diskPath = out->key;
    return true;
  };
  // The exact spelling first, as the program writes it and then in its DOS form.
  std::vector<std::string> spellings{std::string(raw)};
  if (dosName != raw) spellings.push_back(dosName);
  for (const std::string& spelled : spellings) {
    auto slot = slots.find(spelled);
    if (slot != slots.end() ? slot->second != nullptr
                            : diskHolds(joinHostPath(out->dir, spelled))) {
      return pick(spelled);
    }
  }
  // Else the first other spelling in byte order, among the run's files and the disk's.
  std::optional<std::string> memory;
  bool spellingRemoved = false;
  for (const auto& [name, content] : slots) {
    if (!equalsIgnoringAsciiCase(name, dosName)) continue;
    if (content && !memory) memory = name;
    if (!content) spellingRemoved = true;
  }
  std::optional<std::string> disk;
  if (!spellingRemoved) {
    // The base has looked the name up already: its answer is the disk's first spelling.
    if (baseName != raw && baseName != dosName) disk = baseName;
  } else if (std::vector<DirEntry> listed;
             base_.findFiles(joinHostPath(out->dir, "*.*"), &listed).ok()) {
    for (const DirEntry& entry : listed) {
      auto slot = slots.find(entry.name);
      bool removed = slot != slots.end() && !slot->second;
      if (!removed && equalsIgnoringAsciiCase(entry.name, dosName)) {
        disk = entry.name;
        break;
      }
    }
  }
  if (memory && (!disk || *memory < *disk)) return pick(*memory);
  if (disk) return pick(*disk);
  return false;
}

bool OverlayFileSystem::diskHolds(const std::string& hostPath) {
  std::string spelled;
  FileFacts facts;
  if (!base_.hostPath(hostPath, &spelled).ok() || spelled != hostPath ||
      !base_.facts(hostPath, &facts).ok()) {
    return false;
  }
  // A host that ignores letter case finds the file under every spelling: its search
  // shows the one the entry has.
  std::vector<DirEntry> found;
  if (!base_.findFiles(hostPath, &found).ok() || found.size() != 1) return true;
  std::string dir, name;
  splitHostPath(hostPath, &dir, &name);
  return found.front().name == name;
}

std::string OverlayFileSystem::knownDirectory(const std::string& hostPath) {
  // A directory's key ends in no separator but the root's own (a Windows host path of
  // "C:\\AREA\\" keeps the one at its end).
  std::string hostDir = hostPath;
  while (hostDir.size() > std::max<std::size_t>(rootLength(hostDir), 1) &&
         separates(hostDir, hostDir.back())) {
    hostDir.pop_back();
  }
  if (names_->dirs.count(hostDir) != 0) return hostDir;
  for (const auto& [dir, slots] : names_->dirs) {
    if (equalsIgnoringAsciiCase(dir, hostDir) && base_.sameFile(dir, hostDir)) return dir;
  }
  return hostDir;
}

void OverlayFileSystem::takeDiskSpelling(Resolved* at) {
  std::vector<DirEntry> found;
  if (!base_.findFiles(at->key, &found).ok() || found.size() != 1) return;
  const std::string& name = found.front().name;
  if (name == at->name || !equalsIgnoringAsciiCase(name, at->name)) return;
  at->name = name;
  at->key = joinHostPath(at->dir, name);
}

bool OverlayFileSystem::insidePrivateDirectory(const std::string& hostPath) const {
  if (privateDirs_.empty() || climbs(hostPath)) return false;
  return std::any_of(privateDirs_.begin(), privateDirs_.end(), [&](const std::string& dir) {
    return hostPath == dir || liesInside(hostPath, dir);
  });
}

std::shared_ptr<OverlayFileSystem::Content> OverlayFileSystem::newContent() {
  auto content = std::make_shared<Content>();
  content->inode = nextInode_++;
  return content;
}

void OverlayFileSystem::attach(const Resolved& at, std::shared_ptr<Content> content) {
  names_->set(at.dir, at.name, std::move(content));
}

std::unique_ptr<File> OverlayFileSystem::openFile(const Resolved& at, std::string_view path,
                                                  bool writable, std::unique_ptr<File> disk) {
  if (at.content->dir.empty()) at.content->dir = at.dir;
  return std::make_unique<OverlayFile>(at, names_, ledger_, std::move(disk), std::string(path),
                                       writable, clock_);
}

Status OverlayFileSystem::open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) {
  file->reset();
  Resolved at;
  if (Status status = resolve(path, "open", &at); !status.ok()) return status;
  if (at.where == Where::kPrivate) return base_.open(path, mode, file);
  if (at.where == Where::kGone) return failure(DosError::kFileNotFound, "open", path);
  const bool writing = mode == OpenMode::kReadWrite || mode == OpenMode::kReadWriteNoLink;
  if (at.content && at.content->inMemory) {
    *file = openFile(at, path, writing, nullptr);
    return Status::success();
  }
  // The disk's file is opened for reading only, after the base's own checks; a write
  // open is refused where the base would refuse it.
  const bool noLink = mode == OpenMode::kReadNoLink || mode == OpenMode::kReadWriteNoLink;
  std::unique_ptr<File> disk;
  Status status = base_.open(at.diskPath, noLink ? OpenMode::kReadNoLink : OpenMode::kRead, &disk);
  if (!status.ok()) return asProgramPath(status, path);
  if (writing && !base_.opensForReadWrite(at.diskPath)) {
    return failure(DosError::kAccessDenied, "open", path);
  }
  if (!at.content) {
    takeDiskSpelling(&at);
    at.content = newContent();
    attach(at, at.content);
  }
  *file = openFile(at, path, writing, std::move(disk));
  return Status::success();
}

Status OverlayFileSystem::create(std::string_view path, CreateMode mode,
                                 std::unique_ptr<File>* file) {
  file->reset();
  Resolved at;
  if (Status status = resolve(path, "create", &at); !status.ok()) return status;
  if (at.where == Where::kPrivate) return base_.create(path, mode, file);
  if (mode == CreateMode::kExclusive && at.where == Where::kOverlay) {
    return failure(DosError::kAccessDenied, "create", path);
  }
  if (!at.content || !at.content->inMemory) {
    std::optional<FileFacts> disk;
    if (at.where != Where::kGone) {
      FileFacts facts;
      Status status = base_.facts(at.diskPath, &facts);
      if (!status.ok() && status.code != DosError::kFileNotFound) {
        return failure(status.code, "create", path);
      }
      // An existing file is cut to zero length, unless it is read-only or no file.
      if (status.ok() &&
          (mode == CreateMode::kExclusive || !base_.opensForReadWrite(at.diskPath))) {
        return failure(DosError::kAccessDenied, "create", path);
      }
      if (status.ok()) {
        disk = facts;
        if (!at.content) takeDiskSpelling(&at);
      }
      // A new name: the directory must take a new file, as it would have to on the disk.
      if (!status.ok()) {
        if (Status probe = base_.probeCreate(at.diskPath, mode); !probe.ok()) {
          return failure(probe.code, "create", path);
        }
      }
    }
    if (!at.content) {
      at.content = newContent();
      attach(at, at.content);
    }
    if (disk) at.content->takeIdentity(*disk);
    if (disk && disk->links <= 1) ledger_->resized(at.dir, disk->sizeBytes, 0);
  } else {
    ledger_->resized(at.content->dir.empty() ? at.dir : at.content->dir, at.content->size(), 0);
  }
  if (at.content->dir.empty()) at.content->dir = at.dir;
  // Open files of it see it cut, as they would on the disk.
  at.content->inMemory = true;
  at.content->clear();
  at.content->touch(clock_);
  *file = openFile(at, path, true, nullptr);
  return Status::success();
}

Status OverlayFileSystem::remove(std::string_view path) {
  Resolved at;
  if (Status status = resolve(path, "delete", &at); !status.ok()) return status;
  if (at.where == Where::kPrivate) return base_.remove(path);
  if (at.where == Where::kGone) return failure(DosError::kFileNotFound, "delete", path);
  const bool inMemory = at.content && at.content->inMemory;
  if (!inMemory) {
    FileFacts facts;
    Status status = base_.facts(at.diskPath, &facts);
    if (!status.ok()) return failure(status.code, "delete", path);
    if (!base_.opensForReadWrite(at.diskPath)) {
      return failure(DosError::kAccessDenied, "delete", path);
    }
    if (facts.links <= 1) ledger_->resized(at.dir, facts.sizeBytes, 0);  // its room comes back
    if (!at.content) takeDiskSpelling(&at);
  } else {
    ledger_->resized(at.content->dir, at.content->size(), 0);
  }
  if (at.content) at.content->named = false;
  if (inMemory && !diskHolds(at.key)) {
    names_->erase(at.dir, at.name);
  } else {
    names_->set(at.dir, at.name, nullptr);  // hides the disk's file
  }
  return Status::success();
}

Status OverlayFileSystem::rename(std::string_view from, std::string_view to) {
  Resolved source, target;
  if (Status status = resolve(from, "rename", &source); !status.ok()) return status;
  if (Status status = resolve(to, "rename", &target); !status.ok()) return status;
  const bool sourcePrivate = source.where == Where::kPrivate;
  if (sourcePrivate && target.where == Where::kPrivate) return base_.rename(from, to);
  // Nothing moves into or out of the real private directories.
  if (sourcePrivate || target.where == Where::kPrivate) {
    return failure(DosError::kAccessDenied, "rename", to);
  }
  if (source.where == Where::kGone) return failure(DosError::kFileNotFound, "rename", from);
  if (source.key == target.key) return Status::success();
  // What the new name held gives its room back once replaced.
  std::uint64_t replacedBytes = 0;
  if (target.where != Where::kGone && !(target.content && target.content->inMemory)) {
    FileFacts facts;
    Status status = base_.facts(target.diskPath, &facts);
    if (status.ok() && (base_.isDirectory(target.diskPath) ||
                        !base_.opensForReadWrite(target.diskPath))) {
      return failure(DosError::kAccessDenied, "rename", to);
    }
    if (!status.ok() && status.code != DosError::kFileNotFound) {
      return failure(status.code, "rename", to);
    }
    if (status.ok() && facts.links <= 1) replacedBytes = facts.sizeBytes;
    if (status.ok() && !target.content) takeDiskSpelling(&target);
  } else if (target.content && target.content->inMemory && target.content != source.content) {
    replacedBytes = target.content->size();
  }
  if (!source.content || !source.content->inMemory) {
    // A disk file is brought into memory whole (cut to its own length) before it moves.
    std::unique_ptr<File> file;
    std::uint64_t sizeBytes = 0;
    Status status = open(from, OpenMode::kReadWrite, &file);
    if (status.ok()) status = file->size(&sizeBytes);
    if (status.ok()) status = file->truncate(sizeBytes);
    if (!status.ok()) return asProgramPath(status, from);
    file.reset();
    if (status = resolve(from, "rename", &source); !status.ok()) return status;
  }
  if (target.content && target.content != source.content) target.content->named = false;
  ledger_->resized(target.dir, replacedBytes, 0);
  names_->set(target.dir, target.name, source.content);
  if (diskHolds(source.key)) {
    names_->set(source.dir, source.name, nullptr);  // hides the disk's file of the old name
  } else {
    names_->erase(source.dir, source.name);
  }
  return Status::success();
}

Status OverlayFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  found->clear();
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  if (!hasDosWildcards(name)) return findOne(pattern, found);
  Status status = base_.findFiles(pattern, found);
  std::string hostDir;
  if (!status.ok() || !base_.hostPath(dirText, &hostDir).ok()) return status;
  auto dir = names_->dirs.find(knownDirectory(hostDir));
  if (dir == names_->dirs.end()) return status;
  const auto& slots = dir->second;
  // The run's own files that the disk does not have.
  std::vector<DirEntry> added;
  auto byName = [](const DirEntry& entry, const std::string& wanted) { return entry.name < wanted; };
  for (const auto& [entryName, content] : slots) {
    if (!content || !content->inMemory || hidden(entryName) ||
        !matchesDosWildcard(name, entryName)) {
      continue;
    }
    auto at = std::lower_bound(found->begin(), found->end(), entryName, byName);
    if (at == found->end() || at->name != entryName) added.push_back(content->entry(entryName));
  }
  // The names the run removed go; the files it wrote show their size and stamp now.
  std::erase_if(*found, [&](const DirEntry& entry) {
    auto slot = slots.find(entry.name);
    return slot != slots.end() && !slot->second;
  });
  for (DirEntry& entry : *found) {
    auto slot = slots.find(entry.name);
    if (slot != slots.end() && slot->second->inMemory) entry = slot->second->entry(entry.name);
  }
  found->insert(found->end(), added.begin(), added.end());
  std::sort(found->begin(), found->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return status;
}

Status OverlayFileSystem::findNames(std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  std::vector<DirEntry> ownView;
  Status status = findFiles(pattern, &ownView);
  if (!status.ok()) return status;
  std::vector<std::string> disk;
  status = base_.findNames(pattern, &disk);
  if (!status.ok()) return status;
  std::string_view dirText, name;
  splitDosPattern(pattern, &dirText, &name);
  std::string hostDir;
  const std::map<std::string, std::shared_ptr<Content>>* slots = nullptr;
  if (base_.hostPath(dirText, &hostDir).ok()) {
    auto dir = names_->dirs.find(knownDirectory(hostDir));
    if (dir != names_->dirs.end()) slots = &dir->second;
  }
  for (std::string& entry : disk) {
    const bool removed = slots != nullptr && slots->count(entry) != 0 && !slots->at(entry);
    if (!removed) names->push_back(std::move(entry));
  }
  for (DirEntry& entry : ownView) names->push_back(std::move(entry.name));
  std::sort(names->begin(), names->end());
  names->erase(std::unique(names->begin(), names->end()), names->end());
  return Status::success();
}

Status OverlayFileSystem::findOne(std::string_view pattern, std::vector<DirEntry>* found) {
  Resolved at;
  if (Status status = resolve(pattern, "search", &at); !status.ok()) return status;
  if (at.where == Where::kGone) return Status::success();
  if (at.content && at.content->inMemory) {
    if (!hidden(at.name)) found->push_back(at.content->entry(at.name));
    return Status::success();
  }
  return asProgramPath(base_.findFiles(at.diskPath, found), pattern);
}

Status OverlayFileSystem::facts(std::string_view path, FileFacts* out) {
  Resolved at;
  if (Status status = resolve(path, "stat", &at); !status.ok()) return status;
  if (at.where == Where::kGone) return failure(DosError::kFileNotFound, "stat", path);
  if (at.content && at.content->inMemory) {
    *out = at.content->facts();
    return Status::success();
  }
  return asProgramPath(base_.facts(at.diskPath, out), path);
}

bool OverlayFileSystem::opensForReadWrite(std::string_view path) {
  Resolved at;
  if (!resolve(path, "open", &at).ok() || at.where == Where::kGone) return false;
  if (at.content && at.content->inMemory) return true;
  return base_.opensForReadWrite(at.diskPath);
}

NameFacts OverlayFileSystem::nameFacts(std::string_view path) {
  Resolved at;
  if (!resolve(path, "stat", &at).ok() || at.where == Where::kGone) return NameFacts{};
  if (at.where == Where::kPrivate) return base_.nameFacts(path);
  if (at.content && at.content->inMemory) {
    NameFacts out;
    out.kind = NameFacts::Kind::kFile;
    out.opensForReadWrite = true;
    out.searchable = !hidden(at.name);
    out.sizeBytes = at.content->size();
    out.stamp = at.content->stamp;
    return out;
  }
  return base_.nameFacts(at.diskPath);
}

Status OverlayFileSystem::lockFile(std::string_view path, std::uint64_t waitMs,
                                   std::unique_ptr<FileLock>* lock) {
  lock->reset();
  // A file that stands under the name (a FIFO too) gets the disk's own answer.
  FileFacts facts;
  if (base_.facts(path, &facts).ok()) return base_.lockFile(path, waitMs, lock);
  // No lock file: no run has ever held the installation, and the dry run makes none. It
  // goes on where the real run could make the file, and stops as that run would where
  // it could not (a directory that takes no file, a dangling link under the name).
  if (Status probe = base_.probeCreate(path, CreateMode::kExclusive); !probe.ok()) {
    return failure(probe.code, "lock", path);
  }
  *lock = std::make_unique<UnheldLock>();
  return Status::success();
}

bool OverlayFileSystem::isDirectory(std::string_view path) { return base_.isDirectory(path); }

bool OverlayFileSystem::sameFile(std::string_view first, std::string_view second) {
  Resolved a, b;
  if (!resolve(first, "stat", &a).ok() || !resolve(second, "stat", &b).ok() ||
      a.where == Where::kGone || b.where == Where::kGone) {
    return false;
  }
  const bool aInMemory = a.content && a.content->inMemory;
  const bool bInMemory = b.content && b.content->inMemory;
  if (aInMemory || bInMemory) return a.content == b.content;
  return base_.sameFile(a.diskPath, b.diskPath);
}

std::optional<std::string> OverlayFileSystem::volumeLabel(std::string_view directory) {
  return base_.volumeLabel(directory);
}

std::string OverlayFileSystem::currentDirectory() { return base_.currentDirectory(); }

Status OverlayFileSystem::hostPath(std::string_view path, std::string* hostPathOut) {
  Resolved at;
  if (Status status = resolve(path, "path", &at); !status.ok()) return status;
  *hostPathOut = at.key;
  return Status::success();
}

Status OverlayFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  name->clear();
  std::string parent;
  if (Status status = base_.hostPath(parentDir, &parent); !status.ok()) {
    return failure(status.code, "mkdir", parentDir);
  }
  Status status = base_.createPrivateDirectory(parentDir, name);
  if (status.ok()) privateDirs_.push_back(joinHostPath(parent, *name));
  return status;
}

Status OverlayFileSystem::removeDirectoryTree(std::string_view path) {
  return removeTree(path, false);
}

Status OverlayFileSystem::emptyDirectory(std::string_view path) { return removeTree(path, true); }

Status OverlayFileSystem::removeTree(std::string_view path, bool keepTop) {
  const char* operation = keepTop ? "empty" : "rmdir";
  std::string host;
  if (!base_.hostPath(path, &host).ok() || !insidePrivateDirectory(host)) {
    return failure(DosError::kAccessDenied, operation, path);
  }
  Status status = keepTop ? base_.emptyDirectory(path) : base_.removeDirectoryTree(path);
  if (status.ok()) {
    std::erase_if(privateDirs_, [&](const std::string& dir) {
      return liesInside(dir, host) || (!keepTop && dir == host);
    });
  }
  return status;
}
