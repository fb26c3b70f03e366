/*
 * Passes blocks one at a time from the caller to a helper thread through a single slot, guarded by
 * one mutex and one condition variable. The busy flag marks the slot full: write fills it, run
 * empties it to the file, and wait and the destructor let it drain.
 */
#include "host/background_writer.h"

std::unique_ptr<BackgroundWriter> BackgroundWriter::start(File& file) {
  std::unique_ptr<BackgroundWriter> writer(new BackgroundWriter(file));
  BackgroundWriter* self = writer.get();
  if (!startHelperThread(&writer->thread_, [self] { self->run(); })) return nullptr;
  return writer;
}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

Status BackgroundWriter::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    // Tested only after the wait, so a failure of the previous block surfaces here and this block
    // is not taken.
    if (!status_.ok()) return status_;
    offset_ = offset;
    bytes_ = bytes;
    busy_ = true;
  }
  changed_.notify_all();
  return Status::success();
}

Status BackgroundWriter::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return status_;
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || ending_; });
    // A block still out when ending is set gets written first, since busy is tested before
    // leaving.
    if (!busy_) return;  // ending, nothing out
    std::uint64_t offset = offset_;
    std::span<const std::uint8_t> bytes = bytes_;
    lock.unlock();
    // A write the host takes only in part is carried on; one that takes nothing is a
    // failed write, as the disk being full.
    Status status = Status::success();
    while (!bytes.empty() && status.ok()) {
      std::size_t put = 0;
      status = file_.writeAt(offset, bytes, &put);
      if (status.ok() && put == 0) status = Status::failure(DosError::kDiskWrite, "write", file_.path());
      // If 4 of 10 bytes at offset 100 were taken, the next pass writes 6 at 104.
      offset += put;
      bytes = bytes.subspan(put);
    }
    lock.lock();
    if (status_.ok()) status_ = status;
    busy_ = false;
    changed_.notify_all();
  }
}
