// What stands at a host path that should be a directory the program writes into, as the
// set-up checks ask it before the run relies on the directory.
#pragma once

#include <string>

enum class DirectoryState {
  kWritable,      // a directory the program can make files in
  kMissing,       // nothing under that name (or a directory on the way is missing)
  kNotDirectory,  // a file or another kind of entry, not a directory
  kDanglingLink,  // a symbolic link whose target is not there
  kReadOnly,      // a directory without a write bit, or one that refuses new files
};

// The state of the directory at the host path (a trailing separator is allowed).
DirectoryState directoryStateAt(const std::string& hostPath);
