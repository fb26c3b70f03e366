// Opening a store file for the viewer. What stands at the name is asked first, without
// opening it: a missing file is a state of its own (an area that never had an upload),
// and a directory, pipe or device is named as such and never opened, so reading it can
// neither hang the viewer nor pass for an empty file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "records/record_file.h"

enum class StoreState {
  kOpen,        // a regular file, open for reading
  kMissing,     // nothing of that name, or no such directory
  kDirectory,   // a directory stands at the name
  kNotAFile,    // a pipe, socket or device stands at the name
  kUnreadable,  // it could not be asked or opened: status tells why
};

struct StoreOpening {
  StoreState state = StoreState::kMissing;
  Status status = {};
  std::uint64_t sizeBytes = 0;
  std::int64_t records = 0;     // whole records
  std::size_t leftoverBytes = 0;  // bytes after the last whole record

  bool open() const { return state == StoreState::kOpen; }
};

StoreOpening openStore(FileSystem& files, std::string_view path, std::size_t recordSize,
                       RecordFile* file);

// Why a store file that is not open cannot be read: "a directory, not a file",
// "not a regular file", "DOS error 2" and so on.
std::string whyUnreadable(const StoreOpening& opening);
