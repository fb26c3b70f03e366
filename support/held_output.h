// What the run shows and logs while the records it speaks of are not on disk yet. The
// toss gathers an area's new records into blocks; everything it writes to the console and
// to its logs meanwhile is held here, in the order it was written, and let out once the
// block is down, so that the console and the logs never tell of a record the disk does
// not hold. While nothing is held the console is passed straight through.
//
// The lines that tell of one written record are kept as a group: when its block could not
// be written they are dropped, and the caller says what became of the record instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/console_device.h"

class HeldOutput : public ConsoleDevice {
 public:
  // Appends bytes to the log at path, creating it with header first when missing.
  using LogWriter = std::function<void(std::string_view path, std::string_view header,
                                       std::string_view bytes)>;
  // Tells, through the console and the log writer, what became of a dropped group's
  // record; it gets the group's name.
  using DroppedGroup = std::function<void(std::string_view name)>;

  HeldOutput(ConsoleDevice& console, LogWriter writeLog)
      : console_(console), writeLog_(std::move(writeLog)) {}

  // From here on the console and the logs are held, until release.
  void hold();
  bool holding() const { return holding_; }
  // The bytes held so far.
  std::size_t heldBytes() const { return held_.size(); }

  // A log append: held while holding, written at once otherwise.
  void appendToLog(std::string_view path, std::string_view header, std::string_view bytes);

  // Everything written from beginGroup to endGroup tells of one record.
  void beginGroup(std::string_view name);
  void endGroup();

  // Lets out what is held, in order, and passes the console through again. With dropped,
  // the groups are left out and dropped is called in the place of each.
  void release(const DroppedGroup* dropped = nullptr);

  std::uint8_t attribute() const override;
  void setAttribute(std::uint8_t attribute) override;
  void write(std::string_view bytes) override;
  void bell() override;
  // Placing text reads the screen as it is: nothing the toss does while output is held
  // places text.
  void moveCursor(int row, int column) override { console_.moveCursor(row, column); }
  int cursorRow() const override { return console_.cursorRow(); }
  int cursorColumn() const override { return console_.cursorColumn(); }
  void setDirectVideo(bool direct) override;
  void flush() override;
  void sendWholeRows() override;
  void errorLine(std::string_view line) override;

 private:
  void add(char kind, std::string_view bytes);
  void addField(std::string_view bytes);
  // Reads the field at *at, moving past it.
  static std::string_view field(std::string_view held, std::size_t* at);

  ConsoleDevice& console_;
  LogWriter writeLog_;
  bool holding_ = false;
  std::uint8_t attribute_ = 0;  // the console's attribute as the held writes leave it
  // The held calls, one after another: a kind byte, then its fields, each a 32-bit
  // length and its bytes (a log append has three: path, header, bytes).
  std::string held_ = {};
};
