/*
 * Builds the paths and log notes of the three store files and creates one that is missing. The
 * wrappers for .FB and FILES.IDX hand their own path and note to ensureStoreFile; the FILES.IDX
 * one also passes a first record, the header from fileIndexHeader. A file made without such a
 * record starts empty.
 */
#include "filebase/store_file.h"

#include <array>
#include <memory>

#include "console/activity_log.h"
#include "records/file_index_record.h"
#include "support/file_presence.h"
#include "records/record_file.h"

Text fileRecordsPath(const AreaRecord& area) { return area.baseDir + area.baseName + ".FB"; }

Text extDescsPath(const AreaRecord& area) { return area.baseDir + area.baseName + ".FBE"; }

Text fileIndexPath(const HostConfig& config) { return config.dataDir + "FILES.IDX"; }

Status ensureStoreFile(const Context& context, std::string_view path, std::string_view note,
                       std::span<const std::uint8_t> initialRecord) {
  FileSystem& files = context.host.files;
  if (fileExists(files, path)) return Status::success();
  std::unique_ptr<File> created;
  // The name may have been taken since the check above; the exclusive create then fails instead of
  // cutting that file to nothing.
  Status status = files.create(path, CreateMode::kExclusive, &created);
  if (!status.ok()) return status;
  if (!initialRecord.empty()) {
    RecordFile file(std::move(created), initialRecord.size());
    status = file.write(0, initialRecord);
    // Closed before the status is looked at, so that the remove below acts on a file no longer
    // held open here.
    file.close();
    if (!status.ok()) {
      // The file is the program's own and still holds no record: take it away again so
      // that the next run creates it with its first record.
      (void)files.remove(path);
      return status;
    }
  }
  // Closes the empty file when no initial record was given; otherwise the handle has already gone
  // to the RecordFile.
  created.reset();
  logEvent(context, LogStatus::kProblem, note);
  return Status::success();
}

Text fileRecordsMissingNote(const AreaRecord& area) {
  return area.baseName + ".FB file-record missing; new one created.";
}

Text extDescsMissingNote(const AreaRecord& area) {
  return area.baseName + ".FBE file-desc-record missing; new created.";
}

Status ensureFileRecords(const Context& context, const AreaRecord& area) {
  return ensureStoreFile(context, fileRecordsPath(area), fileRecordsMissingNote(area));
}

Status ensureFileIndex(const Context& context) {
  return ensureStoreFile(context, fileIndexPath(context.config),
                         "FILES.IDX data file missing; new one created.", fileIndexHeader());
}

std::array<std::uint8_t, FileIndexRecord::kSize> fileIndexHeader() {
  FileIndexRecord header;
  header.areaIndex = 1;  // sortedCount 1: no ordered records yet
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(header, bytes);
  return bytes;
}
