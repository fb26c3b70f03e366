// Files stored twice: the files of every area (or one) whose contents are the same,
// whatever their names. Sizes are compared first, from one look at each file; only the
// files that share a size with another are read, each once, streamed through a SHA-256
// in a fixed buffer, so memory follows the number of files, not their sizes. Offline
// records and files that are not there are passed over; a file that two records name
// (or one reached through a second link) is one file. Nothing is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "view/file_base_view.h"

struct SameFilesOptions {
  ViewOptions view = {};
  // The clock in milliseconds, any origin; with showProgress, a progress line is handed
  // there once reading has taken kProgressAfterMs, renewed now and then, and an empty
  // text when reading ends (to clear it).
  std::function<std::int64_t()> nowMs = {};
  std::function<void(std::string_view)> showProgress = {};
  std::size_t bufferBytes = 64 * 1024;
};

inline constexpr std::int64_t kProgressAfterMs = 3000;

// The area (as mldview list takes it), or every area when `wanted` is empty. Exit code 0
// when all was read, 1 when a file could not be read (it is named and passed over), 2
// when FAREAS.DAT, the area or a .FB cannot be read.
ViewOutput findSameFiles(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                         const SameFilesOptions& options = {});
