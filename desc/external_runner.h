// The external program runner: runs a command through the command processor with its
// standard output discarded, tells the sysop where the program swaps to and what came
// back, and draws the "Memory Swap Error!" box when the spawn kit reports a failure.
// The kit's state (its set-up and its last error code) lasts for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"

struct SpawnKit {
  // The code of the run's last failure to start a program; 0 until the first.
  std::uint16_t errorCode = 0;
};

// The kit's one set-up per run: the swap directory is tempDir without its closing
// separator ("C:\TEMP\" gives "C:\TEMP", "C:\" gives "C:").
void initSpawnKit(Spawner& spawner, std::string_view tempDir,
                  std::uint16_t swapKind);

// Runs the command (never empty) through COMSPEC's command processor, or the host's
// own when COMSPEC is not set, within the limits, with the console lines and, on
// failure (a child ended at a limit too), the error box.
SpawnResult runExternal(const Host& host, SpawnKit& kit, int swapLocation,
                        std::string_view command, const ChildLimits& limits = {});

// The lines of runExternal around another way of running an archiver (the host's own
// extraction of a DOS archiver's formats): the swap line, the spawn, the "Returned" line
// and, on failure, the box. The kit's error code follows a failed start.
SpawnResult runWithLines(const Host& host, SpawnKit& kit, int swapLocation,
                         const std::function<SpawnResult()>& spawn);

// What runExternal shows for a command that could not even be given to the kit (its
// working directory could not be made): the kit's error code becomes the DOS number.
void reportExternalFailure(const Host& host, SpawnKit& kit, int swapLocation,
                           std::uint16_t dosError);
