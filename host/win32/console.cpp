#include "host/win32/console.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/native_host.h"

namespace {

HANDLE handleOf(int stream) {
  return ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

}  // namespace

bool writeStandard(int stream, std::string_view bytes) {
  HANDLE handle = handleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD put = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!::WriteFile(handle, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

ConsoleOutputOptions standardOutputOptions() {
  ConsoleOutputOptions options;
  HANDLE out = handleOf(1);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    bool colours = std::getenv("NO_COLOR") == nullptr &&
                   ::SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT |
                                             ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    options.ansi = colours;
    options.utf8 = ::GetConsoleOutputCP() == CP_UTF8 || ::SetConsoleOutputCP(CP_UTF8);
    return options;
  }
  // A pipe or a file takes the console's code page: UTF-8 under "chcp 65001", else the
  // bytes of code page 437 as a DOS console shows them.
  options.utf8 = ::GetConsoleOutputCP() == CP_UTF8;
  return options;
}

std::unique_ptr<TextConsole> makeStandardConsole(std::function<void()> whenOutputFails) {
  // Once a write of the output has failed, nothing more is sent there: the failure is
  // told once, and the end of the run it brings sends nothing again.
  auto outputFailed = std::make_shared<bool>(false);
  return std::make_unique<TextConsole>(
      standardOutputOptions(),
      [outputFailed, whenOutputFails](std::string_view bytes) {
        if (*outputFailed || writeStandard(1, bytes)) return;
        *outputFailed = true;
        if (whenOutputFails) whenOutputFails();
      },
      // The error stream has nowhere to report its own failure; the run goes on.
      [](std::string_view bytes) { (void)writeStandard(2, bytes); });
}
