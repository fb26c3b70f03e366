// The helpers that ask the host: deleting a file, the presence test the whole program
// uses (the file opens for reading and writing), and the clock as text.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/clock.h"
#include "host/file_system.h"
#include "support/pstring.h"

// 0 when deleted, otherwise the DOS error number. Nothing is printed.
std::uint16_t deleteFile(FileSystem& files, std::string_view path);
// True when the file opens for reading and writing; a read-only file counts as missing.
bool fileExists(FileSystem& files, std::string_view path);
// HH:MM:SS.
PString<8> timeText(Clock& clock);
// MM/DD/YYYY, or with withWeekday not 0 "Friday, 06/07/1996".
Text dateText(Clock& clock, std::uint8_t withWeekday);
