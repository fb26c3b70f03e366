// The names of the host directories the program has had to search through letter case,
// each read once and kept: looking a name up in a directory of many thousand files is
// then a tree lookup, not a listing. The first few searches of a directory only read it
// through, keeping nothing: most directories are searched a few times (the lists that
// are not there) and need no index. An index follows the program's own creates and
// deletes, and is read again when its directory's modification time shows that another
// program changed it. The host stamps times in clock ticks of some milliseconds, so a
// directory read in the tick of its last change could change again unseen: such an
// index is read again at its first use after that tick. The
// program's own change settles an index: it is read afresh then if it was not settled,
// and trusted from there on (a change by another program in the very tick of one of the
// program's own goes unseen).
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Calls visit for each name in a host directory, "." and ".." left out, until it returns
// false; false with errno set when the directory cannot be read.
bool forEachName(const std::string& hostDir, const std::function<bool(std::string_view)>& visit);

class DirectoryIndexes {
 public:
  // Upper-cased spelling first, the bytes themselves second; a bare spelling (a probe)
  // stands before every name of its upper-cased spelling.
  struct IndexOrder {
    using is_transparent = void;
    struct Probe {
      std::string_view key;
    };
    bool operator()(const std::string& a, const std::string& b) const;
    bool operator()(const std::string& name, Probe probe) const;
    bool operator()(Probe probe, const std::string& name) const;
  };

  // The host name that `wanted` stands for in the directory: the exact spelling, else the
  // first in byte order that equals it ignoring ASCII letter case, else nothing. False
  // (errno set) when the directory cannot be read.
  bool spellingIn(const std::string& hostDir, std::string_view wanted,
                  std::optional<std::string>* spelled);
  // The program is about to change the directory: an index that another program's change
  // made stale goes first.
  void beforeChange(const std::string& hostDir);
  // The program made or removed a name in the directory.
  void noteCreated(const std::string& hostDir, const std::string& name);
  void noteRemoved(const std::string& hostDir, const std::string& name);
  // A rename within one directory: one look at the directory for both names.
  void noteRenamed(const std::string& hostDir, const std::string& from, const std::string& to);
  // Drops the index of the directory and of every directory below it.
  void forgetTree(const std::string& hostDir);

 private:
  struct Index {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified = {};
    bool settled = false;  // read after the tick of its last change
    // The host names in order of their upper-cased spelling, then of their bytes: the
    // spellings of one name stand together, in byte order.
    std::set<std::string, IndexOrder> names = {};
  };

  Index* freshIndex(const std::string& hostDir);
  // Reads the directory through for the one name; false (errno set) when it cannot.
  bool scanFor(const std::string& hostDir, std::string_view wanted,
               std::optional<std::string>* spelled);
  // Reads the directory into a new index; null (errno set) when it cannot be read.
  Index* readIndex(const std::string& hostDir, const struct stat& st, bool settled);
  // After the program's own change: false when the index had to go.
  bool restamp(const std::string& hostDir, Index& index);

  std::unordered_map<std::string, Index> indexes_ = {};
  std::unordered_map<std::string, int> scans_ = {};  // searches made without an index
};
