// The console driver on a POSIX host. On a terminal (standard output a tty, no -Z, no
// NO_COLOR) attributes become ANSI SGR sequences, positioned writes ANSI cursor moves and
// BEL is sent; otherwise the output is plain text: the screen's rows are kept on the
// 80x25 screen model and each row is sent when it scrolls off the top or at flush, so a
// positioned write still lands in its row and column; rows that have left the screen go
// out many to a write. Bytes 128-255 are code page 437,
// sent as UTF-8 under a UTF-8 locale and raw otherwise.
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

class PosixConsole : public ConsoleDevice {
 public:
  using Sink = std::function<void(std::string_view)>;
  PosixConsole(ConsoleOutputOptions options, Sink out, Sink err);
  ~PosixConsole() override;

  std::uint8_t attribute() const override;
  void setAttribute(std::uint8_t attribute) override;
  void write(std::string_view bytes) override;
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

// How standard output takes text: ANSI when it is a terminal and NO_COLOR is not set,
// UTF-8 when the locale's character set is.
ConsoleOutputOptions standardOutputOptions();

// The console on the process's standard output and error, with the options chosen from
// isatty, NO_COLOR and the locale's character set. When a write to standard output fails
// (its reader gone, a full disk), nothing more goes there and whenOutputFails is called.
std::unique_ptr<PosixConsole> makeStandardConsole(std::function<void()> whenOutputFails = {});
