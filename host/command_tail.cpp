#include "host/command_tail.h"

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (lowerAscii(end[i]) != lowerAscii(suffix[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> shellArgumentsForTail(std::string_view tail) {
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  bool runAndReturn = tail.size() >= 2 && tail[0] == '/' && lowerAscii(tail[1]) == 'c' &&
                      (tail.size() == 2 || tail[2] == ' ');
  if (!runAndReturn) return tail.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(tail)};
  std::string_view command = tail.substr(tail.size() == 2 ? 2 : 3);
  std::string script(command);
  // DOS's null device, where the command's standard output is to go. The blank before
  // the '>' keeps a last word that ends in a digit ("exit 3> nul") a word: a POSIX shell
  // would take "3>" for a redirection of descriptor 3.
  constexpr std::string_view kNul = "> nul";
  if (endsWithIgnoringCase(command, kNul)) {
    script = std::string(command.substr(0, command.size() - kNul.size())) + " > /dev/null";
  }
  return {"-c", script};
}

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}
