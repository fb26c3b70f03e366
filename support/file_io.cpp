/*
 * Repeats a host File's partial reads and writes, moving offset and span on together, until the
 * span is done or an error comes back.
 */
#include "support/file_io.h"

#include <algorithm>

Status readFully(File& file, std::uint64_t offset, std::span<std::uint8_t> buffer,
                 std::size_t* got) {
  *got = 0;
  while (*got < buffer.size()) {
    std::size_t chunk = 0;
    Status status = file.readAt(offset + *got, buffer.subspan(*got), &chunk);
    // The bytes read before the failure stay counted in *got.
    if (!status.ok()) return status;
    if (chunk == 0) break;  // the end of the file
    *got += std::min(chunk, buffer.size() - *got);
  }
  return Status::success();
}

Status writeFully(File& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t put = 0;
    Status status = file.writeAt(offset + done, bytes.subspan(done), &put);
    if (!status.ok()) return status;
    // Without this, a host taking nothing would loop forever.
    if (put == 0) return Status::failure(DosError::kDiskWrite, "write", file.path());
    done += std::min(put, bytes.size() - done);
  }
  return Status::success();
}
