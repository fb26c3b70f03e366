// records/: the record library, one codec for each file of the BBS, and the files of
// fixed-size records they are read from and written to.
//
// RecordFile: a file of fixed-size records over a host File, as the BBS's data files are
// kept: record i at byte i * recordSize, a partial trailing record not counted. Writes
// never leave a torn record behind. RecordScanner reads many records per host call for
// linear scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"
#include "host/file_system.h"

class RecordFile {
 public:
  static constexpr std::size_t kScanBlockBytes = 64 * 1024;

  RecordFile() = default;
  // Takes over a file already open (e.g. one just created).
  RecordFile(std::unique_ptr<File> file, std::size_t recordSize);

  // Opens an existing file; any file open before is closed first.
  Status open(FileSystem& files, std::string_view path, OpenMode mode, std::size_t recordSize);
  void close() { file_.reset(); }
  bool isOpen() const { return file_ != nullptr; }
  std::size_t recordSize() const { return recordSize_; }
  const std::string& path() const;

  // The number of whole records: the size divided by the record size, rounded down.
  Status count(std::int64_t* records);
  // The facts of the open file (to see later whether another program changed it).
  Status facts(FileFacts* out);
  // Reads record `index` into `record` (recordSize bytes). Error 100 when the record does
  // not lie whole inside the file.
  Status read(std::int64_t index, std::span<std::uint8_t> record);
  // Reads up to `wanted` records from `first` into `buffer` (at least wanted * recordSize
  // bytes) in as few host calls as the host allows; *got is the number of whole records
  // read, fewer at the end of the file.
  Status readMany(std::int64_t first, std::size_t wanted, std::span<std::uint8_t> buffer,
                  std::size_t* got);
  // Writes record `index`: over an existing record, or at the record count to append
  // (any other index gives error 101 and writes nothing). A write the host takes only in
  // part is carried on; when the record cannot be written whole, an appended record is
  // cut off again (the file ends at its last whole record) and an overwritten one gets
  // its old bytes back, before the error is returned.
  Status write(std::int64_t index, std::span<const std::uint8_t> record);
  // The same, for a file the caller knows to hold `records` records.
  Status write(std::int64_t index, std::int64_t records, std::span<const std::uint8_t> record);
  // Writes whole records from `index` on (bytes a multiple of the record size), in one
  // write as far as the host takes it, for a file the caller knows to hold `records`
  // records: all of them appended (index == records) or all over existing records. When
  // they cannot all be written, appended ones are cut off again and overwritten ones get
  // their old bytes back, before the error is returned.
  Status writeRecords(std::int64_t index, std::int64_t records,
                      std::span<const std::uint8_t> bytes);
  // Writes the record at the record count; *index (when given) tells where it went.
  Status append(std::span<const std::uint8_t> record, std::int64_t* index = nullptr);
  // Cuts the file back to its first `records` records: records the run wrote and has to
  // take back.
  Status truncateTo(std::int64_t records);

 private:
  Status writeAt(std::int64_t index, std::int64_t records, std::span<const std::uint8_t> record);

  std::unique_ptr<File> file_ = {};
  std::size_t recordSize_ = 1;
};

// Hands out the records of a file from `first` to the end, reading them block by block.
// The end is the record count when the scan starts.
class RecordReadAhead;

class RecordScanner {
 public:
  RecordScanner(RecordFile& file, std::int64_t first,
                std::size_t blockBytes = RecordFile::kScanBlockBytes);
  ~RecordScanner();
  RecordScanner(const RecordScanner&) = delete;
  RecordScanner& operator=(const RecordScanner&) = delete;

  // From here on, each next block is read on a second thread while the one before is
  // handed out (where a thread can be had), for a file nobody else reads meanwhile.
  void readAhead();

  // The next record and its index; false at the end or after a failed read (status()).
  bool next(std::span<const std::uint8_t>* record, std::int64_t* index);
  const Status& status() const { return status_; }

 private:
  RecordFile& file_;
  std::int64_t nextIndex_ = 0;
  std::int64_t end_ = -1;  // -1 until the first call asks the record count
  std::size_t blockRecords_ = 1;
  std::vector<std::uint8_t> block_ = {};
  std::int64_t blockFirst_ = 0;
  std::size_t blockCount_ = 0;
  Status status_ = {};
  std::unique_ptr<RecordReadAhead> ahead_;
};
