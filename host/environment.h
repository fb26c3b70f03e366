// The process's environment variables and its command-line parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; empty when it is unset.
  virtual std::string get(std::string_view name) = 0;
  virtual bool isSet(std::string_view name) = 0;
  // The parameters as typed, without the program name.
  virtual std::vector<std::string> parameters() = 0;
  // The host's list separator for PATH (':' on POSIX, ';' on DOS).
  virtual char pathListSeparator() = 0;
};
