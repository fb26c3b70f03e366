// A text console whose two streams land in strings, for tests of what it sends.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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


// What a console sends for a few steps, after steps whose output is not looked at.
struct ConsoleOutputCase {
  const char* name;
  bool ansi;
  bool utf8;
  std::function<void(TextConsole&)> before;
  std::function<void(TextConsole&)> steps;
  std::string out;
  int row = 0;  // where the cursor ends; 0: not looked at
  int column = 0;
};

inline void PrintTo(const ConsoleOutputCase& c, std::ostream* out) { *out << c.name; }

inline void noSteps(TextConsole&) {}

inline void expectConsoleSends(const ConsoleOutputCase& c) {
  ConsoleCapture capture;
  auto console = consoleInto(capture, c.ansi, c.utf8);
  c.before(*console);
  capture.out.clear();
  c.steps(*console);
  EXPECT_EQ(capture.out, c.out);
  if (c.row != 0) {
    EXPECT_EQ(console->cursorRow(), c.row);
  }
  if (c.column != 0) {
    EXPECT_EQ(console->cursorColumn(), c.column);
  }
}
