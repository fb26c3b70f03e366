// Starting child programs on Windows: the program (searched in PATH, .EXE added) runs
// with its arguments quoted as the C run-time reads them, in a Job Object of its own that
// ends it and everything it started at the time limit, at the directory cap, at Ctrl-C or
// when the program ends. The command processor is COMSPEC, else cmd.exe; the paths a
// command names reach it through variables of the child's environment, in quotes, so no
// character of a path is read by the command processor. There is no swapping. A worker
// runs in the process: Windows has no fork. The time limit is timed on the clock it is
// given.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/clock.h"
#include "host/spawner.h"

class Win32Spawner : public Spawner {
 public:
  explicit Win32Spawner(Clock& clock) : clock_(clock) {}
  SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options = {}) override;
  SpawnResult runWorker(const std::function<int(std::string& report)>& work,
                        const SpawnOptions& options, std::string* report) override;
  void initialise(const std::string&, std::uint16_t, int, int) override {}
  std::string defaultCommandProcessor() override { return "cmd.exe"; }
  SpawnResult runCommandProcessor(const std::string& program, const std::string& tail,
                                  const ChildLimits& limits) override;
  std::string quotedForCommandProcessor(std::string_view hostPath) override;

 private:
  Clock& clock_;
  // The paths of the next command, by the names of the variables that carry them.
  std::vector<std::pair<std::string, std::string>> commandPaths_ = {};
};
