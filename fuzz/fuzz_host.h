// The host the fuzz targets hand to the program: the fakes of host/fake_host.h around the
// in-memory file system, with the recording screen.
#pragma once

#include "fuzz/memory_files.h"
#include "host/fake_host.h"
#include "host/host.h"

struct FuzzHost : FakeServices {
  MemoryFileSystem files = {};
  Host host{files, clock, environment, screen, probes, spawner, process};
};
