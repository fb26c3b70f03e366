// The command line: single-letter options after '-' or '/', six of them with a value in
// double quotes, checked as they are met; the first bad one stops the run with its message
// and exit code. -B's area name becomes a FAREAS.DAT index through FAREAS.IDX.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/host_config.h"
#include "run/run_options.h"
#include "host/host.h"
#include "support/pstring.h"
#include "support/run_end.h"

RunStop parseCommandLine(Host& host, RunOptions& options, const HostConfig& config);
// What --help or --version, each a whole parameter anywhere on the command line, ask for;
// --help when both are there. They are answered before any file is looked for.
enum class InformationRequest { kNone, kHelp, kVersion };
InformationRequest informationRequest(const std::vector<std::string>& parameters);
// The text between the quotes of a parameter such as -B"SYSOP"; none when the value is
// malformed.
std::optional<PString<84>> extractOptionValue(Host& host, std::string_view parameter);
bool directoryExists(Host& host, std::string_view path);
RunStop lookupAreaByName(Host& host, RunOptions& options, const HostConfig& config,
                         std::string_view name);
