// A text console whose two streams land in strings, for tests of what it sends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/text_console.h"

struct ConsoleCapture {
  std::string out = {};
  std::string err = {};
  int outCalls = 0;
};

inline std::unique_ptr<TextConsole> consoleInto(ConsoleCapture& capture, bool ansi, bool utf8) {
  return std::make_unique<TextConsole>(
      ConsoleOutputOptions{ansi, utf8},
      [&capture](std::string_view bytes) {
        capture.out += bytes;
        ++capture.outCalls;
      },
      [&capture](std::string_view bytes) { capture.err += bytes; });
}

