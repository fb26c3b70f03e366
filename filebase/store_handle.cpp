#include "filebase/store_handle.h"

#include "filebase/store_file.h"
#include "support/run_end.h"

std::int64_t readyStore(const Context& context, StoreHandle& handle, std::string_view path,
                        std::string_view note, std::size_t recordSize) {
  const Host& host = context.host;
  FileFacts now;
  if (handle.file.isOpen() && handle.path == path && handle.file.facts(&now).ok() &&
      now.links > 0) {
    return static_cast<std::int64_t>(now.sizeBytes / recordSize);
  }
  if (!host.files.facts(path, &now).ok()) {
    ensureStoreFile(context, path, note);
    Status status = host.files.facts(path, &now);
    if (!status.ok()) failRunTime(host, status);
  }
  bool same = handle.file.isOpen() && handle.path == path &&
              handle.openedFacts.inode == now.inode && handle.openedFacts.device == now.device;
  if (!same) {
    handle.file.close();
    Status status = handle.file.open(host.files, path, OpenMode::kReadWrite, recordSize);
    if (!status.ok()) failRunTime(host, status);
    status = handle.file.facts(&handle.openedFacts);
    if (!status.ok()) failRunTime(host, status);
    handle.path = path;
    now = handle.openedFacts;
  }
  return static_cast<std::int64_t>(now.sizeBytes / recordSize);
}
