// Starts a child program and waits for it: the stand-in for the swapping spawn kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpawnResult {
  int exitStatus = 0;       // the child's exit status; non-zero also when it failed to start
  std::uint16_t errorCode = 0;  // DOS number of a failure to start (2, 5, 8 ...), else 0
  bool started = false;
};

class Spawner {
 public:
  virtual ~Spawner() = default;
  // Runs program with the arguments (argv[1..]); the child's standard output and error
  // stay the console's unless the arguments redirect them.
  virtual SpawnResult run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};
