/*
 * Decides what becomes of an incoming file whose name may already be in the file index, and
 * carries out the move or purge when another area has it. checkDuplicate looks the name up, leaves
 * its verdict in state.targetRecord and returns true when the entry is to be skipped. For a
 * refresh, findOwnRecord searches the area's own .FB file for the record number, since the index
 * lookup gives only the area.
 */
#include "filebase/duplicates.h"

#include <array>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "filebase/duplicate_log.h"
#include "filebase/file_index_lookup.h"
#include "filebase/store_file.h"
#include "support/file_helpers.h"
#include "support/file_move.h"
#include "support/record_file.h"
#include "support/run_end.h"
#include "support/text_helpers.h"
#include "toss/entry_checks.h"

namespace {

Text paddedEntryName(const TossState& state) { return padText(state.entryName, 14, 'R', 0); }

void log(const Context& context, LogStatus status, std::string_view text) {
  writeActivityLog(context, logLine(context, status, text));
}

void handleOtherArea(TossState& state, std::int32_t found, std::int32_t current) {
  const Context& context = state.context;
  const RunOptions& options = context.options;
  Text source = state.area.fileDir + state.entryName;
  writePlainLine(context.host.console,
                 paddedEntryName(state) + "already exists in file area# " + intToText(found));
  log(context, LogStatus::kDuplicate, "Duplicate file: " + source);
  // Returning here also passes over logDuplicate, so a disc's duplicate reaches only the console
  // and the activity log.
  if (state.area.isCdRom()) return;  // a disc's file stays where it is
  if (options.moveDupes != 0) {
    log(context, LogStatus::kFileAction, "Moving duplicate file to: " + options.dupeDir);
    // The source is deleted only once moveFile reports success; logDuplicate below runs either
    // way.
    if (moveFile(context.host, source, options.dupeDir + state.entryName)) {
      (void)deleteFile(context.host.files, source);
    }
    logDuplicate(state, static_cast<std::uint16_t>(found), static_cast<std::uint16_t>(current));
  } else {
    log(context, LogStatus::kFileAction, "Purged duplicate file: " + source);
    (void)deleteFile(context.host.files, source);
  }
}

// The index of the area's first .FB record named key or entryName, or -999. The records
// pass through fileRec as the scan reads them.
std::int32_t findOwnRecord(TossState& state, std::string_view key) {
  const Context& context = state.context;
  RecordFile records;
  Status status = records.open(context.host.files, fileRecordsPath(state.area), OpenMode::kRead,
                               FileRecord::kSize);
  // A failed open must not pass for a missing record, which would yield kAppendRecord.
  if (!status.ok()) failRunTime(context.host, status);
  RecordScanner scanner(records, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = 0;
  while (scanner.next(&bytes, &at)) {
    state.fileRec = decodeFileRecord(bytes);
    // The record may hold the padded key or the name as the entry gives it, so either form counts
    // as a match.
    if (state.fileRec.name == key || state.fileRec.name == state.entryName) {
      return static_cast<std::int32_t>(at);
    }
  }
  return TargetRecord::kAppendRecord;
}

}  // namespace

bool checkDuplicate(TossState& state, std::int32_t currentArea) {
  const Context& context = state.context;
  PString<12> key = state.entryName;
  // The index is searched by padded names, so a name shorter than 12 characters is padded first;
  // one of 12 already fills the key.
  if (key.size() < 12) padFileName(key);
  std::int32_t found = lookUpFileIndex(context, state.fileIndexTail, key);

  // With currentArea 5, a hit of 7 is handled here, a hit of 5 falls to the refresh branches
  // below, and -1 reaches the append at the end.
  if (found >= 0 && found != currentArea) {
    handleOtherArea(state, found, currentArea);
    state.targetRecord = TargetRecord::kSkipOtherArea;
    return true;
  }
  if (found >= 0 && context.options.refreshExisting == 0) {
    writePlainLine(context.host.console,
                   paddedEntryName(state) + " already in current area; refresh not active");
    log(context, LogStatus::kDuplicate,
        "File exists in current area (#" + intToText(found) + "): " + state.entryName);
    log(context, LogStatus::kFileAction,
        "Refresh-file-record is inactive; " + state.entryName + " not updated.");
    state.targetRecord = TargetRecord::kSkipSameArea;
    return true;
  }
  if (found >= 0) {
    ensureFileRecords(context, state.area);
    writePlainLine(context.host.console,
                   paddedEntryName(state) + " already in current area; record will be refreshed");
    // An index hit without a matching .FB record gives kAppendRecord, the same result as for a new
    // file.
    state.targetRecord = findOwnRecord(state, key);
    return false;
  }
  state.targetRecord = TargetRecord::kAppendRecord;
  return false;
}
