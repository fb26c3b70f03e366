#include "toss/toss_state.h"

DateTime currentDateTime(TossState& state) {
  return localDateTime(state.context.host.clock);
}

void resetEntry(TossState& state) {
  FileRecord& record = state.fileRec;
  record.name.clear();
  record.description.clear();
  record.extDescIndex = -1;
  record.size = FileRecord::kUnmeasuredSizeBytes;
  // A clock outside the range of Unix seconds leaves the field as it was.
  toUnixTime(currentDateTime(state), record.uploadDate, state.tzCache,
             state.context.host.environment);
  // Copied after the conversion, so the two dates agree even when uploadDate kept its old value.
  record.fileDate = record.uploadDate;
  record.reservedA = 0;
  record.flags = 0;
  record.points = 0;
  record.reservedB = 0;
  record.uploader = state.context.options.uploaderName;
  record.reservedC = 0;
}
