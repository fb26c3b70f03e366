// Hint lines for the mistakes a sysop makes on the way into a run: the command line as a
// shell hands it over, CONFIG.QV not found when the usage screen is asked for, a
// temporary directory the run cannot work in, a command processor that cannot start, a
// lock wait or time limit that is no number. Each is one line on standard error beside
// the lines the run shows anyway, never instead of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/directory_state.h"
#include "host/host.h"

// The usage screen was asked for, but CONFIG.QV, which comes first, was not found.
// quorvane is the variable's value (empty when it is unset).
void hintUsageNeedsConfig(const Host& host, std::string_view quorvane);

// A value option typed without its double quotes (the shell takes them away): the form
// to type in the host's command line. Nothing for a parameter that holds a quote.
void hintUnquotedValue(const Host& host, std::string_view parameter);

// A word written for a POSIX shell that arrived with its single quotes (cmd.exe hands them
// over): the form of the option it stands for to type in the host's command line, a
// value's double quotes restored when the command line took them ('-BUTIL' gives -B"UTIL").
void hintSingleQuotedOption(const Host& host, std::string_view word, std::string_view option,
                            bool takesValue);

// A switch with further characters (-DT): only the letter after the '-' counts.
void hintFurtherLetters(const Host& host, std::string_view parameter);

// The -B name is not in FAREAS.IDX: the first names it holds and how many there are.
void hintAreaNames(const Host& host, const std::vector<std::string>& firstNames,
                   std::size_t nameCount);

// What is wrong with the temporary directory. subject names it ("TEMP=/x" or the current
// directory when TEMP is unset), dir is the directory text the run uses.
void hintTempTooLong(const Host& host, std::string_view subject, std::size_t length,
                     std::size_t capacity, std::string_view dir);
void hintTempUnusable(const Host& host, std::string_view subject, DirectoryState state);

// The command processor could not be started. comspecSet: COMSPEC named it (else it is
// the default for an unset COMSPEC); errorCode is the DOS number of the failure.
void hintCommandProcessor(ConsoleDevice& console, std::string_view program, bool comspecSet,
                          std::uint16_t errorCode);

// A variable of the environment that should hold whole seconds: a time limit from 1 to
// mostSeconds, or, with mostSeconds 0, a wait that any count may be (0 not to wait).
struct SecondsVariable {
  std::string_view name;
  std::uint32_t mostSeconds = 0;
  std::uint32_t defaultSeconds = 0;
};

// The variable holds a value that is no such count; its default holds.
void hintBadSeconds(const Host& host, const SecondsVariable& variable, std::string_view value);
