/*
 * Hands the wide command line and variables of Windows on as UTF-8; the parameters are fixed at
 * construction, while variables are looked up at each call.
 */
#include "host/win32/environment.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "host/win32/wide_text.h"

std::vector<std::string> commandLineParameters() {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> parameters;
  if (words == nullptr) return parameters;
  // Word 0 is the program's own name, so the parameters start at 1.
  for (int i = 1; i < count; ++i) parameters.push_back(narrowed(words[i]));
  ::LocalFree(words);
  return parameters;
}

Win32Environment::Win32Environment(std::vector<std::string> parameters)
    : parameters_(std::move(parameters)) {}

std::string Win32Environment::get(std::string_view name) {
  const wchar_t* value = ::_wgetenv(widened(name).c_str());
  // An unset variable reads as the empty string; isSet tells whether it exists.
  return value == nullptr ? std::string() : narrowed(value);
}

bool Win32Environment::isSet(std::string_view name) {
  return ::_wgetenv(widened(name).c_str()) != nullptr;
}

std::vector<std::string> Win32Environment::parameters() { return parameters_; }

char Win32Environment::pathListSeparator() { return ';'; }
