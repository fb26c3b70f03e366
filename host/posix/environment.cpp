/*
 * Answers from a list filled on demand: get and isSet share lookUp, which remembers an unset name
 * too, so only isSet tells unset from empty.
 */
#include "host/posix/environment.h"

#include <cstdlib>

PosixEnvironment::PosixEnvironment(std::vector<std::string> parameters)
    : parameters_(std::move(parameters)) {}

const std::optional<std::string>& PosixEnvironment::lookUp(std::string_view name) {
  for (const auto& [known, value] : lookedUp_) {
    if (known == name) return value;
  }
  // getenv needs a terminated string, which a string_view does not promise.
  std::string key(name);
  const char* value = std::getenv(key.c_str());
  std::optional<std::string> found;
  if (value != nullptr) found = std::string(value);
  lookedUp_.emplace_back(std::move(key), std::move(found));
  // The reference points into the vector: a later lookUp that adds a name may invalidate it.
  return lookedUp_.back().second;
}

std::string PosixEnvironment::get(std::string_view name) {
  const std::optional<std::string>& value = lookUp(name);
  return value ? *value : std::string();
}

bool PosixEnvironment::isSet(std::string_view name) { return lookUp(name).has_value(); }

std::vector<std::string> PosixEnvironment::parameters() { return parameters_; }

char PosixEnvironment::pathListSeparator() { return ':'; }
