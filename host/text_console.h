// The console driver on a host's standard streams. On a terminal (escape sequences on)
// attributes become ANSI SGR sequences, positioned writes ANSI cursor moves and bell()
// beeps; otherwise the output is plain text: the screen's rows are kept on the 80x25
// screen model and each row is sent when it scrolls off the top or at flush, so a
// positioned write still lands in its row and column; rows that have left the screen go
// out many to a write. Bytes 128-255 are code page 437, sent as UTF-8 when the output
// takes it and raw otherwise. Where the bytes go is the host's: two sinks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/console_device.h"

struct ConsoleOutputOptions {
  bool ansi = false;  // escape sequences and BEL
  bool utf8 = false;  // code page 437 shown as UTF-8
};

class TextConsole : public ConsoleDevice {
 public:
  using Sink = std::function<void(std::string_view)>;
  TextConsole(ConsoleOutputOptions options, Sink out, Sink err);
  ~TextConsole() override;

  std::uint8_t attribute() const override;
  void setAttribute(std::uint8_t attribute) override;
  // On a terminal a BEL in the bytes is shown as its glyph, as every other control byte
  // is; only bell() beeps.
  void write(std::string_view bytes) override;
  void bell() override;
  void moveCursor(int row, int column) override;
  int cursorRow() const override;
  int cursorColumn() const override;
  void setDirectVideo(bool direct) override;
  void flush() override;
  void sendWholeRows() override;
  void errorLine(std::string_view line) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
