/*
 * Runs one helper thread that reads a block whenever ask marks the reader busy, and holds the
 * result until take fetches it. One mutex guards the shared request and result. One condition
 * variable signals both new work and finished work, so each wait tests its flags.
 */
#include "records/record_read_ahead.h"

#include <utility>

#include "host/background_writer.h"

std::unique_ptr<RecordReadAhead> RecordReadAhead::start(RecordFile& file) {
  std::unique_ptr<RecordReadAhead> reader(new RecordReadAhead(file));
  RecordReadAhead* self = reader.get();
  if (!startHelperThread(&reader->thread_, [self] { self->run(); })) return nullptr;
  return reader;
}

RecordReadAhead::~RecordReadAhead() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    waitIdle(lock);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void RecordReadAhead::waitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
}

void RecordReadAhead::ask(std::int64_t first, std::size_t wanted, std::size_t blockBytes) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    waitIdle(lock);
    first_ = first;
    wanted_ = wanted;
    if (block_.size() < blockBytes) block_.resize(blockBytes);
    got_ = 0;
    status_ = Status::success();
    // Unlike busy_, this stays set after the read has ended, until take clears it.
    asked_ = true;
    busy_ = true;
  }
  changed_.notify_all();
}

bool RecordReadAhead::take(std::int64_t first, std::vector<std::uint8_t>* block,
                           std::size_t* got, Status* status) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!asked_) return false;
  // A block from elsewhere is dropped once read: the caller reads the file itself next.
  waitIdle(lock);
  asked_ = false;
  if (first_ != first) return false;
  // The caller's used buffer comes back in exchange, so two buffers alternate without their bytes
  // being copied.
  std::swap(block_, *block);
  *got = got_;
  *status = status_;
  return true;
}

void RecordReadAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || ending_; });
    if (!busy_) return;  // ending, nothing asked
    const std::int64_t first = first_;
    const std::size_t wanted = wanted_;
    // Moved out so that the read can run without the lock; busy_ stays set meanwhile, which holds
    // back ask, take and the destructor.
    std::vector<std::uint8_t> block = std::move(block_);
    lock.unlock();
    std::size_t got = 0;
    Status status = file_.readMany(first, wanted, block, &got);
    lock.lock();
    block_ = std::move(block);
    got_ = got;
    status_ = status;
    busy_ = false;
    changed_.notify_all();
  }
}
