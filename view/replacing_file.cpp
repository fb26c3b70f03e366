/*
 * Gathers text into blocks, writes them to a new file beside the target and renames that file over
 * it, or hands the blocks to a function instead. Small texts wait in pending_; written_ is the
 * offset where the next bytes go, shared by the direct path and the background writer, so the
 * direct path first waits for the writer. open must succeed before write, and commit ends the
 * work; a new file neither committed nor handed over is removed by the destructor.
 */
#include "view/replacing_file.h"

#include <functional>
#include <span>

namespace {

// A dozen tries: another publisher may be writing its own new file beside the target.
constexpr int kNameTries = 12;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string directoryOf(std::string_view path) {
  // The separator stays in the result, so a name can be joined on directly: "C:FOO" gives "C:",
  // and "index.html" gives an empty text.
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

ReplacingFile::~ReplacingFile() {
  // The writer uses the file, so it ends before the file is closed; the file is closed before it
  // is removed.
  behind_.reset();
  if (file_ != nullptr || (!tempPath_.empty() && !committed_)) {
    file_.reset();
    (void)files_.remove(tempPath_);
  }
}

Status ReplacingFile::open() {
  const std::string dir = directoryOf(path_);
  const std::string name = path_.substr(dir.size());
  Status status = Status::success();
  for (int n = 1; n <= kNameTries; ++n) {
    tempPath_ = dir + "." + name + "." + std::to_string(n) + ".new";
    status = files_.create(tempPath_, CreateMode::kExclusive, &file_);
    if (status.ok()) {
      if (writeBehind_) behind_ = BackgroundWriter::start(*file_);
      return status;
    }
  }
  // No file was made here, so the name is forgotten: otherwise the destructor would remove a file
  // that may belong to another publisher.
  tempPath_.clear();
  return status;
}

Status ReplacingFile::writeOut(std::string_view text) {
  // Whatever is out goes down first.
  if (behind_ != nullptr) {
    Status status = behind_->wait();
    if (!status.ok()) return status;
  }
  while (!text.empty()) {
    std::size_t put = 0;
    Status status = file_->writeAt(written_, bytesOf(text), &put);
    if (!status.ok()) return status;
    // No error and no progress would keep this loop running for ever, so it counts as a failed
    // write.
    if (put == 0) return Status::failure(DosError::kDiskWrite, "write", tempPath_);
    written_ += put;
    text.remove_prefix(put);
  }
  return Status::success();
}

Status ReplacingFile::flush() {
  Status status = writeOut(pending_);
  if (status.ok()) pending_.clear();
  return status;
}

Status ReplacingFile::write(std::string_view text) {
  if (file_ == nullptr) return Status::failure(DosError::kDiskWrite, "write", path_);
  // A whole block from the caller goes out as it stands, not copied into ours first.
  if (pending_.empty() && text.size() >= kBlockBytes) return writeOut(text);
  pending_.append(text);
  return pending_.size() >= kBlockBytes ? flush() : Status::success();
}

Status ReplacingFile::writeBlock(std::unique_ptr<char[]>* block, std::size_t size,
                                 std::size_t capacity) {
  const std::string_view text(block->get(), size);
  // Text still in pending_ belongs before this block, so the block then takes the ordinary way and
  // the caller keeps its buffer.
  if (behind_ == nullptr || !pending_.empty() || size < kBlockBytes) return write(text);
  if (file_ == nullptr) return Status::failure(DosError::kDiskWrite, "write", path_);
  // Handing it over waits for the block before, which is then free to be filled next.
  Status status = behind_->write(written_, textBytes(text));
  if (!status.ok()) return status;
  written_ += size;
  // After the wait in behind_->write, outBlock_ is no longer being read, so it may be replaced or
  // given to the caller. The first call finds none and makes one.
  if (outBlock_ == nullptr || outCapacity_ != capacity) {
    outBlock_ = std::make_unique_for_overwrite<char[]>(capacity);
    outCapacity_ = capacity;
  }
  std::swap(*block, outBlock_);
  return status;
}

Status ReplacingFile::finishWriting() {
  if (file_ == nullptr) return Status::failure(DosError::kDiskWrite, "write", path_);
  Status status = flush();
  if (behind_ != nullptr) {
    // Waited for even when flush failed; the earlier error is the one returned.
    Status behind = behind_->wait();
    if (status.ok()) status = behind;
    behind_.reset();
  }
  file_.reset();
  return status;
}

std::string ReplacingFile::handOver() {
  committed_ = true;
  return tempPath_;
}

Status ReplacingFile::commit() {
  Status status = finishWriting();
  if (status.ok()) status = files_.rename(tempPath_, path_);
  if (status.ok()) committed_ = true;
  return status;
}

Status TextSink::write(std::string_view text) {
  if (!status_.ok()) return status_;
  if (file_ != nullptr) {
    status_ = file_->write(text);
    return status_;
  }
  // A whole block goes out as it stands, as to a file.
  if (pending_.empty() && text.size() >= ReplacingFile::kBlockBytes) {
    status_ = send_(text);
    return status_;
  }
  pending_.append(text);
  if (pending_.size() >= ReplacingFile::kBlockBytes) {
    status_ = send_(pending_);
    pending_.clear();
  }
  return status_;
}

Status TextSink::writeBlock(std::unique_ptr<char[]>* block, std::size_t size,
                            std::size_t capacity) {
  if (file_ == nullptr || !status_.ok()) return write(std::string_view(block->get(), size));
  status_ = file_->writeBlock(block, size, capacity);
  return status_;
}

Status TextSink::finish() {
  // After a failed write the file is not committed, so the target keeps its old content.
  if (!status_.ok()) return status_;
  if (file_ != nullptr) {
    status_ = file_->commit();
  } else if (!pending_.empty()) {
    status_ = send_(pending_);
    pending_.clear();
  }
  return status_;
}
