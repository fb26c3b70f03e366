#include "console/last_run_note.h"

#include "support/clock_text.h"
#include "support/file_presence.h"
#include "records/record_file.h"

PString<160> lastRunNoteText(const Context& context) {
  return "MELDITOR.EXE last executed on " + dateText(context.host.clock, 0) + " @ " +
         timeText(context.host.clock) + "  ";
}

Status writeLastRunNote(const Context& context, std::int32_t recipient) {
  if (context.options.writeShortMsg == 0) return Status::success();
  Text path = context.config.dataDir + "SHORTMSG.DAT";
  FileSystem& files = context.host.files;
  if (!fileExists(files, path)) return Status::success();

  ShortMessageRecord record;
  record.recipient = recipient;
  record.noteText = lastRunNoteText(context);
  auto bytes = encodeShortMessageRecord(record);

  RecordFile file;
  Status status = file.open(files, path, OpenMode::kReadWrite, ShortMessageRecord::kSize);
  std::int64_t records = 0;
  if (status.ok()) status = file.count(&records);
  if (!status.ok()) return status;
  // After the last whole record. A record that cannot be written whole is taken off
  // again; the note is not worth ending the run for.
  (void)file.write(records, bytes);
  return Status::success();
}
