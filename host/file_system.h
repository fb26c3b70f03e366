// The DOS file services as the program uses them: open, create, read and write at an
// offset, size, truncate, delete, directory search, directory test and volume labels.
// Paths are the program's own texts (DOS form or host form); the implementation turns
// them into host paths (drive letters, separators, letter case) only when it calls the
// operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"

// The bytes of a text, as a write takes them.
inline std::span<const std::uint8_t> textBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A DOS date and time stamp, unpacked; seconds are even as DOS stores them.
struct DosStamp {
  std::uint16_t year = 1980;
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
};

// One match of a directory search: a regular file that is not hidden.
struct DirEntry {
  std::string name = {};  // the host's spelling of the name
  std::uint64_t sizeBytes = 0;
  DosStamp stamp = {};
};

// What a stat tells of a file: enough to see that another program has changed or
// replaced it since the program last looked.
struct FileFacts {
  std::uint64_t sizeBytes = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Names the file has; 0 for an open file that was deleted or replaced under its name.
  std::uint64_t links = 1;
  // The modification time lay a whole clock tick of the host's stamps before the moment
  // these facts were taken: a later change cannot carry the same time. A file read while
  // this is false may change again unseen within the same facts.
  bool settled = false;
  // A regular file, not a directory, pipe, socket or device.
  bool regular = true;
};

// What one look at a name tells of what it names, links followed: everything the checks
// of a listed file ask, so that they need not ask the host again each.
struct NameFacts {
  enum class Kind : std::uint8_t {
    kNothing,    // no name, a link to nothing, or a path that cannot be looked at
    kFile,       // a regular file
    kDirectory,  // a directory that could be made the current one
    kOther,      // a FIFO, socket or device, or a directory that cannot be entered
  };
  Kind kind = Kind::kNothing;
  // A file without a write bit for anyone: the DOS read-only attribute.
  bool readOnly = false;
  // A file that opens for reading and writing: the DOS presence test.
  bool opensForReadWrite = false;
  // A file that a directory search returns (not hidden), with its size and stamp.
  bool searchable = false;
  std::uint64_t sizeBytes = 0;
  DosStamp stamp = {};

  bool isFile() const { return kind == Kind::kFile; }
  bool isDirectory() const { return kind == Kind::kDirectory; }
};

// The same file in the same state, as far as its facts tell.
inline bool sameVersion(const FileFacts& a, const FileFacts& b) {
  return a.sizeBytes == b.sizeBytes && a.modifiedNs == b.modifiedNs && a.device == b.device &&
         a.inode == b.inode;
}

enum class OpenMode {
  kRead,       // reading only
  kReadWrite,  // the DOS default mode: fails with 5 for a read-only file
  // As kRead and kReadWrite, for a file that some outside program has just made (an
  // archiver's output): the name must be the regular file itself, never a link, so the
  // program cannot be led to read or open a file elsewhere.
  kReadNoLink,
  kReadWriteNoLink,
};

enum class CreateMode {
  kTruncate,   // create, or cut an existing file to zero length (DOS Rewrite)
  kExclusive,  // create only when no file of that name exists; 5 when one does
};

// An advisory lock on a file, held until this is destroyed. The host releases it also when
// the process ends in any other way, killed included, so no lock outlives its holder.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// An open file. Closed when destroyed.
class File {
 public:
  virtual ~File() = default;
  // Reads up to buffer.size() bytes at offset; *got tells how many came (0 at the end).
  virtual Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                        std::size_t* got) = 0;
  // Writes the bytes at offset; *put tells how many the host took (it may take fewer).
  virtual Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                         std::size_t* put) = 0;
  virtual Status size(std::uint64_t* sizeBytes) = 0;
  // The facts of the open file; by default its size alone.
  virtual Status facts(FileFacts* out) {
    *out = FileFacts{};
    return size(&out->sizeBytes);
  }
  virtual Status truncate(std::uint64_t sizeBytes) = 0;
  // Makes this file, which is empty, hold the first `length` bytes of source without
  // moving them through the program, where the file system can do that cheaply (a dry
  // run's copy of a file it has not changed is a reference to it). True when it took
  // the bytes: *taken says how many fitted on the disk. False, with nothing done, when
  // the caller must copy the bytes itself.
  virtual bool takeContentOf(File& source, std::uint64_t length, std::uint64_t* taken) {
    (void)source;
    (void)length;
    *taken = 0;
    return false;
  }
  // The program's text of the path this file was opened by, for reports.
  virtual const std::string& path() const = 0;
};

// What the disk holding a directory has room for.
struct FreeSpace {
  std::uint64_t freeBytes = 0;
  std::uint64_t blockBytes = 1;  // the unit in which files take room
  std::uint64_t volume = 0;  // the same number for every directory of one filesystem
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opening never waits: a name that holds anything but a regular file (a directory,
  // FIFO, socket or device) gives 5 at once, as DOS answers for a device name.
  virtual Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) = 0;
  virtual Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) = 0;
  // What a create of a new file under this name would meet, without making anything:
  // success when it would be made, else the create's own failure (3 for a directory
  // that is not there, 5 for one that takes no new file or a name that is taken by
  // something that is no file). By default nothing is known against it.
  virtual Status probeCreate(std::string_view path, CreateMode mode) {
    (void)path;
    (void)mode;
    return Status::success();
  }
  // The room on the disk that holds the directory. By default there is no limit.
  virtual Status freeSpace(std::string_view directory, FreeSpace* out) {
    (void)directory;
    *out = FreeSpace{UINT64_MAX, 1, 0};
    return Status::success();
  }
  // Deletes a file; a read-only file gives 5.
  virtual Status remove(std::string_view path) = 0;
  // The file at the path is one the program is making under a name of its own, to take
  // its real name once whole (a duplicate's copy): a signal that ends the run removes it
  // too, until it is released, once renamed or removed. By default nothing is noted (a
  // file kept in memory goes with the process anyway).
  virtual void guardPartialFile(std::string_view path) { (void)path; }
  virtual void releasePartialFile(std::string_view path) { (void)path; }
  // Gives a file a new name, in one step: a file of the new name is replaced, so that
  // the name holds either the old file or the whole new one, never a part. A read-only
  // file, or anything but a regular file (a directory, FIFO, socket, device), under the
  // new name gives 5.
  virtual Status rename(std::string_view from, std::string_view to) = 0;
  // Regular, non-hidden files matching the last component's wildcards (* and ? as DOS
  // matches them on 8.3 names), in byte order of their host names. A pattern without
  // wildcards finds that one file. Nothing found is an empty list, not an error.
  virtual Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) = 0;
  // The names in the directory that the last component's wildcards match, whatever each
  // holds (hidden files, links and directories too): every name a presence test there
  // could accept is among them. By default the names the search finds, where it finds
  // every such name.
  virtual Status findNames(std::string_view pattern, std::vector<std::string>* names);
  // The facts of the file the path names, without opening it.
  virtual Status facts(std::string_view path, FileFacts* out) = 0;
  // True when the path names a file that would open for reading and writing (the DOS
  // presence test: a read-only file counts as missing). By default it is opened and
  // closed; a host can tell it without opening anything.
  virtual bool opensForReadWrite(std::string_view path) {
    std::unique_ptr<File> file;
    return open(path, OpenMode::kReadWrite, &file).ok();
  }
  // The facts of what the path names, in one look where the host can give them so. By
  // default they are put together from the calls above: the directory test, the facts,
  // the presence test and a search for the name.
  virtual NameFacts nameFacts(std::string_view path);
  // Takes the exclusive advisory lock on the file the path names, which is made, empty,
  // when missing and is never deleted. Tries at once, then again until waitMs have
  // passed. Success with *lock empty: another holder kept the lock all that time. The
  // lock keeps out other locks only, never a reader or a writer.
  virtual Status lockFile(std::string_view path, std::uint64_t waitMs,
                          std::unique_ptr<FileLock>* lock) = 0;
  // True when the path names a directory that could be made the current one.
  virtual bool isDirectory(std::string_view path) = 0;
  // True when both paths name one existing file, also through links or other spellings.
  virtual bool sameFile(std::string_view first, std::string_view second) = 0;
  // The volume label of the drive holding the directory, in DOS form (a '.' after the
  // eighth character of a longer label), or nothing when it has none.
  virtual std::optional<std::string> volumeLabel(std::string_view directory) = 0;
  // The current directory in host form, without a trailing separator (except "/").
  virtual std::string currentDirectory() = 0;
  // The host path a program path names (for commands handed to a shell).
  virtual Status hostPath(std::string_view path, std::string* hostPathOut) = 0;
  // The run's temporary directory, taken from the host's own TEMP (or its current
  // directory). Where such a value is always a path of the host itself (Windows), paths
  // inside it are never read through MLDDRIVES, while the BBS's own DOS paths keep their
  // mapping. By default nothing changes: on POSIX TEMP is read as any other path.
  virtual void setHostTempDirectory(std::string_view dir) { (void)dir; }
  // Makes a new directory inside parentDir that only this user can enter, under a name
  // nobody can know beforehand or take first; *name is its name (the last component).
  virtual Status createPrivateDirectory(std::string_view parentDir, std::string* name) = 0;
  // The private directories inside parentDir that runs no longer alive made and left (a
  // run killed with no chance to remove its own), by name (the last component); with
  // remove, they go with everything in them, links removed and never followed. One that
  // a live run holds is never among them. By default there are none.
  virtual Status clearAbandonedPrivateDirectories(std::string_view parentDir, bool remove,
                                                  std::vector<std::string>* names) {
    (void)parentDir;
    (void)remove;
    names->clear();
    return Status::success();
  }
  // Removes a directory and everything in it; links inside are removed, not followed.
  virtual Status removeDirectoryTree(std::string_view path) = 0;
  // Removes everything inside a directory, as removeDirectoryTree does, and keeps it.
  virtual Status emptyDirectory(std::string_view path) = 0;

 protected:
  // The part of nameFacts that a search for the name gives, once out says whether the
  // path opens for reading and writing: whether it is a visible regular file, its size and
  // date, and its kind (a file, or what the facts say it is).
  void addSearchFacts(std::string_view path, NameFacts* out);
};
