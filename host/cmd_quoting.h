// The words of a Windows command line: an argument as the C run-time's parser reads it
// back, and the DOS command tail in cmd.exe's own form. Plain text work, the same on
// every host, so that it is tested everywhere.
#pragma once

#include <string>
#include <string_view>

// In quotes when it holds a blank, a tab or a quote (or is empty), a quote inside as \",
// backslashes before a quote or the closing quote doubled.
std::string quotedForRuntime(std::string_view argument);

// " /c COMMAND" becomes " /d /s /c "COMMAND"": no AutoRun commands, and the outer quotes
// the only ones cmd.exe removes. Any other tail is passed on as it is.
std::string commandProcessorTail(std::string_view tail);

// A path in a command as "%NAME%", the variable that carries it: cmd.exe expands a variable
// once and reads nothing of its value, and in quotes &, ^, ( and ) are plain characters.
std::string variableReference(std::string_view name);
