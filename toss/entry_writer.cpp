#include "toss/entry_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "records/ext_desc_record.h"
#include "filebase/file_index_lookup.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "filebase/store_file.h"
#include "filebase/store_handle.h"
#include "records/record_file.h"
#include "support/text_helpers.h"

namespace {

constexpr std::string_view kIndent = "                 ";  // 17 blanks, under the "File:" line
constexpr std::uint8_t kShownDescriptionWidth = 45;

// Lines 1 to descCount - 1 hold the description; there is no slot above 50.
int descriptionLines(const TossState& state) {
  return std::clamp(static_cast<int>(state.descCount) - 1, 0, static_cast<int>(kDescSlots));
}

// Appends the entry's extended records: lines 2 to n, five to a record, in order; an
// empty line is stored as an empty line. The records run through consecutive indices
// from `first`, each pointing at the next, the last at -1.
Status writeExtDescChain(RecordFile& extDescs, const TossState& state, std::int64_t first,
                         int records) {
  int lines = descriptionLines(state);
  int nextLine = 2;
  for (int r = 1; r <= records; ++r) {
    std::int64_t index = first + (r - 1);
    ExtDescRecord ext;
    ext.name = state.fileRec.name;
    ext.next = r == records ? -1 : static_cast<std::int32_t>(index + 1);
    for (std::size_t k = 0; k < ExtDescRecord::kLines && nextLine <= lines; ++k) {
      ext.lines[k] = state.descLines[static_cast<std::size_t>(nextLine)];
      ++nextLine;
    }
    std::array<std::uint8_t, ExtDescRecord::kSize> bytes = {};
    encodeExtDescRecord(ext, bytes);
    Status status = extDescs.write(index, index, bytes);
    if (!status.ok()) return status;
  }
  return Status::success();
}

void showEntry(const TossState& state) {
  ConsoleDevice& console = state.context.host.console;
  Text shown(kIndent);
  shown.append("`07-`03 ");
  shown.append(padText(stripColourCodes(state.fileRec.description), kShownDescriptionWidth, 'R', 1));
  shown.append("`07");
  writeColoured(console, shown);
  bool noExtended = state.context.options.ignoreExtDesc != 0 || state.fileRec.extDescIndex == -1;
  writeColouredLine(console, noExtended ? "   `0C<n/v>`07" : "   `0C<ext>`07");
}

Status appendIndexRecord(TossState& state) {
  FileIndexRecord indexRecord;
  indexRecord.name = state.fileRec.name;
  indexRecord.areaIndex = static_cast<std::int16_t>(static_cast<std::int64_t>(state.areaNo) - 1);
  return appendToFileIndex(state.context, state.fileIndex, indexRecord);
}

// A run stopped between an entry's .FB record and its FILES.IDX record left that record
// last in the .FB, with no index record: the entry, met again (FILES.IDX does not know
// it), takes that record over instead of standing in the file base twice. Only the last
// record as the file was opened can be one, so it is looked at once.
bool takesBackUnindexedRecord(TossState& state, std::int64_t fileRecords) {
  StoreHandle& store = state.fileRecords;
  if (store.lastRecordChecked || fileRecords == 0) return false;
  store.lastRecordChecked = true;
  std::array<std::uint8_t, FileRecord::kSize> last = {};
  if (!store.file.read(fileRecords - 1, last).ok()) return false;
  return decodeFileRecord(last).name == state.fileRec.name &&
         !state.targetRecord.refreshedRecord();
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
                        kIndent + Text("`0Cread only media volume label mismatch, skipping`07"));
      return Status::success();
    }
  }

  std::int64_t fileRecords = 0;
  Status status = readyStore(context, state.fileRecords, fileRecordsPath(state.area),
                             fileRecordsMissingNote(state.area), FileRecord::kSize, &fileRecords);
  if (!status.ok()) return status;
  // The .FBE is made ready (created when missing) with the area's first entry, and
  // measured again only before an entry's chain goes into it: an entry without extended
  // lines neither writes it nor needs its count.
  int lines = descriptionLines(state);
  bool chained = options.ignoreExtDesc == 0 && lines >= 2;
  std::int64_t extDescCount = 0;
  if (chained || !state.extDescs.file.isOpen() || state.extDescs.path != extDescsPath(state.area)) {
    status = readyStore(context, state.extDescs, extDescsPath(state.area),
                        extDescsMissingNote(state.area), ExtDescRecord::kSize, &extDescCount);
    if (!status.ok()) return status;
  }
  // FILES.IDX was looked at by the duplicate check; an entry written without one reads it.
  if (!state.fileIndex.loaded) {
    status = refreshFileIndex(context, state.fileIndex);
    if (!status.ok()) return status;
  }

  // Only an index inside the file rewrites a record (a refresh); any other place appends,
  // so that no gap of undefined bytes is ever left before the new record.
  std::optional<std::int32_t> refreshed = state.targetRecord.refreshedRecord();
  bool refresh = refreshed && *refreshed >= 0 && *refreshed < fileRecords;
  std::int64_t at = refresh ? *refreshed : fileRecords;
  if (!refresh && takesBackUnindexedRecord(state, fileRecords)) at = fileRecords - 1;
  // A refresh scan may have read another record's tail into fileRec; a new record
  // starts with zeros there. A refreshed record keeps the tail the scan read from it.
  if (!refresh) state.fileRec.reservedTail = {};

  int extRecords = 0;
  if (chained) {
    state.fileRec.extDescIndex = static_cast<std::int32_t>(extDescCount);
    extRecords = (lines - 1 + 4) / 5;
  }
  if (options.ignoreExtDesc == 0) {
    status = writeExtDescChain(state.extDescs.file, state, extDescCount, extRecords);
    if (!status.ok()) return status;
  }

  std::array<std::uint8_t, FileRecord::kSize> bytes = {};
  encodeFileRecord(state.fileRec, bytes);
  status = state.fileRecords.file.write(at, fileRecords, bytes);
  if (!status.ok()) return status;

  showEntry(state);
  status = appendIndexRecord(state);
  if (!status.ok()) {
    // A new record without its index record would be written a second time by the next
    // run: the record and its new chain are taken back, as a torn record is. A refreshed
    // record's name is in the index already.
    if (!refresh) {
      (void)state.fileRecords.file.truncateTo(at);
      if (extRecords > 0) (void)state.extDescs.file.truncateTo(extDescCount);
    }
    return status;
  }

  Text note("Wrote entry: ");
  note.append(state.entryName);
  note.append(", ");
  note.append(intToText(state.fileRec.size));
  note.append(" bytes, ");
  note.append(intToText(state.fileRec.points));
  note.append(" pts.,");
  logEvent(context, LogStatus::kWritten, note);
  ++state.entriesWritten;
  return Status::success();
}

bool volumeLabelMatches(FileSystem& files, std::string_view pattern, std::string_view label) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (isPathSeparator(pattern[i]) || pattern[i] == ':') cut = i + 1;
  }
  std::string_view directory = pattern.substr(0, cut);
  std::optional<std::string> found = files.volumeLabel(directory.empty() ? "." : directory);
  // DOS finds no label entry for a disc without a label; an empty text is no label either.
  if (!found || found->empty()) return false;
  std::string name = *found;
  if (name.size() > 8) name.erase(8, 1);
  return name == label;
}
