// The FILES.BBS list reader: takes one entry at a time from a list file (the file name
// and up to 50 description lines), passing over comment, blank and stray lines, and keeps
// the line that ended an entry as the toss state's look-ahead line for the next one.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/text_file_reader.h"
#include "toss/toss_state.h"

// Longest line the reader takes from a list; the rest of a longer line is dropped.
inline constexpr std::size_t kListLineLength = 127;

// Fills entryName, descLines, descCount and pendingLine. An entry line from which no name
// can be read comes back as its name columns in namelessLine with entryName empty; the
// list has no more entries when both are empty. A read error on the list comes back for
// the run to end on.
[[nodiscard]] Status readEntry(TossState& state, TextFileReader& list);

// What the last readEntry found.
enum class EntryRead {
  kEntry,     // an entry: entryName and its description
  kNameless,  // an entry line that names no file: its name columns in namelessLine
  kListEnd,   // the list has no more entries
};
EntryRead entryReadOf(const TossState& state);

// The first 12 columns of a line as the name is read from them: each TAB among them
// stands for blanks up to the next multiple of 8 columns.
PString<12> nameColumnsOf(std::string_view line);

// Stores one description line at slot (1 to 50) and moves slot on: a line of 45 to 90
// characters is wrapped into two slots, any other line is cut to 45. Slots beyond 50 are
// never written.
void wrapDescLine(TossState& state, std::string_view line, std::uint8_t& slot);
