// The words of a Windows command line: an argument as the C run-time's parser reads it
// back, and the DOS command tail in cmd.exe's own form. Plain text work, the same on
// every host, so that it is tested everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// In quotes when it holds a blank, a tab or a quote (or is empty), a quote inside as \",
// backslashes before a quote or the closing quote doubled.
std::string quotedForRuntime(std::string_view argument);

// The option a word stands for when it was written for a POSIX shell and cmd.exe handed
// the single quotes over with it: '-B"UTIL"' arrives as '-BUTIL' (cmd.exe's parser takes the
// double quotes) and stands for -BUTIL, '-N' for -N, -B'"UTIL"' arrives as -B'UTIL' and
// stands for -BUTIL. Nothing for any other word.
std::optional<std::string> optionInSingleQuotes(std::string_view word);

// " /c COMMAND" becomes " /d /s /c "COMMAND"": no AutoRun commands, and the outer quotes
// the only ones cmd.exe removes. Any other tail is passed on as it is.
std::string commandProcessorTail(std::string_view tail);

// A path in a command as "%NAME%", the variable that carries it: cmd.exe expands a variable
// once and reads nothing of its value, and in quotes &, ^, ( and ) are plain characters.
std::string variableReference(std::string_view name);
