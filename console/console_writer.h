// console/: what the run shows and logs: the colour console writer, the activity log and
// its appends, the swap texts and the last-run note.
//
// The colour-code writer: texts with embedded codes (an accent grave and two upper-case
// hexadecimal digits spelling an attribute byte) written through the console driver,
// positioned writes, and the "File Access Error!" box that ends the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/console_device.h"
#include "host/host.h"

// The 17 blanks that set a row of an entry's own under its "File:" line.
inline constexpr std::string_view kEntryIndent = "                 ";

// Every call saves the attribute on entry and restores it on exit.
void writeColoured(ConsoleDevice& console, std::string_view text);
// The text plus CR LF, kept to 255 characters in all.
void writeColouredLine(ConsoleDevice& console, std::string_view text);
// Plain console text (cut to 255) and then CR LF, always: codes are not interpreted.
void writePlainLine(ConsoleDevice& console, std::string_view text);
void writeAt(ConsoleDevice& console, std::uint8_t row, std::uint8_t column,
             std::uint8_t foreground, std::uint8_t background, std::string_view text);
void writeCentredAt(ConsoleDevice& console, std::uint8_t row, std::uint8_t foreground,
                    std::uint8_t background, std::string_view text);
// The program's own beeps, then CR LF (the line an error box starts and ends with).
void writeBellLine(ConsoleDevice& console, int bells);
// The "file access" box naming the file; the caller then ends the run with 1.
void showFileAccessError(const Host& host, std::string_view fileName);
