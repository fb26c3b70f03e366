/*
 * Finds how a name asked for in any letter case is really spelled in a host directory, from an
 * index kept for each directory between lookups. A lookup stats the directory and uses the kept
 * index only while device, inode and modification time match and that time was settled when the
 * index was read; otherwise the directory is listed again. For the program's own changes,
 * beforeChange() belongs before the change and noteCreated() or noteRemoved() after it, so that
 * the index follows without a new listing.
 */
#include "host/directory_index_posix.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

// Only ASCII letters are folded: "x.zip" and "X.Zip" share the key "X.ZIP", while bytes from 128
// up must match exactly.
std::string keyOf(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

bool sameStamp(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// stat() follows symbolic links, so a link to a directory counts as one.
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
  // A stamp 5 ms old is not settled: another change in the same tick could leave it as it is, and
  // the index would look current while lacking that change.
  timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(modified) + kStampTickNs < nanoseconds(now);
}

}  // namespace

// The result points into indexes_ and holds only until that entry is erased. Null means the
// directory could not be examined or listed, and no index of it is kept.
DirectoryIndexes::Index* DirectoryIndexes::freshIndex(const std::string& hostDir) {
  struct stat st = {};
  if (!statDirectory(hostDir, &st)) {
    indexes_.erase(hostDir);
    return nullptr;
  }
  auto known = indexes_.find(hostDir);
  if (known != indexes_.end() && known->second.settled && known->second.device == st.st_dev &&
      known->second.inode == st.st_ino && sameStamp(known->second.modified, st.st_mtim)) {
    return &known->second;
  }
  return readIndex(hostDir, st, settledStamp(st.st_mtim));
}

// The caller's stat comes before the listing, so a change made while reading moves a settled stamp
// on and the next lookup reads again.
DirectoryIndexes::Index* DirectoryIndexes::readIndex(const std::string& hostDir,
                                                     const struct stat& st, bool settled) {
  Index index;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.modified = st.st_mtim;
  index.settled = settled;
  DIR* dir = ::opendir(hostDir.c_str());
  if (dir == nullptr) {
    // Kept aside because the clean-up in between may overwrite errno, which the caller is to find
    // as the failed call set it.
    int openError = errno;
    indexes_.erase(hostDir);
    errno = openError;
    return nullptr;
  }
  for (;;) {
    // readdir() returns null both at the end and on an error; only an errno cleared beforehand
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    index.namesByKey[keyOf(name)].emplace_back(name);
  }
  int readError = errno;
  ::closedir(dir);
  if (readError != 0) {
    indexes_.erase(hostDir);
    errno = readError;
    return nullptr;
  }
  // Sorted so that the first spelling does not depend on the order of the listing, and so that
  // noteCreated() can search by halves.
  for (auto& [key, names] : index.namesByKey) std::sort(names.begin(), names.end());
  return &(indexes_[hostDir] = std::move(index));
}

// False means the directory could not be read; true with nothing in spelled means it was read and
// holds no such name.
bool DirectoryIndexes::spellingIn(const std::string& hostDir, std::string_view wanted,
                                  std::optional<std::string>* spelled) {
  spelled->reset();
  Index* index = freshIndex(hostDir);
  if (index == nullptr) return false;
  auto names = index->namesByKey.find(keyOf(wanted));
  if (names == index->namesByKey.end() || names->second.empty()) return true;
  const std::vector<std::string>& spellings = names->second;
  // An exact match wins. With "A.ZIP" and "a.zip" present, "a.zip" finds itself, while "A.zip"
  // gets "A.ZIP", the first in byte order.
  auto exact = std::find(spellings.begin(), spellings.end(), wanted);
  *spelled = exact != spellings.end() ? *exact : spellings.front();
  return true;
}

void DirectoryIndexes::forgetTree(const std::string& hostDir) {
  // With the slash, forgetting "/a/b" takes "/a/b/c" along but leaves "/a/bc".
  std::string inside = hostDir + "/";
  std::erase_if(indexes_, [&](const auto& entry) {
    return entry.first == hostDir || entry.first.compare(0, inside.size(), inside) == 0;
  });
}

// Drops an index whose stamp has already moved through someone else's change. Otherwise restamp()
// would give it the new time after the program's own change and hide the other one.
void DirectoryIndexes::beforeChange(const std::string& hostDir) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  struct stat st = {};
  if (!statDirectory(hostDir, &st) || known->second.inode != st.st_ino ||
      !sameStamp(known->second.modified, st.st_mtim)) {
    indexes_.erase(known);
  }
}

// Takes over the stamp the program's own change left, so that this change alone causes no new
// listing. After false the entry is erased and the reference to it must not be used.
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
  index.modified = st.st_mtim;
  return true;
}

void DirectoryIndexes::noteCreated(const std::string& hostDir, const std::string& name) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  // An unsettled index is not edited, since restamp() replaces it with a new listing anyway.
  if (known->second.settled) {
    std::vector<std::string>& names = known->second.namesByKey[keyOf(name)];
    // Inserting at this place keeps the list sorted, and a name already there, as when a file is
    // written over, is not entered twice.
    auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, name);
  }
  (void)restamp(hostDir, known->second);
}

void DirectoryIndexes::noteRemoved(const std::string& hostDir, const std::string& name) {
  auto known = indexes_.find(hostDir);
  if (known == indexes_.end()) return;
  auto names = known->second.namesByKey.find(keyOf(name));
  if (known->second.settled && names != known->second.namesByKey.end()) {
    std::erase(names->second, name);
    if (names->second.empty()) known->second.namesByKey.erase(names);
  }
  (void)restamp(hostDir, known->second);
}
