// Starting child programs and waiting for them: the stand-in for the swapping spawn kit.
// A command line goes through a command processor, as DOS runs "COMMAND.COM /C ..."; a
// program can also be started from an argument list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpawnResult {
  int exitStatus = 0;       // the child's exit status; non-zero also when it failed to start
  std::uint16_t errorCode = 0;  // DOS number of a failure to start (2, 5, 8 ...), else 0
  bool started = false;
};

// How a program given by its arguments is started.
struct SpawnOptions {
  std::string workingDirectory = {};  // empty: the program's own
  bool discardOutput = false;         // standard output to the null device
};

class Spawner {
 public:
  virtual ~Spawner() = default;
  // Runs program (searched in PATH) with the arguments (argv[1..]); the child's standard
  // output and error stay the console's unless the options discard the output.
  virtual SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                          const SpawnOptions& options = {}) = 0;
  // The kit's set-up for the run: where it may swap to, and how. Nothing is swapped on a
  // host with virtual memory, so the values only need to be taken.
  virtual void initialise(const std::string& swapDir, std::uint16_t swapKind, int third,
                          int fourth) = 0;
  // The command processor to use when COMSPEC names none.
  virtual std::string defaultCommandProcessor() = 0;
  // Runs the command processor with a DOS command tail (" /c COMMAND> nul"), which the
  // host turns into its own processor's arguments.
  virtual SpawnResult runCommandProcessor(const std::string& program, const std::string& tail) = 0;
};
