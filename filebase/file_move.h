// Moving a file's contents to a new path by copying (never renaming), so source and
// destination may lie on different drives. The copy reads a batch of the source into a
// fixed memory budget, writes the batch out, and goes on until the source ends. The
// source is left in place: the caller deletes it when the copy succeeded. Where the file
// system can make the copy without the bytes passing through the program (the kernel's
// copy from file to file, a dry run's reference to a source it has not changed), it makes
// it so, within the disk's room.
#pragma once

#include <cstddef>
#include <optional>
#include <cstdint>
#include <string_view>

#include "host/host.h"

// How much memory one move may take: bufferCount buffers of bufferBytes each, at most
// as many as the source needs. The default batch is 256 x 32 KB = 8 MB.
struct MoveBudget {
  std::size_t bufferBytes = 32768;
  std::size_t bufferCount = 256;
  // What the caller's own look at the source told: whether it opens for reading and
  // writing (a file the move may take away). Unknown: the move looks itself.
  std::optional<bool> sourceOpens = std::nullopt;
};

// How a move that the run goes on after ended.
enum class MoveEnd : std::uint8_t {
  kMoved,           // every byte of the source reached the destination
  kNoSource,        // an empty path, or no file there to move
  kReadOnlySource,  // the source is there but read-only: it stays
  kSameFile,        // the destination names the source itself, which is not touched
  kNoMemory,        // too little memory for the copy
  kDiskFull,        // the destination's disk took no more: the "Disk may be full" line
  kWriteFailed,     // a write of the copy failed otherwise: a line naming the error
};

// *moved: true when every byte of the source reached the destination; *end (when given)
// says how the move ended. Only the two write ends show a line. A destination that cannot
// be created, or a source that cannot be opened, sized or read, is a failure, for the run
// to end on.
Status moveFile(const Host& host, std::string_view source, std::string_view destination,
                bool* moved, MoveBudget budget = {}, MoveEnd* end = nullptr);
