/*
 * Quotes and unquotes pieces of Windows command lines, each function working alone on the text it
 * is given.
 */
#include "host/cmd_quoting.h"

std::string quotedForRuntime(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Backslashes are special only before a quote: one there becomes three, two for itself and
      // one to escape the quote.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // Doubled, or a trailing backslash would escape the closing quote.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::optional<std::string> optionInSingleQuotes(std::string_view word) {
  auto optionStart = [](char c) { return c == '-' || c == '/'; };
  if (word.size() >= 3 && word.front() == '\'' && optionStart(word[1])) {
    word.remove_prefix(1);
    if (word.back() == '\'') word.remove_suffix(1);
    // The word '-' shrinks to a lone dash, which names no option.
    if (word.size() < 2) return std::nullopt;
    return std::string(word);
  }
  // The value alone in single quotes: -B'UTIL'.
  if (word.size() >= 4 && optionStart(word[0]) && word[2] == '\'' && word.back() == '\'') {
    // -B'UTIL' has 8 characters: the first two, then the 4 from index 3, give -BUTIL.
    return std::string(word.substr(0, 2)) + std::string(word.substr(3, word.size() - 4));
  }
  return std::nullopt;
}

std::string commandProcessorTail(std::string_view tail) {
  while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  bool runAndReturn = tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'c' || tail[1] == 'C') &&
                      (tail.size() == 2 || tail[2] == ' ');
  if (!runAndReturn) return tail.empty() ? std::string() : " " + std::string(tail);
  std::string_view command = tail.substr(tail.size() == 2 ? 2 : 3);
  // With /s, cmd strips just the outer pair of quotes, so quotes inside the command survive.
  return " /d /s /c \"" + std::string(command) + "\"";
}

std::string variableReference(std::string_view name) {
  return "\"%" + std::string(name) + "%\"";
}
