// The spawner of the platform the programs are built for, by one name, for the tests that
// ask it what it bounds.
#pragma once

#if defined(_WIN32)
#include "host/win32/spawner.h"
using NativeSpawner = Win32Spawner;
#else
#include "host/posix/spawner.h"
using NativeSpawner = PosixSpawner;
#endif
