// run/: the program-wide records of a run and the search for CONFIG.QV.
//
// The program-wide records, bundled for the run once start-up has filled them: the host,
// the run options, the host configuration and the environment kind. Read-only for the
// area walk and everything below it.
#pragma once

#include "records/host_config.h"
#include "run/run_options.h"
#include "host/host.h"
#include "support/environment_detect.h"
#include "support/held_output.h"
#include "support/kept_files.h"

struct Context {
  const Host& host;
  const RunOptions& options;
  const HostConfig& config;
  EnvironmentKind environment = EnvironmentKind::kPlainDos;
  // The logs the run keeps open between its lines; none kept when null.
  KeptFiles* keptLogs = nullptr;
  // The toss's console and logs while its records wait to be written (the host's console
  // is then this one); null outside the toss.
  HeldOutput* heldOutput = nullptr;
};
