// Deleting a file, as the whole program does it: the DOS error number, nothing printed.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/file_system.h"

// 0 when deleted, otherwise the DOS error number. Nothing is printed.
std::uint16_t deleteFile(FileSystem& files, std::string_view path);
