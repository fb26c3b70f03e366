// Running a program as a child with its own environment and working directory and
// catching what it writes: how the end-to-end tests and the benchmark run melditor.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ChildRunRequest {
  std::string program = {};
  std::vector<std::string> arguments = {};
  // The child's whole environment: nothing of the parent's is passed on.
  std::map<std::string, std::string> environment = {};
  std::string workingDirectory = {};  // empty: the parent's
};

struct ChildRunResult {
  bool started = false;
  int exitCode = -1;  // 128 + the signal number when a signal ended it
  std::string standardOutput = {};
  std::string standardError = {};
};

ChildRunResult runChild(const ChildRunRequest& request);
