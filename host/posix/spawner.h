// Starting child programs on a POSIX host: the program (searched in PATH when its name
// holds no '/') runs with the arguments and the process's environment, standard output
// and error, the null device as standard input, in a session of its own without a
// controlling terminal (under a guard that ends the session's process group when the
// run is gone), and the parent waits for it within its limits, timed on the clock it is
// given. There is no swapping. The command processor is a POSIX shell, /bin/sh
// unless COMSPEC names another.
#pragma once

#include "host/clock.h"
#include "host/spawner.h"

class PosixSpawner : public Spawner {
 public:
  explicit PosixSpawner(Clock& clock) : clock_(clock) {}
  SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options = {}) override;
  SpawnResult runWorker(const std::function<int(std::string& report)>& work,
                        const SpawnOptions& options, std::string* report) override;
  void initialise(const std::string&, std::uint16_t, int, int) override {}
  std::string defaultCommandProcessor() override { return "/bin/sh"; }
  SpawnResult runCommandProcessor(const std::string& program, const std::string& tail,
                                  const ChildLimits& limits) override;
  // Whether a worker is held to workerMemoryBytes: not in a build whose sanitizer
  // reserves the address space for itself.
  static bool boundsWorkerMemory();

 private:
  Clock& clock_;
};
