/*
 * Finds how a name is really spelled in a directory when only its letters, not their case, are
 * known. spellingIn scans the directory for the first lookups and then keeps a sorted index of its
 * names, which freshIndex trusts only while device, inode and modification time still match. When
 * the program itself changes a directory, beforeChange has to run before the change and the
 * matching note method after it, so that the index is edited and restamped instead of read again.
 */
#include "host/posix/directory_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "host/dos_names.h"

namespace {

// Upper-cased spelling first, the bytes themselves second.
int compareKeys(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
    auto x = static_cast<unsigned char>(upperAscii(a[i]));
    auto y = static_cast<unsigned char>(upperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool DirectoryIndexes::IndexOrder::operator()(const std::string& a, const std::string& b) const {
  int byKey = compareKeys(a, b);
  // Names that differ only in case stay separate entries, side by side: "README" comes before
  // "readme".
  return byKey != 0 ? byKey < 0 : a < b;
}

// A probe sorts before every name with an equal key, so lower_bound lands on the first of the
// spellings. The overload below must keep to the same order.
bool DirectoryIndexes::IndexOrder::operator()(const std::string& name, Probe probe) const {
  return compareKeys(name, probe.key) < 0;
}

bool DirectoryIndexes::IndexOrder::operator()(Probe probe, const std::string& name) const {
  return compareKeys(probe.key, name) <= 0;
}

namespace {

bool sameStamp(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool statDirectory(const std::string& hostDir, struct stat* st) {
  return ::stat(hostDir.c_str(), st) == 0 && S_ISDIR(st->st_mode);
}

// More than the coarsest tick in which a host stamps modification times.
constexpr std::int64_t kStampTickNs = 20'000'000;

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// True when the stamp lies a whole tick before now: no change made from now on can carry
// that same stamp.
bool settledStamp(const timespec& modified) {
  timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A stamp counts as settled only when more than 20 ms old: 15 ms is not enough, 25 ms is.
  return nanoseconds(modified) + kStampTickNs < nanoseconds(now);
}

}  // namespace

bool forEachName(const std::string& hostDir, const std::function<bool(std::string_view)>& visit) {
  DIR* dir = ::opendir(hostDir.c_str());
  if (dir == nullptr) return false;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) {
      // A visitor that stops early is a success, whatever errno its own work left behind.
      errno = 0;
      break;
    }
  }
  // Kept across closedir, which may change errno; callers can read the cause of a failure from it.
  int readError = errno;
  ::closedir(dir);
  errno = readError;
  return readError == 0;
}

DirectoryIndexes::Index* DirectoryIndexes::freshIndex(const std::string& hostDir) {
  struct stat st = {};
  if (!statDirectory(hostDir, &st)) {
    // A directory that is gone or is no longer a directory loses its index too.
    indexes_.erase(hostDir);
    return nullptr;
  }
  auto known = indexes_.find(hostDir);
  if (known != indexes_.end() && known->second.device == st.st_dev &&
      known->second.inode == st.st_ino && sameStamp(known->second.modified, st.st_mtim)) {
    // An index read in the tick of the last change is read once more when that tick is
    // over: a change made in it, after the read, carries the same time. Reading it again
    // within the tick would tell no more.
    if (known->second.settled || !settledStamp(st.st_mtim)) return &known->second;
  }
  return readIndex(hostDir, st, settledStamp(st.st_mtim));
}

DirectoryIndexes::Index* DirectoryIndexes::readIndex(const std::string& hostDir,
                                                     const struct stat& st, bool settled) {
  Index index;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.modified = st.st_mtim;
  index.settled = settled;
  bool read = forEachName(hostDir, [&index](std::string_view name) {
    index.names.emplace(name);
    return true;
  });
  if (!read) {
    // Freeing the index may change errno, so the read's error is put back for the caller.
    int readError = errno;
    indexes_.erase(hostDir);
    errno = readError;
    return nullptr;
  }
  return &(indexes_[hostDir] = std::move(index));
}

bool DirectoryIndexes::scanFor(const std::string& hostDir, std::string_view wanted,
                               std::optional<std::string>* spelled) {
  bool read = forEachName(hostDir, [&](std::string_view name) {
    if (compareKeys(name, wanted) != 0) return true;
    // The exact spelling wins, else the first in byte order.
    if (!*spelled || name == wanted || name < **spelled) *spelled = std::string(name);
    // An exact match cannot be bettered, so the scan ends there.
    return name != wanted;
  });
  // A match found before the read failed is not handed out, since a better one may have gone
  // unseen.
  if (!read) spelled->reset();
  return read;
}

// The return value tells whether the directory could be read; a name that is not there gives true
// with *spelled empty.
bool DirectoryIndexes::spellingIn(const std::string& hostDir, std::string_view wanted,
                                  std::optional<std::string>* spelled) {
  spelled->reset();
  constexpr int kScansBeforeIndex = 12;
  // Lookups 1 to 12 scan and the 13th builds the index. The count is not reset when an index is
  // dropped, so the next lookup after that builds a new one at once.
  if (indexes_.find(hostDir) == indexes_.end() && ++scans_[hostDir] <= kScansBeforeIndex) {
    return scanFor(hostDir, wanted, spelled);
  }
  Index* index = freshIndex(hostDir);
  if (index == nullptr) return false;
  auto first = index->names.lower_bound(IndexOrder::Probe{wanted});
  auto end = first;
  while (end != index->names.end() && compareKeys(*end, wanted) == 0) ++end;
  if (first == end) return true;
  auto exact = std::find(first, end, wanted);
  *spelled = exact != end ? *exact : *first;
  return true;
}

void DirectoryIndexes::forgetTree(const std::string& hostDir) {
  // The slash keeps "/a/b" from also dropping "/a/bc".
  std::string inside = hostDir + "/";
  std::erase_if(indexes_, [&](const auto& entry) {
    return entry.first == hostDir || entry.first.compare(0, inside.size(), inside) == 0;
  });
}

// Drops an index that someone else's change has already made stale. Left in place, it would get
// the new time from restamp and pass for current with that change missing.
void DirectoryIndexes::beforeChange(const std::string& hostDir) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  struct stat st = {};
  if (!statDirectory(hostDir, &st) || known->second.inode != st.st_ino ||
      !sameStamp(known->second.modified, st.st_mtim)) {
    indexes_.erase(known);
  }
}

bool DirectoryIndexes::restamp(const std::string& hostDir, Index& index) {
  struct stat st = {};
  if (!statDirectory(hostDir, &st)) {
    indexes_.erase(hostDir);
    return false;
  }
  if (!index.settled) {
    // What the unsettled index holds may miss a change of its last tick: read it afresh,
    // now that the program's own change stands in it too.
    return readIndex(hostDir, st, true) != nullptr;
  }
  // Taking over the time of the program's own change keeps freshIndex from reading the directory
  // again.
  index.modified = st.st_mtim;
  return true;
}

void DirectoryIndexes::noteCreated(const std::string& hostDir, const std::string& name) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  // An unsettled index is not edited, because restamp reads it anew as a whole.
  if (known->second.settled) known->second.names.insert(name);
  (void)restamp(hostDir, known->second);
}

void DirectoryIndexes::noteRenamed(const std::string& hostDir, const std::string& from,
                                   const std::string& to) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  if (known->second.settled) {
    // Only the old spelling is erased, so a rename that changes nothing but case leaves just the
    // new one.
    known->second.names.erase(from);
    known->second.names.insert(to);
  }
  (void)restamp(hostDir, known->second);
}

void DirectoryIndexes::noteRemoved(const std::string& hostDir, const std::string& name) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  if (known->second.settled) known->second.names.erase(name);
  (void)restamp(hostDir, known->second);
}
