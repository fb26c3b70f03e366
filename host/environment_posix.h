// The environment on a POSIX host: the process's variables and the parameters it was
// started with; PATH lists are separated by ':'.
#pragma once

#include <string>
#include <vector>

#include "host/environment.h"

class PosixEnvironment : public Environment {
 public:
  // The parameters without the program name (argv[1] on).
  explicit PosixEnvironment(std::vector<std::string> parameters);

  std::string get(std::string_view name) override;
  bool isSet(std::string_view name) override;
  std::vector<std::string> parameters() override;
  char pathListSeparator() override;

 private:
  std::vector<std::string> parameters_ = {};
};
