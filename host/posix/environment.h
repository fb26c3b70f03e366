// The environment on a POSIX host: the process's variables and the parameters it was
// started with; PATH lists are separated by ':'. The program never changes its own
// variables, so each one is looked up once and remembered (some are asked for on every
// entry of a list).
#pragma once

#include <optional>
#include <string>
#include <utility>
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
  // The value of a variable as first looked up; none when it is unset.
  const std::optional<std::string>& lookUp(std::string_view name);

  std::vector<std::string> parameters_ = {};
  std::vector<std::pair<std::string, std::optional<std::string>>> lookedUp_ = {};
};
