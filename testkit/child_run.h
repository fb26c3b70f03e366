// Running a program as a child with its own environment and working directory and
// catching what it writes: how the end-to-end tests and the benchmark run melditor.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ChildRunRequest {
  std::string program = {};
  std::vector<std::string> arguments = {};
  // The child's whole environment: nothing of the parent's is passed on.
  std::map<std::string, std::string> environment = {};
  std::string workingDirectory = {};  // empty: the parent's
  // The child is killed (SIGKILL) once it has run this long; 0: no limit.
  unsigned timeoutSeconds = 0;
};

struct ChildRunResult {
  bool started = false;
  int exitCode = -1;  // 128 + the signal number when a signal ended it
  std::string standardOutput = {};
  std::string standardError = {};
  bool timedOut = false;             // killed at the request's time limit
  std::uint64_t maxResidentKb = 0;  // the child's peak resident memory
};

ChildRunResult runChild(const ChildRunRequest& request);

// The file of an installed program, found as the host finds programs (POSIX: the usual
// program directories; Windows: PATH, .EXE added); empty when there is none.
std::string installedProgram(const std::string& name);
