// The console on a POSIX host's standard output and error.
#pragma once

#include <functional>
#include <memory>

#include "host/text_console.h"

// The console on the process's standard output and error, with the options chosen from
// isatty, NO_COLOR and the locale's character set. When a write to standard output fails
// (its reader gone, a full disk), nothing more goes there and whenOutputFails is called.
std::unique_ptr<TextConsole> makeStandardConsole(std::function<void()> whenOutputFails = {});
