#include "console/last_run_note.h"

#include "support/byte_cursor.h"
#include "support/file_helpers.h"
#include "records/record_file.h"
#include "support/run_end.h"

std::array<std::uint8_t, ShortMessageRecord::kSize> encodeShortMessageRecord(
    const ShortMessageRecord& record) {
  std::array<std::uint8_t, ShortMessageRecord::kSize> bytes = {};
  ByteWriter writer(bytes);
  writer.i32(ShortMessageRecord::kRecipientOffset, record.recipient);
  writer.text(ShortMessageRecord::kNoteTextOffset, ShortMessageRecord::kNoteTextCapacity,
              record.noteText.view());
  return bytes;
}

PString<160> lastRunNoteText(const Context& context) {
  return "MELDITOR.EXE last executed on " + dateText(context.host.clock, 0) + " @ " +
         timeText(context.host.clock) + "  ";
}

void writeLastRunNote(const Context& context, std::int32_t recipient) {
  if (context.options.writeShortMsg == 0) return;
  Text path = context.config.dataDir + "SHORTMSG.DAT";
  FileSystem& files = context.host.files;
  if (!fileExists(files, path)) return;

  ShortMessageRecord record;
  record.recipient = recipient;
  record.noteText = lastRunNoteText(context);
  auto bytes = encodeShortMessageRecord(record);

  RecordFile file;
  Status status = file.open(files, path, OpenMode::kReadWrite, ShortMessageRecord::kSize);
  if (!status.ok()) failRunTime(context.host, status);
  std::int64_t records = 0;
  status = file.count(&records);
  if (!status.ok()) failRunTime(context.host, status);
  // After the last whole record. A record that cannot be written whole is taken off
  // again; the note is not worth ending the run for.
  (void)file.write(records, bytes);
}
