/*
 * Answers from the process's own variables through getenv, and from a parameter list given at
 * construction.
 */
#include "host/environment_posix.h"

#include <cstdlib>

PosixEnvironment::PosixEnvironment(std::vector<std::string> parameters)
    : parameters_(std::move(parameters)) {}

// Unset and set-but-empty both give an empty string; only isSet tells them apart.
std::string PosixEnvironment::get(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

bool PosixEnvironment::isSet(std::string_view name) {
  return std::getenv(std::string(name).c_str()) != nullptr;
}

std::vector<std::string> PosixEnvironment::parameters() { return parameters_; }

char PosixEnvironment::pathListSeparator() { return ':'; }
