// Reading a whole store file for the viewer: every whole record in order, and what is left
// over when the size is no whole number of records. Nothing is ever written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

struct StoreContents {
  bool present = false;        // the file could be opened for reading
  Status status = {};          // why it could not, or a failed read
  std::vector<std::vector<std::uint8_t>> records = {};
  std::uint64_t sizeBytes = 0;
  std::size_t leftoverBytes = 0;  // bytes after the last whole record
};

StoreContents readStore(FileSystem& files, std::string_view path, std::size_t recordSize);
