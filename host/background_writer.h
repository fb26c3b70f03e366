// Writing a file's blocks on a second thread, so that the system's copy of one block into
// the file runs while the program makes the next. One block is out at a time: handing over
// the next waits until the one before is written. The bytes of a block handed over stay
// untouched by the caller until the writer is done with them (the next write, wait, or
// the writer's end); the file outlives the writer and nobody else writes it meanwhile.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "host/file_system.h"

class BackgroundWriter {
 public:
  // A writer for the open file; nullptr when no thread could be started, and the caller
  // writes the file itself.
  static std::unique_ptr<BackgroundWriter> start(File& file);
  // Writes the block that is out, if any, and ends the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Waits for the block that is out, then hands this one over, to be written whole at
  // offset. After a failed write nothing more is taken: the result is that failure.
  Status write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Waits for the block that is out; the result is the first failure of any write.
  Status wait();

 private:
  explicit BackgroundWriter(File& file) : file_(file) {}
  void run();

  File& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;  // a block is out
  bool ending_ = false;
  std::uint64_t offset_ = 0;
  std::span<const std::uint8_t> bytes_ = {};
  Status status_ = Status::success();
  std::thread thread_;
};

// The platform's part: runs body on a helper thread (on POSIX with every signal blocked,
// so that signals reach the main thread and its handlers); false when none could start.
bool startHelperThread(std::thread* thread, std::function<void()> body);
