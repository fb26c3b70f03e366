// The console on Windows' standard output and error. On a console, escape sequences
// through virtual-terminal mode and code page 437 as UTF-8 through the UTF-8 output code
// page; to a pipe or a file, plain text, UTF-8 only when the console's code page is.
#pragma once

#include <functional>
#include <memory>

#include "host/text_console.h"

// When a write to standard output fails, nothing more goes there and whenOutputFails is
// called.
std::unique_ptr<TextConsole> makeStandardConsole(std::function<void()> whenOutputFails = {});

// Writes all the bytes to the handle of standard output (1) or error (2); false when it
// took fewer.
bool writeStandard(int stream, std::string_view bytes);
