/*
 * Opens a store file only after asking what stands at its name, and sorts each outcome into a
 * state the viewer can act on or put into words.
 */
#include "view/store_opening.h"

namespace {

bool isMissing(const Status& status) {
  return status.code == DosError::kFileNotFound || status.code == DosError::kPathNotFound;
}

}  // namespace

StoreOpening openStore(FileSystem& files, std::string_view path, std::size_t recordSize,
                       RecordFile* file) {
  StoreOpening opening;
  // Every return but the last leaves the caller's file closed, whatever it held before.
  file->close();
  FileFacts facts;
  Status status = files.facts(path, &facts);
  if (!status.ok()) {
    opening.state = isMissing(status) ? StoreState::kMissing : StoreState::kUnreadable;
    opening.status = status;
    return opening;
  }
  if (!facts.regular) {
    opening.state = files.isDirectory(path) ? StoreState::kDirectory : StoreState::kNotAFile;
    return opening;
  }
  status = file->open(files, path, OpenMode::kRead, recordSize);
  // Asked again of the open file, since the name may have come to stand for another one in
  // between; the sizes below are the open file's.
  if (status.ok()) status = file->facts(&facts);
  if (!status.ok()) {
    file->close();
    opening.state = isMissing(status) ? StoreState::kMissing : StoreState::kUnreadable;
    opening.status = status;
    return opening;
  }
  opening.state = StoreState::kOpen;
  opening.sizeBytes = facts.sizeBytes;
  // With records of 300 bytes, a size of 1000 gives 3 records and 100 bytes left over.
  opening.records = static_cast<std::int64_t>(facts.sizeBytes / file->recordSize());
  opening.leftoverBytes = static_cast<std::size_t>(facts.sizeBytes % file->recordSize());
  return opening;
}

std::string whyUnreadable(const StoreOpening& opening) {
  switch (opening.state) {
    case StoreState::kDirectory:
      return "a directory, not a file";
    case StoreState::kNotAFile:
      return "not a regular file";
    case StoreState::kOpen:
    case StoreState::kMissing:
    case StoreState::kUnreadable:
      break;
  }
  return "DOS error " + std::to_string(opening.status.code);
}
