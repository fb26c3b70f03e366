#include "filebase/file_move.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console_writer.h"
#include "support/file_presence.h"
#include "support/file_io.h"
#include "support/text_helpers.h"

namespace {

// One buffer of the batch and the bytes the last read put into it.
struct Buffer {
  std::uint8_t* bytes = nullptr;
  std::size_t sizeBytes = 0;
  std::size_t filled = 0;
};

// Reads up to buffer.sizeBytes at offset, going on after short reads; stops at the end
// of the file.
Status fillBuffer(File& file, std::uint64_t offset, Buffer& buffer) {
  return readFully(file, offset, std::span<std::uint8_t>(buffer.bytes, buffer.sizeBytes),
                   &buffer.filled);
}

// The copy under its own name in the destination's directory ("~MLD0001.TMP", the first
// number free). Taken away again unless it is completed.
class PartialCopy {
 public:
  explicit PartialCopy(FileSystem& files) : files_(files) {}
  ~PartialCopy() {
    file_.reset();
    if (path_.empty()) return;
    (void)files_.remove(path_);
    files_.releasePartialFile(path_);
  }
  PartialCopy(const PartialCopy&) = delete;
  PartialCopy& operator=(const PartialCopy&) = delete;

  Status create(std::string_view destination) {
    std::size_t cut = destination.find_last_of("\\/:");
    std::string dir(cut == std::string_view::npos ? std::string_view() : destination.substr(0, cut + 1));
    Status status = Status::success();
    for (int number = 1; number <= kMaxPartialNames; ++number) {
      std::string digits = intToText(number).str();
      std::string path = dir + "~MLD" + std::string(4 - digits.size(), '0') + digits + ".TMP";
      status = files_.create(path, CreateMode::kExclusive, &file_);
      if (status.ok()) {
        path_ = path;
        // A signal that ends the run now takes the part away too.
        files_.guardPartialFile(path_);
        return status;
      }
      if (status.code != DosError::kAccessDenied) break;  // 5: the name is taken
    }
    // Reported as the destination's own failure, which is what the sysop asked for.
    status.path = std::string(destination);
    return status;
  }
  File& file() { return *file_; }
  // Closes the copy and gives it the destination's name.
  Status complete(std::string_view destination) {
    file_.reset();
    Status status = files_.rename(path_, destination);
    if (status.ok()) {
      files_.releasePartialFile(path_);
      path_.clear();
    }
    return status;
  }

 private:
  static constexpr int kMaxPartialNames = 9999;
  FileSystem& files_;
  std::unique_ptr<File> file_ = {};
  std::string path_ = {};
};

// The destination took fewer bytes than it was offered.
MoveEnd reportDiskFull(const Host& host) {
  host.console.bell();
  writeColouredLine(host.console, "`04Error while moving file... Disk may be full.`07");
  return MoveEnd::kDiskFull;
}

// A write of the copy failed: a full disk only where the disk has no room left for what
// was still to come, otherwise the error that came.
MoveEnd reportWriteFailure(const Host& host, const Status& failure, std::string_view destination,
                           std::uint64_t stillToWrite) {
  std::size_t cut = destination.find_last_of("\\/:");
  std::string_view dir =
      cut == std::string_view::npos ? std::string_view() : destination.substr(0, cut + 1);
  FreeSpace room;
  if (failure.code == DosError::kDiskWrite && host.files.freeSpace(dir, &room).ok() &&
      room.freeBytes < stillToWrite) {
    return reportDiskFull(host);
  }
  host.console.bell();
  writeColouredLine(host.console, "`04Error while moving file... " +
                                      Text(dosErrorName(failure.code)) + " writing " +
                                      Text(destination) + "`07");
  return MoveEnd::kWriteFailed;
}

// Writes the buffer's bytes at offset; a failure when the destination takes no more
// (101) or a write fails.
Status drainBuffer(File& file, std::uint64_t offset, const Buffer& buffer, bool* tookNoMore) {
  std::span<const std::uint8_t> bytes(buffer.bytes, buffer.filled);
  for (std::size_t done = 0; done < bytes.size();) {
    std::size_t put = 0;
    Status status = file.writeAt(offset + done, bytes.subspan(done), &put);
    if (!status.ok()) return status;
    if (put == 0) {
      *tookNoMore = true;
      return Status::failure(DosError::kDiskWrite, "write", file.path());
    }
    done += std::min(put, bytes.size() - done);
  }
  return Status::success();
}

}  // namespace

Status moveFile(const Host& host, std::string_view source, std::string_view destination,
                bool* moved, MoveBudget budget, MoveEnd* end) {
  *moved = false;
  MoveEnd ignored = MoveEnd::kNoSource;
  if (end == nullptr) end = &ignored;
  *end = MoveEnd::kNoSource;
  FileSystem& files = host.files;
  if (source.empty() || destination.empty()) return Status::success();
  bool sourceOpens = budget.sourceOpens ? *budget.sourceOpens : fileExists(files, source);
  if (!sourceOpens) {
    FileFacts facts;
    if (files.facts(source, &facts).ok() && facts.regular) *end = MoveEnd::kReadOnlySource;
    return Status::success();
  }
  // Creating the destination would cut the source to zero length before it is read,
  // whether the two paths are one spelling or reach one file through a link.
  // The destination first: when it is not there, the source needs no look.
  if (files.sameFile(destination, source)) {
    *end = MoveEnd::kSameFile;
    return Status::success();
  }
  *end = MoveEnd::kNoMemory;

  // Opened for reading only: a file once opened for writing costs its file system more to
  // remove, and the source is removed next.
  std::unique_ptr<File> in;
  Status status = files.open(source, OpenMode::kRead, &in);
  // A source the caller saw that has gone since is no file to move, as when the move
  // looks itself.
  if (budget.sourceOpens && (status.code == DosError::kFileNotFound ||
                             status.code == DosError::kPathNotFound)) {
    *end = MoveEnd::kNoSource;
    return Status::success();
  }
  std::uint64_t sizeBytes = 0;
  if (status.ok()) status = in->size(&sizeBytes);
  if (!status.ok()) return status;

  // As many buffers as the source needs, within the budget; none for an empty source.
  std::size_t bufferBytes = std::max<std::size_t>(budget.bufferBytes, 1);
  std::uint64_t wanted = (sizeBytes + bufferBytes - 1) / bufferBytes;
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, budget.bufferCount));
  std::unique_ptr<std::uint8_t[]> memory;
  if (count > 0) {
    memory.reset(new (std::nothrow) std::uint8_t[count * bufferBytes]);
    if (!memory) return Status::success();
  } else if (sizeBytes > 0) {
    return Status::success();  // no memory allowed at all
  }
  std::vector<Buffer> buffers(count);
  for (std::size_t i = 0; i < count; ++i) {
    buffers[i] = Buffer{memory.get() + i * bufferBytes, bufferBytes, 0};
  }

  // The copy grows under a name of its own beside the destination and takes the
  // destination's name only once every byte is down, so the name never holds a part.
  PartialCopy copy(files);
  status = copy.create(destination);
  if (!status.ok()) return status;
  // Where the file system can make the copy without the bytes passing through here
  // (the kernel's copy from file to file; a dry run's reference to the unchanged
  // source), it does.
  std::uint64_t taken = 0;
  if (copy.file().takeContentOf(*in, sizeBytes, &taken)) {
    if (taken < sizeBytes) {
      *end = reportDiskFull(host);
      return Status::success();
    }
    status = copy.complete(destination);
    if (!status.ok()) return status;
    *moved = true;
    *end = MoveEnd::kMoved;
    return Status::success();
  }

  std::uint64_t readOffset = 0;
  std::uint64_t writeOffset = 0;
  bool atEnd = sizeBytes == 0;
  while (!atEnd) {
    for (Buffer& buffer : buffers) {
      buffer.filled = 0;
      if (atEnd) continue;
      status = fillBuffer(*in, readOffset, buffer);
      if (!status.ok()) return status;
      readOffset += buffer.filled;
      // The end is where the source stops giving bytes or its measured length.
      if (buffer.filled < buffer.sizeBytes || readOffset >= sizeBytes) atEnd = true;
    }
    for (const Buffer& buffer : buffers) {
      if (buffer.filled == 0) continue;
      bool tookNoMore = false;
      status = drainBuffer(copy.file(), writeOffset, buffer, &tookNoMore);
      if (!status.ok()) {
        *end = tookNoMore ? reportDiskFull(host)
                          : reportWriteFailure(host, status, destination, sizeBytes - writeOffset);
        return Status::success();
      }
      writeOffset += buffer.filled;
    }
  }
  status = copy.complete(destination);
  if (!status.ok()) return status;
  *moved = true;
  *end = MoveEnd::kMoved;
  return Status::success();
}
