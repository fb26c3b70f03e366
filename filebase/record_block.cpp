#include "filebase/record_block.h"

#include <array>
#include <map>
#include <span>

#include "filebase/store_file.h"

namespace {

// The chains of the block at the .FBE's end, numbered from its first record there.
Status writeChains(const Context& context, const AreaRecord& area, StoreHandle& extDescs,
                   const RecordBlock& block, std::int64_t* first) {
  if (block.chainRecords.empty()) return Status::success();
  Status status = readyStore(context, extDescs, extDescsPath(area), extDescsMissingNote(area),
                             ExtDescRecord::kSize, first);
  if (!status.ok()) return status;
  std::vector<std::uint8_t> bytes(block.chainRecords.size() * ExtDescRecord::kSize);
  std::span<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < block.chainRecords.size(); ++i) {
    ExtDescRecord record = block.chainRecords[i];
    if (record.next >= 0) record.next = static_cast<std::int32_t>(*first + record.next);
    encodeExtDescRecord(record, out.subspan(i * ExtDescRecord::kSize, ExtDescRecord::kSize));
  }
  return extDescs.file.writeRecords(*first, *first, bytes);
}

std::vector<std::uint8_t> encoded(const std::vector<FileRecord>& records) {
  std::vector<std::uint8_t> bytes(records.size() * FileRecord::kSize);
  std::span<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < records.size(); ++i) {
    encodeFileRecord(records[i], out.subspan(i * FileRecord::kSize, FileRecord::kSize));
  }
  return bytes;
}

// The records written over, a run of neighbours to a write, then the appended ones in
// one write at the end.
Status writeFileRecords(StoreHandle& fileRecords, const RecordBlock& block,
                        std::int64_t firstChain, std::int64_t count, bool* wroteInPlace,
                        bool* appended) {
  std::map<std::int64_t, FileRecord> inPlace;
  std::vector<FileRecord> appends;
  for (const HeldRecord& held : block.records) {
    FileRecord record = held.record;
    if (held.firstChainRecord >= 0) {
      record.extDescIndex = static_cast<std::int32_t>(firstChain + held.firstChainRecord);
    }
    // A record to write over that the file no longer holds (cut by another program) is
    // appended instead: no gap is ever left before a record.
    if (held.at >= 0 && held.at < count) {
      inPlace[held.at] = record;
    } else {
      appends.push_back(record);
    }
  }
  auto run = inPlace.begin();
  while (run != inPlace.end()) {
    std::vector<FileRecord> records;
    std::int64_t start = run->first;
    for (std::int64_t next = start; run != inPlace.end() && run->first == next; ++run, ++next) {
      records.push_back(run->second);
    }
    Status status = fileRecords.file.writeRecords(start, count, encoded(records));
    if (!status.ok()) return status;
    *wroteInPlace = true;
  }
  if (appends.empty()) return Status::success();
  Status status = fileRecords.file.writeRecords(count, count, encoded(appends));
  if (status.ok()) *appended = true;
  return status;
}

}  // namespace

bool RecordBlock::full(const FileIndexTable& index) const {
  return records.size() * FileRecord::kSize >= kRecordBlockBytes ||
         chainRecords.size() * ExtDescRecord::kSize >= kRecordBlockBytes ||
         index.heldRecords * FileIndexRecord::kSize >= kRecordBlockBytes;
}

Status writeRecordBlock(const Context& context, const AreaRecord& area, StoreHandle& fileRecords,
                        StoreHandle& extDescs, FileIndexTable& index, RecordBlock& block) {
  std::int64_t firstChain = 0;
  std::int64_t count = 0;
  bool wroteInPlace = false;
  bool appended = false;
  Status status = writeChains(context, area, extDescs, block, &firstChain);
  if (status.ok()) {
    status = readyStore(context, fileRecords, fileRecordsPath(area), fileRecordsMissingNote(area),
                        FileRecord::kSize, &count);
  }
  if (status.ok()) {
    status = writeFileRecords(fileRecords, block, firstChain, count, &wroteInPlace, &appended);
  }
  if (status.ok()) {
    status = writeHeldFileIndexRecords(context, index);
    if (!status.ok() && appended) {
      // New records without their index records would be written a second time by the
      // next run: they are taken back with their new chains, as a torn record is. Chains
      // that a record written over points at stay.
      (void)fileRecords.file.truncateTo(count);
      if (!wroteInPlace && !block.chainRecords.empty()) (void)extDescs.file.truncateTo(firstChain);
    }
  }
  if (!status.ok()) forgetHeldFileIndexRecords(index);
  block.clear();
  return status;
}
