// The environment on Windows: variables read wide and handed on as UTF-8, the parameters
// from the wide command line, and ';' between the directories of PATH.
#pragma once

#include <string>
#include <vector>

#include "host/environment.h"

class Win32Environment : public Environment {
 public:
  explicit Win32Environment(std::vector<std::string> parameters);
  std::string get(std::string_view name) override;
  bool isSet(std::string_view name) override;
  std::vector<std::string> parameters() override;
  char pathListSeparator() override;

 private:
  std::vector<std::string> parameters_;
};

// The process's parameters, without the program name, in UTF-8.
std::vector<std::string> commandLineParameters();
