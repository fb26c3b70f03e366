// The one place where a Win32 error code becomes a DOS error number: codes 1 to 18 are
// DOS's own; the rest are folded as the POSIX host folds errno.
#pragma once

#include <cstdint>

// parentExists tells "file not found" (2) from "path not found" (3) for a missing name;
// writing selects 101 rather than 100 for an I/O fault.
std::uint16_t dosErrorFromWin32(unsigned long code, bool parentExists, bool writing);
