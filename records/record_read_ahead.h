// Reading the next block of a record file on a second thread while the program works
// through the block before, for a scan that goes through the file in order. One block is
// out at a time. The file is read by nobody else while a block is out, and outlives the
// reader.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/dos_error.h"
#include "records/record_file.h"

class RecordReadAhead {
 public:
  // A reader for the open file; nullptr when no thread could be started, and the caller
  // reads each block itself.
  static std::unique_ptr<RecordReadAhead> start(RecordFile& file);
  // Waits for the block that is out, if any, and ends the thread.
  ~RecordReadAhead();
  RecordReadAhead(const RecordReadAhead&) = delete;
  RecordReadAhead& operator=(const RecordReadAhead&) = delete;

  // Starts reading up to `wanted` records from `first` into a block of blockBytes; a
  // block out before is waited for and dropped.
  void ask(std::int64_t first, std::size_t wanted, std::size_t blockBytes);
  // When the block out starts at `first`: waits for it, exchanges its bytes with *block
  // and gives what its read gave (as RecordFile::readMany); false when no block from
  // `first` is out (a block from elsewhere is waited for and dropped).
  bool take(std::int64_t first, std::vector<std::uint8_t>* block, std::size_t* got,
            Status* status);

 private:
  explicit RecordReadAhead(RecordFile& file) : file_(file) {}
  void run();
  void waitIdle(std::unique_lock<std::mutex>& lock);

  RecordFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;   // a read is under way on the thread
  bool asked_ = false;  // a block is out (read or being read)
  bool ending_ = false;
  std::int64_t first_ = 0;
  std::size_t wanted_ = 0;
  std::vector<std::uint8_t> block_ = {};
  std::size_t got_ = 0;
  Status status_ = Status::success();
  std::thread thread_;
};
