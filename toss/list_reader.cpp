#include "toss/list_reader.h"

#include "support/text_helpers.h"

namespace {

using ListLine = PString<kListLineLength>;

constexpr std::uint8_t kLastSlot = static_cast<std::uint8_t>(kDescSlots);
constexpr std::size_t kSlotLength = 45;
constexpr std::size_t kNameColumns = 12;

constexpr std::size_t kTabStop = 8;

// White space where the reader looks at columns: a TAB stands for blanks up to the next
// multiple of 8 columns there.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The column after a character that starts at column `at`.
std::size_t columnAfter(char c, std::size_t at) {
  return c == '\t' ? (at / kTabStop + 1) * kTabStop : at + 1;
}

// Between entries, a line that is empty or starts with one of these is not an entry.
bool isNonEntryLine(const ListLine& line) {
  if (line.empty()) return true;
  switch (line.front()) {
    case ' ': case '\t': case '+': case ':': case ';': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// After an entry line, a line starting with one of these continues its description.
bool isContinuationChar(char c) {
  return isBlank(c) || c == '+' || c == ':' || c == '>' || c == '|';
}

Status nextLine(TextFileReader& list, ListLine* next) {
  Text line;
  Status status = list.readLine(kListLineLength, line);
  if (status.ok()) *next = ListLine(line.view());
  return status;
}

void storeSlot(TossState& state, std::uint8_t slot, std::string_view text) {
  if (slot >= 1 && slot <= kLastSlot) state.descLines[slot] = text.substr(0, kSlotLength);
}

void storeDescLine(TossState& state, const ListLine& line, std::uint8_t& slot) {
  if (state.context.options.wrapLongLines != 0) {
    wrapDescLine(state, line.view(), slot);
  } else {
    storeSlot(state, slot, line.view());
    ++slot;
  }
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The line's first word as the list spells it: up to the first blank or TAB.
std::string_view firstWordOf(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && !isBlank(line[end])) ++end;
  return line.substr(0, end);
}

// Takes the name from the first 12 columns of an entry line and leaves the line holding
// the main description. Columns that hold only a directory part or a drive before the
// description ("SUBDIR\", "C:\FILES\ text", "NOTE: text") name no file: the name comes
// back empty and the line as it was. So do columns with a NUL byte, which no host name
// can hold.
PString<12> takeName(ListLine& line, const PString<kNameColumns>& columns) {
  if (columns.view().find('\0') != std::string_view::npos) return {};
  PString<12> name = upperCaseText(dosFileNameOf(columns.view()).view());
  if (name.empty() || name.front() == ' ') return {};
  // The characters the name took, counted in columns: a TAB that the name ends inside is
  // white space after it.
  std::size_t taken = 0;
  for (std::size_t column = 0; taken < line.size() && column < name.size(); ++taken) {
    column = columnAfter(line[taken], column);
  }
  line.erase(0, taken);
  // A name in 8.3 columns: FOO, five blanks, .ZIP becomes FOO.ZIP.
  for (std::size_t at = name.view().find(" ."); at != std::string_view::npos;
       at = name.view().find(" .")) {
    name.erase(at, 1);
  }
  std::size_t blanks = 0;
  while (blanks < line.size() && isBlank(line[blanks])) ++blanks;
  line.erase(0, blanks);
  return name;
}

}  // namespace

PString<12> nameColumnsOf(std::string_view line) {
  PString<12> columns;
  for (std::size_t at = 0; at < line.size() && !columns.full(); ++at) {
    std::size_t next = columnAfter(line[at], columns.size());
    if (line[at] != '\t') {
      columns.append(line[at]);
      continue;
    }
    while (columns.size() < next && !columns.full()) columns.append(' ');
  }
  return columns;
}

void wrapDescLine(TossState& state, std::string_view line, std::uint8_t& slot) {
  if (line.size() >= 45 && line.size() <= 90) {
    // The wrap point: the last blank in positions 4 to 44 (1-based).
    std::size_t wrapAt = 0;
    for (std::size_t p = 44; p >= 4; --p) {
      if (line[p - 1] == ' ') {
        wrapAt = p;
        break;
      }
    }
    if (wrapAt == 44 || wrapAt == 0) {
      // A line without a wrap point is split after its 44th character, so no part of
      // it is lost.
      storeSlot(state, slot, line.substr(0, 44));
      storeSlot(state, static_cast<std::uint8_t>(slot + 1),
                withoutTrailingBlanks(line.substr(44)));
    } else {
      storeSlot(state, slot, line.substr(0, wrapAt));
      storeSlot(state, static_cast<std::uint8_t>(slot + 1), line.substr(wrapAt));
    }
    slot = static_cast<std::uint8_t>(slot + 2);
    return;
  }
  storeSlot(state, slot, line);
  ++slot;
}

EntryRead entryReadOf(const TossState& state) {
  if (!state.entryName.empty()) return EntryRead::kEntry;
  return state.namelessLine.empty() ? EntryRead::kListEnd : EntryRead::kNameless;
}

Status readEntry(TossState& state, TextFileReader& list) {
  state.entryName.clear();
  state.namelessLine.clear();
  state.listedWord.clear();
  state.clearDescLines();
  state.descCount = 1;

  ListLine line;
  if (!state.pendingLine.empty()) {
    line = state.pendingLine;
    state.pendingLine.clear();
  } else if (!list.atEnd()) {
    Status status = nextLine(list, &line);
    if (!status.ok()) return status;
  }

  while (!list.atEnd() && isNonEntryLine(line)) {
    Status status = nextLine(list, &line);
    if (!status.ok()) return status;
  }
  if (isNonEntryLine(line)) return Status::success();  // the list has no more entries
  PString<kNameColumns> columns = nameColumnsOf(line.view());
  state.listedWord = firstWordOf(line.view());
  state.entryName = takeName(line, columns);
  if (state.entryName.empty()) {
    // The first 12 columns hold a directory part and no name after it, or a NUL. The
    // line's first 12 characters are handed back for the walk to report; the list goes
    // on after it, and the lines that continue it are passed over with the other lines
    // between entries.
    state.namelessLine = line.view().substr(0, kNameColumns);
    state.listedWord.clear();
    return Status::success();
  }

  std::uint8_t slot = 1;
  storeDescLine(state, line, slot);

  for (;;) {
    if (list.atEnd()) {
      state.pendingLine.clear();
      break;
    }
    Status status = nextLine(list, &line);
    if (!status.ok()) return status;
    if (!line.empty() && isContinuationChar(line.front())) {
      // A lone TAB is as wide as eight blanks.
      if (line.size() > 1 || line.front() == '\t') {
        std::size_t lead = 0;
        while (lead < line.size() && isContinuationChar(line[lead])) ++lead;
        line.erase(0, lead);
      }
      // Lines beyond the 49th are read and dropped.
      if (slot < kLastSlot) storeDescLine(state, line, slot);
      continue;
    }
    state.pendingLine = line;
    break;
  }
  state.descCount = slot;
  return Status::success();
}
