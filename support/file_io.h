// Whole reads and writes over a host File: the host may take or give fewer bytes than
// asked in one call, and every caller that needs them all goes on until it has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/dos_error.h"
#include "host/file_system.h"

// Reads until the buffer is full or the file ends; *got is the number of bytes read.
Status readFully(File& file, std::uint64_t offset, std::span<std::uint8_t> buffer,
                 std::size_t* got);
// Writes every byte; a host that takes nothing more without an error has no room left,
// which DOS reports as a disk write error (101).
Status writeFully(File& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);
