/*
 * Turns a startup mistake into at most one line of advice per call. Each function builds its text
 * from its arguments, some with wording from helpers such as quotedParameterAdvice and
 * commandProcessorAdvice, and passes it to hintLine, which puts the common prefix in front and
 * writes it to the console. Nothing is returned or kept between calls, so they may come in any
 * order. Some return without writing when the input gives nothing to advise on.
 */
#include "support/startup_hints.h"

#include "host/hint_forms.h"

namespace {

constexpr std::string_view kPrefix = "MELDITOR: hint: ";

void hintLine(ConsoleDevice& console, std::string_view text) {
  console.errorLine(std::string(kPrefix) + std::string(text));
}

// Plain ASCII ranges do not depend on the locale and are defined for negative char values, which
// std::isalpha is not.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string secondsText(std::uint32_t seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Why a program did not start, from the DOS number of the failure.
std::string_view startFailureText(std::uint16_t errorCode) {
  // File not found (2) and path not found (3) share one text. Other numbers get the general one;
  // hintCommandProcessor prints the number beside it, so the exact failure can still be told.
  switch (errorCode) {
    case 2:
    case 3: return "no such program";
    case 5: return "not a program this user may run";
    case 11: return "not a program the system can start";
    default: return "it did not start";
  }
}

}  // namespace

void hintUsageNeedsConfig(const Host& host, std::string_view quorvane) {
  std::string where = quorvane.empty()
                          ? std::string("neither the current directory nor PATH holds it")
                          : "QUORVANE=" + std::string(quorvane) + " holds none";
  hintLine(host.console, "the usage screen comes once CONFIG.QV is read, and " + where +
                             "; set QUORVANE to the directory that holds it, for example " +
                             std::string(configSearchExample()));
}

void hintUnquotedValue(const Host& host, std::string_view parameter) {
  // Two characters are the option alone, with no value to quote, and a quote anywhere means the
  // quotes did arrive. Otherwise the value starts at index 2: -BUTIL is shown as -B"UTIL".
  if (parameter.size() < 3 || parameter.find('"') != std::string_view::npos) return;
  std::string quoted = std::string(parameter.substr(0, 2)) + '"' +
                       std::string(parameter.substr(2)) + '"';
  hintLine(host.console, "the value of " + std::string(parameter.substr(0, 2)) +
                             " goes in double quotes, " + quotedParameterAdvice(quoted));
}

void hintSingleQuotedOption(const Host& host, std::string_view word, std::string_view option,
                            bool takesValue) {
  std::string meant(option);
  // Quotes go only around a value that is present and has none. The opening one must go in at
  // index 2, after the option letter; -B alone stays as it is.
  if (takesValue && meant.size() > 2 && meant.find('"') == std::string::npos) {
    meant.insert(2, 1, '"');
    meant += '"';
  }
  hintLine(host.console, std::string(word) + " is written for a POSIX shell, " +
                             singleQuotedAdvice(meant));
}

void hintFurtherLetters(const Host& host, std::string_view parameter) {
  if (parameter.size() < 3) return;
  const std::string option(parameter.substr(0, 2));
  std::string text = std::string(parameter) + " counts as " + option +
                     " alone: an option is one letter, and the rest of the word is passed over";
  std::string_view rest = parameter.substr(2);
  // Separate switches are suggested only when the whole rest is letters: -DT adds "; give -D -T",
  // while -D1 gets the first sentence alone.
  bool lettersOnly = true;
  for (char c : rest) lettersOnly = lettersOnly && isLetter(c);
  if (lettersOnly) {
    text += "; give " + option;
    // The sum starts from a std::string so that both chars are appended; parameter[0] + c by
    // itself would add their codes as integers.
    for (char c : rest) text += std::string(" ") + parameter[0] + c;
  }
  hintLine(host.console, text);
}

void hintAreaNames(const Host& host, const std::vector<std::string>& firstNames,
                   std::size_t nameCount) {
  if (nameCount == 0) {
    hintLine(host.console,
             "FAREAS.IDX holds no area names; mldview areas lists the areas of FAREAS.DAT");
    return;
  }
  std::string text = "FAREAS.IDX holds " + std::to_string(nameCount) +
                     (nameCount == 1 ? " area name" : " area names");
  // firstNames may be a shortened list: with 12 names in the index and 5 handed over, the text
  // reads "holds 12 area names, the first 5: ". When the counts agree, only the colon follows.
  text += firstNames.size() < nameCount
              ? ", the first " + std::to_string(firstNames.size()) + ": "
              : std::string(": ");
  for (std::size_t i = 0; i < firstNames.size(); ++i) {
    if (i > 0) text += ", ";
    text += firstNames[i];
  }
  hintLine(host.console, text + "; mldview areas lists them all");
}

void hintTempTooLong(const Host& host, std::string_view subject, std::size_t length,
                     std::size_t capacity, std::string_view dir) {
  hintLine(host.console, std::string(subject) + " is " + std::to_string(length) +
                             " characters long with its closing separator, and only " +
                             std::to_string(capacity) + " are kept, so the run works in " +
                             std::string(dir) + "; set TEMP to a shorter directory");
}

void hintTempUnusable(const Host& host, std::string_view subject, DirectoryState state) {
  std::string_view what;
  std::string_view fix;
  switch (state) {
    // A usable directory ends the call before what and fix are read; each other case sets both, as
    // the line after the switch needs.
    case DirectoryState::kWritable: return;
    case DirectoryState::kMissing:
      what = "does not exist";
      fix = "make it, or set TEMP to a directory that exists";
      break;
    case DirectoryState::kNotDirectory:
      what = "is a file, not a directory";
      fix = "set TEMP to a directory";
      break;
    case DirectoryState::kDanglingLink:
      what = "is a link to nothing";
      fix = "mend the link, or set TEMP to a directory that exists";
      break;
    case DirectoryState::kReadOnly:
      what = "is read-only";
      fix = "give it a write bit, or set TEMP to a directory you may write to";
      break;
  }
  hintLine(host.console, std::string(subject) + " " + std::string(what) +
                             ", and archives are extracted there (and duplicates moved there "
                             "unless MLDDUPE or -M names another directory); " +
                             std::string(fix));
}

void hintCommandProcessor(ConsoleDevice& console, std::string_view program, bool comspecSet,
                          std::uint16_t errorCode) {
  constexpr std::string_view kConsequence = "so no archiver command of ARCHIVE.DAT runs";
  const std::string_view kFix = commandProcessorAdvice();
  // An empty COMSPEC names no program, so this text leaves out errorCode. An unset one goes on
  // below, where program is the default that was tried.
  if (comspecSet && program.empty()) {
    hintLine(console, "COMSPEC is set but empty, " + std::string(kConsequence) + "; " +
                          std::string(kFix));
    return;
  }
  std::string subject = comspecSet
                            ? "COMSPEC=" + std::string(program)
                            : "the command processor " + std::string(program) +
                                  " (COMSPEC is unset)";
  hintLine(console, subject + " cannot be started (" + std::string(startFailureText(errorCode)) +
                        ", error " + std::to_string(errorCode) + "), " +
                        std::string(kConsequence) + "; " + std::string(kFix));
}

void hintBadSeconds(const Host& host, const SecondsVariable& variable, std::string_view value) {
  std::string text = std::string(variable.name) + "=" + std::string(value) +
                     " is no whole number of seconds";
  // With mostSeconds 300 and defaultSeconds 60 the text ends "from 1 to 300; the limit stays 60
  // seconds"; with mostSeconds 0 and defaultSeconds 1 it ends "the wait stays 1 second".
  if (variable.mostSeconds == 0) {
    text += " (decimal digits, 0 not to wait); the wait stays " +
            secondsText(variable.defaultSeconds);
  } else {
    // The limit's text has always been plural.
    text += " from 1 to " + std::to_string(variable.mostSeconds) + "; the limit stays " +
            std::to_string(variable.defaultSeconds) + " seconds";
  }
  hintLine(host.console, text);
}
