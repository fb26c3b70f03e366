// dryrun/: what a dry run needs beyond a real one, the file system laid over the disk.
//
// The file system of a dry run: the run's writes, creates and deletes are laid over
// another file system (the disk) and kept in memory, so that the run reads what it
// wrote while nothing on disk changes. Only the private directories it makes for
// archivers to extract into are real, and only those can be removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/file_system.h"

class OverlayFileSystem : public FileSystem {
 public:
  // The clock stamps the files the run writes; it must outlive every file opened here.
  OverlayFileSystem(FileSystem& base, Clock& clock);
  ~OverlayFileSystem() override;
  OverlayFileSystem(const OverlayFileSystem&) = delete;
  OverlayFileSystem& operator=(const OverlayFileSystem&) = delete;

  Status open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) override;
  Status create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) override;
  Status remove(std::string_view path) override;
  // The file's content takes the new name in memory; the disk keeps both names as they are.
  Status rename(std::string_view from, std::string_view to) override;
  Status findFiles(std::string_view pattern, std::vector<DirEntry>* found) override;
  // The disk's names, less those the run removed, with the run's own files.
  Status findNames(std::string_view pattern, std::vector<std::string>* names) override;
  Status facts(std::string_view path, FileFacts* out) override;
  bool opensForReadWrite(std::string_view path) override;
  // The run's own file as the calls above tell of it; any other, the disk's answer.
  NameFacts nameFacts(std::string_view path) override;
  // The disk's own lock on a file the disk holds. Where none is there, a lock nobody else
  // holds when the disk would take the file, else the failure making it would meet; no
  // lock file is ever made here.
  Status lockFile(std::string_view path, std::uint64_t waitMs,
                  std::unique_ptr<FileLock>* lock) override;
  bool isDirectory(std::string_view path) override;
  bool sameFile(std::string_view first, std::string_view second) override;
  std::optional<std::string> volumeLabel(std::string_view directory) override;
  std::string currentDirectory() override;
  Status hostPath(std::string_view path, std::string* hostPathOut) override;
  void setHostTempDirectory(std::string_view dir) override { base_.setHostTempDirectory(dir); }
  Status createPrivateDirectory(std::string_view parentDir, std::string* name) override;
  // The disk's answer; nothing is removed.
  Status clearAbandonedPrivateDirectories(std::string_view parentDir, bool remove,
                                          std::vector<std::string>* names) override {
    (void)remove;
    return base_.clearAbandonedPrivateDirectories(parentDir, false, names);
  }
  // Only a private directory made here, or one inside it; anything else gives 5.
  Status removeDirectoryTree(std::string_view path) override;
  Status emptyDirectory(std::string_view path) override;

 private:
  struct Content;
  struct Names;
  struct Ledger;
  class OverlayFile;

  // Where a path's file lies in the view the run sees.
  enum class Where {
    kDisk,     // the disk's own answer stands: the base is asked, for diskPath
    kOverlay,  // the run's content: in memory, or a disk file the run holds open
    kGone,     // no file: the run removed it, and no other spelling stands in
    kPrivate,  // inside a private directory: the base's own
  };
  struct Resolved {
    Where where = Where::kDisk;
    std::string key = {};  // the host path, as the base's letter-case rule spells it
    std::string dir = {};
    std::string name = {};
    std::string diskPath = {};  // what the base is handed: the program's text or the key
    std::shared_ptr<Content> content = {};
  };

  Status resolve(std::string_view path, const char* operation, Resolved* out);
  // The name the letter-case rule picks in a directory where the run changed a spelling
  // of it; false when no file of any spelling is there.
  bool pickSpelling(std::string_view raw, Resolved* out);
  // The disk has an entry of exactly this host path.
  bool diskHolds(const std::string& hostPath);
  // The host directory under which the run keeps its names: on a host whose paths keep the
  // program's letter case (Windows), the spelling it first touched the directory under.
  std::string knownDirectory(const std::string& hostPath);
  // A disk file the run is about to keep a name for takes the disk's own spelling of it,
  // as a search shows it, where the host path kept the program's.
  void takeDiskSpelling(Resolved* at);
  bool insidePrivateDirectory(const std::string& hostPath) const;
  std::shared_ptr<Content> newContent();
  void attach(const Resolved& at, std::shared_ptr<Content> content);
  std::unique_ptr<File> openFile(const Resolved& at, std::string_view path, bool writable,
                                 std::unique_ptr<File> disk);
  Status findOne(std::string_view pattern, std::vector<DirEntry>* found);
  Status removeTree(std::string_view path, bool keepTop);

  FileSystem& base_;
  Clock& clock_;
  // Shared with the open files, which drop a disk file's entry when the last one closes.
  std::shared_ptr<Names> names_ = {};
  std::shared_ptr<Ledger> ledger_ = {};
  std::vector<std::string> privateDirs_ = {};  // host paths
  std::uint64_t nextInode_ = 1;
};
