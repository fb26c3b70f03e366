// The process's standard streams: opened on the null device when the program was
// started with one of them closed, and written whole, so that a write to a reader that
// has gone away fails with EPIPE instead of ending the process by SIGPIPE.
#pragma once

#include <string_view>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open, before any other
// file is opened: otherwise the first file the program opened would take the number, and
// what the console shows would be written into it.
void openMissingStandardStreams();

// Writes every byte to the descriptor, waiting while it cannot take more. Returns 0, or
// the errno of the write that failed (EPIPE when the reader has gone away; the SIGPIPE
// that the write raises is taken back, so it ends nothing).
int writeWhole(int fd, std::string_view bytes);
