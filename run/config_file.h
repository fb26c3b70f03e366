// Finding CONFIG.QV (through QUORVANE, else the current directory and PATH) and reading
// its one record into HostConfig.
#pragma once

#include <string_view>

#include "host/host.h"
#include "records/host_config.h"
#include "support/pstring.h"

PString<79> locateConfigFile(Host& host, std::string_view variable, std::string_view fileName);

// Where CONFIG.QV is, and whether it is there to be read (a read-only file counts as
// missing, as the DOS presence test has it).
struct ConfigLocation {
  PString<79> path = {};
  bool present = false;
};
ConfigLocation findHostConfig(Host& host);

// Reads the one record of the file at path; a file shorter than it is a read error.
Status readHostConfig(FileSystem& files, std::string_view path, HostConfig* config);
