// MELDITOR.LOG, the activity log of -T runs: a header block with the run's settings at
// the start of every run, then one line per event. Opened, written and closed per call.
#pragma once

#include <string_view>

#include "run/context.h"

enum class LogStatus : char {
  kSetting = '+',
  kProgress = '-',
  kProblem = '?',
  kDuplicate = '*',
  kFileAction = '$',
  kFailure = '!',
  kWritten = '%',
};

// Appends bytes to the run's log at path (header first when it creates it), through the
// toss's held output when there is one.
void appendToRunLog(const Context& context, std::string_view path, std::string_view header,
                    std::string_view bytes);
// Writes the header block with the run's settings that opens each run's part of the log.
// Nothing when logging is off or the log can be neither opened nor created.
void writeLogHeader(const Context& context);
// Writes the message as one line, whatever its text; nothing when logging is off or the
// log can be neither opened nor created.
void writeActivityLog(const Context& context, std::string_view message);
// An event line: the status prefix, the time, two blanks and the text.
Text logLine(const Context& context, LogStatus status, std::string_view text);
// Writes the event line of the text; nothing when logging is off.
void logEvent(const Context& context, LogStatus status, std::string_view text);
// The swap text of the log header and of the runner's line, by swap location.
int runSwapLocation(const Context& context);
