// The hint pieces for a POSIX shell: /bin/sh as the command processor, its exit 127 for a
// command not found, single quotes to keep a double quote, paths under /srv.
#include "host/hint_forms.h"

#include "host/command_tail.h"

std::string_view commandProcessorAdvice() {
  return "set COMSPEC to a POSIX shell such as /bin/sh, or unset it";
}

std::string quotedParameterAdvice(std::string_view parameter) {
  return "which the shell takes away unless the whole option is in single quotes: type " +
         shellQuoted(parameter);
}

bool commandLineKeepsSingleQuotes() { return false; }

std::string singleQuotedAdvice(std::string_view option) {
  return "and the shell took its quotes: type " + shellQuoted(option);
}

std::string driveMappingExample(char letter) {
  return "MLDDRIVES='" + std::string(1, letter) + "=/srv/bbs'";
}

std::string_view configSearchExample() { return "QUORVANE=/srv/bbs/data melditor -?"; }


std::string_view notInstalledAdvice() {
  return "(the shell's exit 127); install it, for example Debian's unzip or arj package";
}
