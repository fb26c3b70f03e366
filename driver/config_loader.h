// CONFIG.QV at start-up: found and read, or the run stops with "Cannot locate" (1) or the
// run-time I/O error.
#pragma once

#include "host/host.h"
#include "records/host_config.h"
#include "support/run_end.h"

RunStop loadHostConfig(Host& host, HostConfig* config);
