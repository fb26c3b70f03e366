// The host the fuzz targets hand to the program: the fakes of testkit/fake_host.h around the
// in-memory file system, with the recording screen.
#pragma once

#include "testkit/memory_file_system.h"
#include "testkit/fake_host.h"
#include "host/host.h"

// The file system refuses every change unless a target makes it writable.
struct FuzzHost : FakeServices {
  FuzzHost() { files.writable = false; }
  MemoryFileSystem files = {};
  Host host{files, clock, environment, screen, probes, spawner, process};
};
