// The console on a POSIX host's standard streams: the options chosen from isatty, NO_COLOR
// and the locale's character set, the text written whole to the descriptors.
#include "host/posix/console.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/native_host.h"
#include "host/posix/standard_streams.h"

ConsoleOutputOptions standardOutputOptions() {
  ConsoleOutputOptions options;
  options.ansi = ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;

  // The locale's character set is read once and the locale put back, so no other part of
  // the program sees a changed LC_CTYPE.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = ::nl_langinfo(CODESET);
    options.utf8 = codeset != nullptr &&
                   (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return options;
}

std::unique_ptr<TextConsole> makeStandardConsole(std::function<void()> whenOutputFails) {
  // Once a write of the output has failed, nothing more is sent there: the failure is
  // told once, and the end of the run it brings sends nothing again.
  auto outputFailed = std::make_shared<bool>(false);
  return std::make_unique<TextConsole>(
      standardOutputOptions(),
      [outputFailed, whenOutputFails](std::string_view bytes) {
        if (*outputFailed || writeWhole(STDOUT_FILENO, bytes) == 0) return;
        *outputFailed = true;
        if (whenOutputFails) whenOutputFails();
      },
      // The error stream has nowhere to report its own failure; the run goes on.
      [](std::string_view bytes) { (void)writeWhole(STDERR_FILENO, bytes); });
}
