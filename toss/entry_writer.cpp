#include "toss/entry_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "records/ext_desc_record.h"
#include "filebase/file_index_lookup.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "filebase/store_file.h"
#include "filebase/store_handle.h"
#include "filebase/record_block.h"
#include "records/record_file.h"
#include "support/text_helpers.h"
#include "toss/volume_label_check.h"

namespace {

constexpr std::uint8_t kShownDescriptionWidth = 45;

// Lines 1 to descCount - 1 hold the description; there is no slot above 50.
int descriptionLines(const TossState& state) {
  return std::clamp(static_cast<int>(state.descCount) - 1, 0, static_cast<int>(kDescSlots));
}

// Adds the entry's extended records to the block: lines 2 to n, five to a record, in
// order; an empty line is stored as an empty line. The records run through consecutive
// indices of the block, each pointing at the next, the last at -1; the first one's index
// comes back.
std::int32_t holdExtDescChain(RecordBlock& block, const TossState& state, int records) {
  int lines = descriptionLines(state);
  int nextLine = 2;
  auto first = static_cast<std::int32_t>(block.chainRecords.size());
  for (int r = 1; r <= records; ++r) {
    ExtDescRecord ext;
    ext.name = state.fileRec.name;
    ext.next = r == records ? -1 : first + r;
    for (std::size_t k = 0; k < ExtDescRecord::kLines && nextLine <= lines; ++k) {
      ext.lines[k] = state.descLines[static_cast<std::size_t>(nextLine)];
      ++nextLine;
    }
    block.chainRecords.push_back(ext);
  }
  return first;
}

void showEntry(const TossState& state, bool chained) {
  ConsoleDevice& console = state.context.host.console;
  Text shown(kEntryIndent);
  shown.append("`07-`03 ");
  shown.append(padText(stripColourCodes(state.fileRec.description), kShownDescriptionWidth, 'R', 1));
  shown.append("`07");
  writeColoured(console, shown);
  bool noExtended = state.context.options.ignoreExtDesc != 0 ||
                    (!chained && state.fileRec.extDescIndex == -1);
  writeColouredLine(console, noExtended ? "   `0C<n/v>`07" : "   `0C<ext>`07");
}

void holdIndexRecord(TossState& state) {
  FileIndexRecord indexRecord;
  indexRecord.name = state.fileRec.name;
  indexRecord.areaIndex = static_cast<std::int16_t>(static_cast<std::int64_t>(state.areaNo) - 1);
  holdFileIndexRecord(state.fileIndex, indexRecord);
}

// A run stopped between a block's .FB records and their FILES.IDX records left them last
// in the .FB with no index records: an entry met again (FILES.IDX does not know it) takes
// its record over instead of standing in the file base twice. Only the last block's worth
// of records as the file was opened can be such, so they are read once, at the area's
// first new record; each is taken over once.
std::optional<std::int64_t> takenOverRecord(TossState& state) {
  StoreHandle& store = state.fileRecords;
  if (!store.tailRead) {
    store.tailRead = true;
    constexpr std::size_t kTail = kRecordBlockBytes / FileRecord::kSize + 1;
    std::int64_t first = std::max<std::int64_t>(0, store.openedCount - static_cast<std::int64_t>(kTail));
    std::vector<std::uint8_t> bytes(kTail * FileRecord::kSize);
    std::size_t got = 0;
    if (store.openedCount > 0 &&
        store.file.readMany(first, static_cast<std::size_t>(store.openedCount - first), bytes, &got).ok()) {
      std::span<const std::uint8_t> in(bytes);
      for (std::size_t i = 0; i < got; ++i) {
        FileRecord record = decodeFileRecord(in.subspan(i * FileRecord::kSize, FileRecord::kSize));
        store.tailRecords.try_emplace(record.name.str(), first + static_cast<std::int64_t>(i));
      }
    }
  }
  if (store.tailRecords.empty()) return std::nullopt;
  auto found = store.tailRecords.find(state.fileRec.name.str());
  if (found == store.tailRecords.end()) return std::nullopt;
  std::int64_t at = found->second;
  store.tailRecords.erase(found);
  return at;
}

// The store file at path made ready once for the area: created when missing, opened,
// measured. Later entries of the area find it open; the block measures it before writing.
Status readyStoreOnce(const Context& context, StoreHandle& store, const Text& path,
                      const Text& note, std::size_t recordSize) {
  if (isOpenAt(store, path.view())) return Status::success();
  std::int64_t count = 0;
  return readyStore(context, store, path.view(), note.view(), recordSize, &count);
}

}  // namespace

Status writeEntry(TossState& state) {
  const Context& context = state.context;
  const RunOptions& options = context.options;
  FileSystem& files = context.host.files;

  if (state.area.isCdRom() && options.useCdRomAreas != 0) {
    bool matches = volumeLabelMatches(files, state.area.fileDir + "*.*", state.area.cdLabel);
    if (!matches && options.checkCdLabels != 0) {
      writeColouredLine(context.host.console,
                        kEntryIndent + Text("`0Cread only media volume label mismatch, skipping`07"));
      return Status::success();
    }
  }

  // The .FB and the .FBE are made ready (created when missing) with the area's first
  // entry; the block measures them before its records go in.
  Status status = Status::success();
  if (state.storesReadyFor != state.areaNo) {
    status = readyStoreOnce(context, state.fileRecords, fileRecordsPath(state.area),
                            fileRecordsMissingNote(state.area), FileRecord::kSize);
    if (!status.ok()) return status;
    status = readyStoreOnce(context, state.extDescs, extDescsPath(state.area),
                            extDescsMissingNote(state.area), ExtDescRecord::kSize);
    if (!status.ok()) return status;
    state.storesReadyFor = state.areaNo;
  }
  // FILES.IDX was looked at by the duplicate check; an entry written without one reads it.
  if (!state.fileIndex.loaded) {
    status = refreshFileIndex(context, state.fileIndex);
    if (!status.ok()) return status;
  }

  // Only an index inside the file rewrites a record (a refresh); any other place appends,
  // so that no gap of undefined bytes is ever left before the new record. A refresh comes
  // with nothing held (its record was looked for on disk), so the count is the file's.
  std::optional<std::int32_t> refreshed = state.targetRecord.refreshedRecord();
  bool refresh = false;
  if (refreshed && *refreshed >= 0) {
    std::int64_t fileRecords = 0;
    status = readyStore(context, state.fileRecords, fileRecordsPath(state.area),
                        fileRecordsMissingNote(state.area), FileRecord::kSize, &fileRecords);
    if (!status.ok()) return status;
    refresh = *refreshed < fileRecords;
  }
  HeldRecord held;
  if (refresh) {
    held.at = *refreshed;
  } else if (std::optional<std::int64_t> taken = takenOverRecord(state)) {
    held.at = *taken;
  }
  // A refresh scan may have read another record's tail into fileRec; a new record
  // starts with zeros there. A refreshed record keeps the tail the scan read from it.
  if (!refresh) state.fileRec.reservedTail = {};

  int lines = descriptionLines(state);
  bool chained = options.ignoreExtDesc == 0 && lines >= 2;
  if (chained) held.firstChainRecord = holdExtDescChain(state.block, state, (lines - 1 + 4) / 5);
  held.record = state.fileRec;
  state.block.records.push_back(held);
  holdIndexRecord(state);

  // What tells of the record is let out once its block is down, or dropped with it.
  HeldOutput* output = context.heldOutput;
  bool grouped = output != nullptr && output->holding();
  if (grouped) output->beginGroup((state.area.fileDir + state.entryName).view());
  showEntry(state, chained);
  if (options.loggingOn != 0) {
    Text note("Wrote entry: ");
    note.append(state.entryName);
    note.append(", ");
    note.append(intToText(state.fileRec.size));
    note.append(" bytes, ");
    note.append(intToText(state.fileRec.points));
    note.append(" pts.,");
    logEvent(context, LogStatus::kWritten, note);
  }
  if (grouped) output->endGroup();
  if (state.block.full(state.fileIndex)) return writeHeldRecords(state);
  return Status::success();
}

Status writeHeldRecords(TossState& state) {
  const Context& context = state.context;
  HeldOutput* output = context.heldOutput;
  auto records = static_cast<std::int32_t>(state.block.records.size());
  endFileIndexBlock(state.fileIndex);  // the next block looks at FILES.IDX afresh
  Status status = Status::success();
  if (records > 0) {
    status = writeRecordBlock(context, state.area, state.fileRecords, state.extDescs,
                              state.fileIndex, state.block);
  }
  if (status.ok()) {
    state.entriesWritten += records;
    if (output != nullptr) output->release();
    return status;
  }
  // The block's records are not on disk: their lines give way to one that says so.
  HeldOutput::DroppedGroup notWritten = [&](std::string_view path) {
    writeColouredLine(context.host.console,
                      Text(kEntryIndent) + "`0Cnot written; the list is kept`07");
    logEvent(context, LogStatus::kFailure, "Entry not written: " + Text(path) + "; list kept");
  };
  if (output != nullptr) output->release(&notWritten);
  return status;
}
