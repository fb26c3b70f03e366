// The hint pieces for cmd.exe: cmd.exe as the command processor, its exit 9009 for a command
// not found, a double quote kept as \" (the C run-time's parser of the command line removes
// a bare one), paths on a drive.
#include "host/hint_forms.h"

#include "host/cmd_quoting.h"

std::string_view commandProcessorAdvice() {
  return "set COMSPEC to a command processor such as C:\\Windows\\System32\\cmd.exe, or unset it";
}

std::string quotedParameterAdvice(std::string_view parameter) {
  return "which the command line takes away unless each is written as \\\": type " +
         quotedForRuntime(parameter);
}

bool commandLineKeepsSingleQuotes() { return true; }

std::string singleQuotedAdvice(std::string_view option) {
  std::string advice = "and cmd.exe hands single quotes over as part of the word";
  if (option.find('"') != std::string_view::npos) {
    advice += " and keeps a double quote only when it is written as \\\"";
  }
  return advice + ": type " + quotedForRuntime(option);
}

std::string driveMappingExample(char letter) {
  return "set MLDDRIVES=" + std::string(1, letter) + "=D:\\BBS";
}

std::string_view configSearchExample() {
  return "set QUORVANE=D:\\BBS\\DATA, then melditor -?";
}

std::string_view notInstalledAdvice() {
  return "(cmd.exe's exit 9009); install it in a directory of PATH, for example unzip.exe";
}
