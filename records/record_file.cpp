/*
 * Turns record indexes into byte offsets of a host file and moves whole records. Writes first
 * check the index against the record count and keep a copy of the bytes they replace; on failure
 * they restore that copy or cut the file at the append point. The scanner fixes its end at the
 * first call to next, serves records from one block in memory and loads another when the index
 * leaves it. With read-ahead on, it exchanges blocks with a helper thread.
 */
#include "records/record_file.h"

#include "records/record_read_ahead.h"

#include "support/file_io.h"

#include <algorithm>
#include <utility>

namespace {

// path() returns a reference, so the empty result needs a string that outlives the call.
const std::string kNoPath = {};

Status failure(std::uint16_t code, const char* operation, const std::string& path) {
  return Status::failure(code, operation, path);
}

}  // namespace

// A record size of 0 is raised to 1, because count and readMany divide by it.
RecordFile::RecordFile(std::unique_ptr<File> file, std::size_t recordSize)
    : file_(std::move(file)), recordSize_(std::max<std::size_t>(recordSize, 1)) {}

Status RecordFile::open(FileSystem& files, std::string_view path, OpenMode mode,
                        std::size_t recordSize) {
  close();
  recordSize_ = std::max<std::size_t>(recordSize, 1);
  return files.open(path, mode, &file_);
}

const std::string& RecordFile::path() const { return file_ ? file_->path() : kNoPath; }

Status RecordFile::count(std::int64_t* records) {
  *records = 0;
  if (!file_) return failure(DosError::kDiskRead, "size", kNoPath);
  std::uint64_t sizeBytes = 0;
  Status status = file_->size(&sizeBytes);
  if (!status.ok()) return status;
  *records = static_cast<std::int64_t>(sizeBytes / recordSize_);
  return Status::success();
}

Status RecordFile::facts(FileFacts* out) {
  *out = FileFacts{};
  if (!file_) return failure(DosError::kDiskRead, "size", kNoPath);
  return file_->facts(out);
}

Status RecordFile::read(std::int64_t index, std::span<std::uint8_t> record) {
  if (!file_ || index < 0 || record.size() < recordSize_) {
    return failure(DosError::kDiskRead, "read", path());
  }
  std::size_t got = 0;
  Status status = readFully(*file_, static_cast<std::uint64_t>(index) * recordSize_,
                            record.first(recordSize_), &got);
  if (!status.ok()) return status;
  // readFully can succeed with fewer bytes at the end of the file. With 7-byte records in a
  // 17-byte file, record 2 starts at byte 14 and yields 3 bytes, so it is refused.
  if (got < recordSize_) return failure(DosError::kDiskRead, "read", path());
  return Status::success();
}

Status RecordFile::readMany(std::int64_t first, std::size_t wanted,
                            std::span<std::uint8_t> buffer, std::size_t* got) {
  *got = 0;
  if (!file_ || first < 0) return failure(DosError::kDiskRead, "read", path());
  wanted = std::min(wanted, buffer.size() / recordSize_);
  std::size_t gotBytes = 0;
  Status status = readFully(*file_, static_cast<std::uint64_t>(first) * recordSize_,
                            buffer.first(wanted * recordSize_), &gotBytes);
  *got = gotBytes / recordSize_;  // a partial trailing record is not a record
  return status;
}

// Both write overloads and append end here, after checking that a file is open. records must be
// the true count: one too low would take an existing record for an append, and a failed write
// would then cut the file there.
Status RecordFile::writeAt(std::int64_t index, std::int64_t records,
                           std::span<const std::uint8_t> record) {
  if (index < 0 || index > records || record.size() != recordSize_) {
    return failure(DosError::kDiskWrite, "write", path());
  }
  std::uint64_t offset = static_cast<std::uint64_t>(index) * recordSize_;
  bool overwrite = index < records;
  // An overwrite keeps the old record to put back should the new one not go down whole.
  std::vector<std::uint8_t> old;
  if (overwrite) {
    old.resize(recordSize_);
    Status status = read(index, old);
    if (!status.ok()) return status;
  }
  Status status = writeFully(*file_, offset, record);
  if (status.ok()) return status;
  if (overwrite) {
    (void)writeFully(*file_, offset, old);
  } else {
    (void)file_->truncate(offset);
  }
  return status;
}

Status RecordFile::writeRecords(std::int64_t index, std::int64_t records,
                                std::span<const std::uint8_t> bytes) {
  if (!file_) return failure(DosError::kDiskWrite, "write", kNoPath);
  const auto count = static_cast<std::int64_t>(bytes.size() / recordSize_);
  bool appends = index == records;
  // The run may end exactly at the count but not cross it: with 5 records, index 3 takes 2
  // records, while 3 would reach 6 and are refused.
  bool overwrites = index >= 0 && index + count <= records;
  if (bytes.size() % recordSize_ != 0 || (!appends && !overwrites)) {
    return failure(DosError::kDiskWrite, "write", path());
  }
  std::uint64_t offset = static_cast<std::uint64_t>(index) * recordSize_;
  std::vector<std::uint8_t> old;
  if (!appends) {
    old.resize(bytes.size());
    std::size_t got = 0;
    Status status = readMany(index, static_cast<std::size_t>(count), old, &got);
    // readMany reports success on a short read, so the count is compared too; without all the old
    // bytes a failed write could not be undone.
    if (status.ok() && got != static_cast<std::size_t>(count)) {
      status = failure(DosError::kDiskRead, "read", path());
    }
    if (!status.ok()) return status;
  }
  Status status = writeFully(*file_, offset, bytes);
  if (status.ok()) return status;
  if (appends) {
    (void)file_->truncate(offset);
  } else {
    (void)writeFully(*file_, offset, old);
  }
  return status;
}

Status RecordFile::write(std::int64_t index, std::span<const std::uint8_t> record) {
  if (!file_) return failure(DosError::kDiskWrite, "write", kNoPath);
  std::int64_t records = 0;
  Status status = count(&records);
  if (!status.ok()) return status;
  return writeAt(index, records, record);
}

Status RecordFile::write(std::int64_t index, std::int64_t records,
                         std::span<const std::uint8_t> record) {
  if (!file_) return failure(DosError::kDiskWrite, "write", kNoPath);
  return writeAt(index, records, record);
}

Status RecordFile::append(std::span<const std::uint8_t> record, std::int64_t* index) {
  if (!file_) return failure(DosError::kDiskWrite, "write", kNoPath);
  std::int64_t records = 0;
  Status status = count(&records);
  if (!status.ok()) return status;
  if (index != nullptr) *index = records;
  return writeAt(records, records, record);
}

Status RecordFile::truncateTo(std::int64_t records) {
  if (!file_ || records < 0) return failure(DosError::kDiskWrite, "truncate", path());
  return file_->truncate(static_cast<std::uint64_t>(records) * recordSize_);
}

// With the default 65536 bytes and 145-byte records, a block holds 451 of them. A record larger
// than the block size still gets a block of one.
RecordScanner::RecordScanner(RecordFile& file, std::int64_t first, std::size_t blockBytes)
    : file_(file),
      nextIndex_(std::max<std::int64_t>(first, 0)),
      blockRecords_(std::max<std::size_t>(blockBytes / file.recordSize(), 1)) {}

// Defined here because the header only declares RecordReadAhead, and deleting it through the
// unique_ptr needs the full type.
RecordScanner::~RecordScanner() = default;

void RecordScanner::readAhead() {
  if (ahead_ == nullptr) ahead_ = RecordReadAhead::start(file_);
}

bool RecordScanner::next(std::span<const std::uint8_t>* record, std::int64_t* index) {
  if (!status_.ok()) return false;
  if (end_ < 0) {
    status_ = file_.count(&end_);
    if (!status_.ok()) return false;
  }
  if (nextIndex_ >= end_) return false;
  std::int64_t inBlock = nextIndex_ - blockFirst_;
  if (inBlock < 0 || inBlock >= static_cast<std::int64_t>(blockCount_)) {
    std::size_t wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(blockRecords_), end_ - nextIndex_));
    const std::size_t blockBytes = blockRecords_ * file_.recordSize();
    blockFirst_ = nextIndex_;
    // The first block is not asked for in advance, so take returns false and it is read here. A
    // read ahead that failed still makes take return true and brings its error in status_, so it
    // is not tried again.
    if (ahead_ == nullptr || !ahead_->take(nextIndex_, &block_, &blockCount_, &status_)) {
      block_.resize(blockBytes);
      status_ = file_.readMany(nextIndex_, wanted, block_, &blockCount_);
    }
    if (!status_.ok() || blockCount_ == 0) {
      blockCount_ = 0;
      return false;  // a file that shrank ends the scan early
    }
    inBlock = 0;
    const std::int64_t after = blockFirst_ + static_cast<std::int64_t>(blockCount_);
    // Asked for only once the current block is in hand, starting right after the records really
    // got, so that it matches nextIndex_ when this block runs out.
    if (ahead_ != nullptr && after < end_) {
      ahead_->ask(after,
                  static_cast<std::size_t>(
                      std::min<std::int64_t>(static_cast<std::int64_t>(blockRecords_), end_ - after)),
                  blockBytes);
    }
  }
  // The span points into block_, so its bytes hold only until a later call loads another block.
  std::size_t at = static_cast<std::size_t>(inBlock) * file_.recordSize();
  *record = std::span<const std::uint8_t>(block_).subspan(at, file_.recordSize());
  *index = nextIndex_;
  ++nextIndex_;
  return true;
}
