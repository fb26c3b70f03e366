#include "toss/duplicates.h"

#include <array>
#include <optional>

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "toss/duplicate_log.h"
#include "filebase/file_index_lookup.h"
#include "filebase/own_record_lookup.h"
#include "filebase/store_file.h"
#include "host/dos_names.h"
#include "support/file_deletion.h"
#include "filebase/file_move.h"
#include "records/record_file.h"
#include "support/text_helpers.h"
#include "toss/entry_checks.h"
#include "toss/entry_writer.h"

namespace {

Text paddedEntryName(const TossState& state) { return padText(state.entryName, 14, 'R', 0); }

// A move that leaves the entry nothing to stay listed for: the file moved, there was no
// file to move, or the duplicate directory is where it lies already.
bool landsAsMoved(MoveEnd end) {
  return end == MoveEnd::kMoved || end == MoveEnd::kNoSource || end == MoveEnd::kSameFile;
}

// The run's own error line of a move, after its bell.
void writeMoveError(const Context& context, const Text& what) {
  context.host.console.bell();
  writeColouredLine(context.host.console, "`04Error while moving file... " + what + "`07");
}

// The source of a copy goes; when it cannot, the copy goes again, so that the file stays
// in one place, the area.
bool removeMovedSource(const Context& context, const Text& source, const Text& destination) {
  std::uint16_t error = deleteFile(context.host.files, source);
  if (error == 0) return true;
  writeMoveError(context, Text(dosErrorName(error)) + " removing " + source);
  (void)deleteFile(context.host.files, destination);
  return false;
}

// The ends of a move that the move itself does not show.
void reportQuietEnd(const Context& context, MoveEnd end, const Text& source) {
  if (end == MoveEnd::kReadOnlySource) {
    writeMoveError(context, source + " is read-only");
  } else if (end == MoveEnd::kNoMemory) {
    writeMoveError(context, "not enough memory");
  }
}

Status handleOtherArea(TossState& state, std::int32_t found, std::int32_t current) {
  const Context& context = state.context;
  const RunOptions& options = context.options;
  Text source = state.area.fileDir + state.entryName;
  writePlainLine(context.host.console,
                 paddedEntryName(state) + "already exists in file area# " + intToText(found));
  logEvent(context, LogStatus::kDuplicate, "Duplicate file: " + source);
  if (state.area.isCdRom()) return Status::success();  // a disc's file stays where it is
  // A name that cannot be on disk is handled as a missing file: nothing is touched.
  const bool onDisk = nameCanBeOnDisk(state.entryName);
  if (options.moveDupes != 0) {
    logEvent(context, LogStatus::kFileAction, "Moving duplicate file to: " + options.dupeDir);
    if (onDisk) {
      // The records before it, and what is said of them, go down before the file moves,
      // so that the logs tell of the move as soon as it is made.
      Status written = writeHeldRecords(state);
      if (!written.ok()) return written;
      Text destination = options.dupeDir + state.entryName;
      bool moved = false;
      MoveEnd end = MoveEnd::kNoSource;
      MoveBudget budget;
      budget.sourceOpens = listedNameFacts(state, state.entryName.view()).opensForReadWrite;
      Status status = moveFile(context.host, source, destination, &moved, budget, &end);
      if (!status.ok()) return status;
      if (moved && !removeMovedSource(context, source, destination)) end = MoveEnd::kWriteFailed;
      // The checks that follow know the file has left the area without asking the host.
      if (end == MoveEnd::kMoved || end == MoveEnd::kNoSource) noteListedFileGone(state);
      reportQuietEnd(context, end, source);
      if (!landsAsMoved(end)) {
        // The file stays in the area, and its entry with it: the list is kept.
        state.targetRecord = EntryRoute::skipNotMoved();
        return Status::success();
      }
    }
    logDuplicate(state, static_cast<std::uint16_t>(found), static_cast<std::uint16_t>(current));
  } else {
    logEvent(context, LogStatus::kFileAction, "Purged duplicate file: " + source);
    // Only a file is purged: a FIFO, socket or device at its name (or a link to one) is
    // not the duplicate, and stays. A file that stays (read-only, or the host refused)
    // keeps its entry, and with it the list.
    if (onDisk && listedNameFacts(state, state.entryName.view()).isFile()) {
      Status written = writeHeldRecords(state);
      if (!written.ok()) return written;
      if (deleteFile(context.host.files, source) != 0) {
        state.targetRecord = EntryRoute::skipNotMoved();
      } else {
        noteListedFileGone(state);
      }
    }
  }
  return Status::success();
}

}  // namespace

Status checkDuplicate(TossState& state, std::int32_t currentArea) {
  const Context& context = state.context;
  PString<12> key = state.entryName;
  if (key.size() < 12) padFileName(key);
  std::int32_t found = -1;
  Status status = lookUpFileIndexInBlock(context, state.fileIndex, key, &found);
  if (!status.ok()) return status;

  if (found >= 0 && found != currentArea) {
    state.targetRecord = EntryRoute::skipDuplicate();
    return handleOtherArea(state, found, currentArea);
  }
  if (found >= 0 && context.options.refreshExisting == 0) {
    writePlainLine(context.host.console,
                   paddedEntryName(state) + " already in current area; refresh not active");
    logEvent(context, LogStatus::kDuplicate,
        "File exists in current area (#" + intToText(found) + "): " + state.entryName);
    logEvent(context, LogStatus::kFileAction,
        "Refresh-file-record is inactive; " + state.entryName + " not updated.");
    state.targetRecord = EntryRoute::skipSameArea();
    return Status::success();
  }
  if (found >= 0) {
    // The record to refresh may be one of those still held: they go down first, and the
    // record is looked for on disk.
    status = writeHeldRecords(state);
    if (!status.ok()) return status;
    status = ensureFileRecords(context, state.area);
    if (!status.ok()) return status;
    writePlainLine(context.host.console,
                   paddedEntryName(state) + " already in current area; record will be refreshed");
    // The record found is read into fileRec; of it only the tail bytes reach the record
    // written back. A name FILES.IDX holds but the .FB lacks gets a new record.
    std::optional<std::int32_t> own;
    status = findOwnRecord(context, state.ownRecordNames, state.area, key, state.entryName,
                           &state.fileRec, &own);
    if (!status.ok()) return status;
    state.targetRecord = own ? EntryRoute::refresh(*own) : EntryRoute::append();
    if (own) noteRefreshedRecord(state.ownRecordNames, key, *own);
    return Status::success();
  }
  state.targetRecord = EntryRoute::append();
  return Status::success();
}
