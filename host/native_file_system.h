// The file system of the platform the programs are built for, by one name, for the host
// fakes of the tests, which work on real files in a directory of their own.
#pragma once

#if defined(_WIN32)
#include "host/file_system_win32.h"
using NativeFileSystem = Win32FileSystem;
#else
#include "host/file_system_posix.h"
using NativeFileSystem = PosixFileSystem;
#endif
