// The installation's lock: one run at a time writes an installation's file bases, file
// index and logs. It is an advisory lock on MELDITOR.LCK in the data directory, taken
// before anything is written and held until the process ends.
#pragma once

#include <memory>

#include "host/host.h"
#include "records/host_config.h"
#include "run/run_options.h"
#include "support/run_end.h"

// Takes the lock on MELDITOR.LCK in CONFIG.QV's data directory, waiting up to
// options.lockWaitSeconds for another run to let go; *lock holds it. A run that gives up
// shows one line on the error stream and stops with kInstallationBusy. A data directory that is not there has nothing to guard: the run
// goes on without the lock, to end at the FAREAS.DAT it cannot find.
RunStop lockInstallation(const Host& host, const RunOptions& options, const HostConfig& config,
                         std::unique_ptr<FileLock>* lock);
