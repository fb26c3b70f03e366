/*
 * Gives a store file's record count just before a write while reopening as little as it can.
 * readyStore asks the open file first, then the path, creating a missing file, and opens it anew
 * only when the handle does not already hold the file the path names.
 */
#include "filebase/store_handle.h"

#include "filebase/store_file.h"

Status readyStore(const Context& context, StoreHandle& handle, std::string_view path,
                  std::string_view note, std::size_t recordSize, std::int64_t* recordCount) {
  const Host& host = context.host;
  FileFacts now;
  if (handle.file.isOpen() && handle.path == path && handle.file.facts(&now).ok() &&
      now.links > 0) {
    *recordCount = static_cast<std::int64_t>(now.sizeBytes / recordSize);
    return Status::success();
  }
  if (!host.files.facts(path, &now).ok()) {
    Status status = ensureStoreFile(context, path, note);
    if (status.ok()) status = host.files.facts(path, &now);
    if (!status.ok()) return status;
  }
  bool same = handle.file.isOpen() && handle.path == path &&
              handle.openedFacts.inode == now.inode && handle.openedFacts.device == now.device;
  if (!same) {
    handle.file.close();
    Status status = handle.file.open(host.files, path, OpenMode::kReadWrite, recordSize);
    if (status.ok()) status = handle.file.facts(&handle.openedFacts);
    if (!status.ok()) return status;
    handle.path = path;
    handle.openedCount = static_cast<std::int64_t>(handle.openedFacts.sizeBytes / recordSize);
    // The tail names belong to the file held before; kept, they would give record numbers of
    // another file.
    handle.tailRead = false;
    handle.tailRecords.clear();
    // The path may have come to name another file since it was looked at, so the count is taken
    // from the file really opened.
    now = handle.openedFacts;
  }
  *recordCount = static_cast<std::int64_t>(now.sizeBytes / recordSize);
  return Status::success();
}

bool isOpenAt(const StoreHandle& handle, std::string_view path) {
  return handle.file.isOpen() && handle.path == path;
}
