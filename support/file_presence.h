// The presence test the whole program uses: the file opens for reading and writing.
#pragma once

#include <string_view>

#include "host/file_system.h"

// True when the file opens for reading and writing; a read-only file counts as missing.
bool fileExists(FileSystem& files, std::string_view path);
