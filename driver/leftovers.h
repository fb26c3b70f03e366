// What runs cut short by a kill left behind, removed at the start of the next run (which
// holds the installation's lock by then), with one hint line for each kind: the parts of
// duplicates' copies in the duplicate directory, and the private extraction directories
// in the temporary directory whose makers are no longer alive (of this installation or
// another that shares the directory; one a live run holds is never touched). A dry run
// says the same and removes nothing.
#pragma once

#include "host/host.h"
#include "run/run_options.h"

void clearLeftovers(const Host& host, const RunOptions& options);
