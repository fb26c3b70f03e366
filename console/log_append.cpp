#include "console/log_append.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "support/file_io.h"

namespace {

bool writeAll(File& file, std::uint64_t offset, std::string_view bytes) {
  return writeFully(file, offset,
                    std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
      .ok();
}

}  // namespace

LogAppend appendToLog(FileSystem& files, std::string_view path, std::string_view header,
                      std::string_view bytes, KeptFiles* kept) {
  if (File* open = kept != nullptr ? kept->find(path) : nullptr) {
    FileFacts facts;
    if (open->facts(&facts).ok() && facts.links > 0) {
      if (writeAll(*open, facts.sizeBytes, bytes)) return LogAppend::kAppended;
      kept->drop(path);
      return LogAppend::kSkipped;
    }
    kept->drop(path);  // deleted or replaced: by its path again
  }
  std::unique_ptr<File> file;
  if (files.open(path, OpenMode::kReadWrite, &file).ok()) {
    std::uint64_t end = 0;
    if (!file->size(&end).ok()) return LogAppend::kSkipped;
    if (!writeAll(*file, end, bytes)) return LogAppend::kSkipped;
    if (kept != nullptr) kept->keep(path, std::move(file));
    return LogAppend::kAppended;
  }
  // Exclusive: a file that exists but would not open (read-only, locked) is left alone
  // rather than cut to zero length.
  if (!files.create(path, CreateMode::kExclusive, &file).ok()) return LogAppend::kSkipped;
  std::string all(header);
  all.append(bytes);
  if (writeAll(*file, 0, all)) {
    if (kept != nullptr) kept->keep(path, std::move(file));
    return LogAppend::kCreated;
  }
  // A log this call made and could not fill (a full disk) goes again, so that the next
  // call makes it afresh with its whole header instead of appending to a torn one.
  file.reset();
  (void)files.remove(path);
  return LogAppend::kSkipped;
}
