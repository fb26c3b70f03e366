// The file system of the platform the programs are built for, by one name, for the host
// fakes of the tests, which work on real files in a directory of their own.
#pragma once

#if defined(_WIN32)
#include "host/win32/file_system.h"
using NativeFileSystem = Win32FileSystem;
#else
#include "host/posix/file_system.h"
using NativeFileSystem = PosixFileSystem;
#endif
