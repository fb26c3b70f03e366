// The text console driver: an 80-column screen of 25 rows with a current attribute byte
// (PC text-mode layout: blink, background, foreground) and a 1-based cursor. write()
// puts characters at the cursor in the current attribute and interprets CR (column 1),
// LF (next row, scrolling on the last) and BEL (a beep); every other byte is a glyph of
// code page 437. A character written in column 80 moves the cursor to the next row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos_error.h"

// What the run reports on the error stream when its console can no longer show it: the run
// ends then with 101, as a failed write of a file the run needs ends it.
inline std::string lostOutputReport() {
  return std::string("MELDITOR: run-time error ") + std::to_string(DosError::kDiskWrite) + " (" +
         dosErrorName(DosError::kDiskWrite) + ") during write: standard output";
}

class ConsoleDevice {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  virtual ~ConsoleDevice() = default;
  virtual std::uint8_t attribute() const = 0;
  virtual void setAttribute(std::uint8_t attribute) = 0;
  virtual void write(std::string_view bytes) = 0;
  // The program's own beep (an error box): a BEL that a text written holds may be shown
  // as its glyph instead, so that only this one sounds.
  virtual void bell() { write("\a"); }
  virtual void moveCursor(int row, int column) = 0;
  virtual int cursorRow() const = 0;
  virtual int cursorColumn() const = 0;
  // -Z: writes through the BIOS instead of video memory; on a POSIX host this turns
  // escape sequences off, so the output is plain text from here on.
  virtual void setDirectVideo(bool direct) = 0;
  // Sends everything still held back (the end of the run).
  virtual void flush() = 0;
  // Sends the whole rows held back, leaving the screen as it is (before the program waits
  // on a child, whose own output would otherwise come first).
  virtual void sendWholeRows() {}
  // One line on the error stream (the run-time I/O error report).
  virtual void errorLine(std::string_view line) = 0;
};
