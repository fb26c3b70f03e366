/*
 * Makes the extraction directory on first use and removes it once: the exit action shares the path
 * string, and whichever removal comes first empties it for the other.
 */
#include "desc/extraction_dir.h"

#include "support/text_helpers.h"

Status ensureExtractionDir(FileSystem& files, ProcessControl& process, std::string_view tempDir,
                           ExtractionDir& dir) {
  if (dir.made()) return Status::success();
  std::string name;
  Status status = files.createPrivateDirectory(tempDir, &name);
  if (!status.ok()) return status;
  *dir.path = std::string(tempDir) + name + separatorFor(tempDir);
  std::shared_ptr<std::string> shared = dir.path;
  // The action keeps a reference to files, which must therefore still exist at exit.
  process.atExit([&files, shared] {
    if (shared->empty()) return;
    (void)files.removeDirectoryTree(*shared);
    shared->clear();
  });
  return Status::success();
}

void removeExtractionDir(FileSystem& files, ExtractionDir& dir) {
  if (!dir.made()) return;
  (void)files.removeDirectoryTree(*dir.path);
  dir.path->clear();
}
