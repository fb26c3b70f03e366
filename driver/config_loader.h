// Finding CONFIG.QV (through QUORVANE, else the current directory and PATH) and reading
// its one record into HostConfig.
#pragma once

#include <string_view>

#include "records/host_config.h"
#include "host/host.h"
#include "support/pstring.h"

PString<79> locateConfigFile(Host& host, std::string_view variable, std::string_view fileName);
// Ends the run with the "Cannot locate" line (1) or a run-time I/O error.
HostConfig loadHostConfig(Host& host);
