// A console driver for tests that records every cell it shows with its attribute, on
// the same 80x25 screen model as the real console, keeping rows that scrolled off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/console_device.h"

class FakeScreen : public ConsoleDevice {
 public:
  struct Cell {
    char ch = ' ';
    std::uint8_t attribute = 0x07;
    bool written = false;
  };

  FakeScreen();
  ~FakeScreen() override;

  std::uint8_t attribute() const override;
  void setAttribute(std::uint8_t attribute) override;
  void write(std::string_view bytes) override;
  void moveCursor(int row, int column) override;
  int cursorRow() const override;
  int cursorColumn() const override;
  void setDirectVideo(bool direct) override { directVideo = direct; }
  void flush() override {}
  void errorLine(std::string_view line) override { errors.emplace_back(line); }

  // Every row shown so far, scrolled-off ones first; each up to its last written cell.
  std::vector<std::string> lines() const;
  // lines() up to the cursor's row, joined with '\n'.
  std::string text() const;
  // A cell of history row `line` (0-based index into lines()), column 1 to 80.
  Cell cell(std::size_t line, int column) const;
  int beeps() const { return beeps_; }

  // Makes the nth write from now on fail: it shows nothing, nor does any after it, and
  // whenWriteFails is called once, as the real console tells the host of a lost output.
  void failWrite(int n) {
    writes = 0;
    failWriteAt = n;
    writeFailed = false;
  }

  bool directVideo = true;
  std::vector<std::string> errors = {};
  int writes = 0;  // write calls since failWrite
  int failWriteAt = 0;  // 0: none fails
  bool writeFailed = false;
  std::function<void()> whenWriteFails = {};

 private:
  struct Model;
  std::unique_ptr<Model> model_;
  int beeps_ = 0;
};
