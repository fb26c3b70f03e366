// The FILES.BBS list reader over any list. The first byte chooses the run: bit 0 turns
// -X (wrapLongLines) on; with bit 1 or 2 set the next two bytes give a byte number, to
// which bit 1 holds the reader and from which bit 2 makes reads fail; bits 3 to 7 give the
// most bytes one host read hands out (0: all that are asked for). The rest is the list.
//
// The list is read entry by entry to its end with whole reads and, when bits 3 to 7 ask
// for it, once more with the smaller reads; both readings must give the same entries. A
// line ends at CR, CR LF, CR CR LF, LF CR or LF alone. Every entry has a name of 1 to 12 characters, upper
// case, without a directory part ("\" or ":"; "/" is an ordinary character) and not
// starting with a blank, without a TAB or NUL, and 1 to 49 description lines (50 with -X, when a wrapped pair
// fills the last slot) of at most 45 characters, each a piece of the list's own text and
// none holding a CR or LF; the slots after the description are empty. An entry line that
// names no file comes back as its name columns, a piece of the list too, from which no
// such name can be read. Every entry and every such line takes at least one line of the
// list, so the reading ends; nothing is read past the reader's limit; a failed read comes
// back, and keeps coming back.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "support/text_file_reader.h"
#include "support/text_helpers.h"
#include "toss/list_reader.h"
#include "toss/toss_state.h"

namespace {

constexpr std::string_view kListPath = "C:\\FILES\\FILES.BBS";

struct Entry {
  std::string name = {};
  int descCount = 0;
  std::vector<std::string> lines = {};  // slots 1 to descCount - 1
  std::string nameless = {};            // the name columns of a line naming no file

  bool operator==(const Entry&) const = default;
};

struct Reading {
  std::vector<Entry> entries = {};
  bool failed = false;
};

struct Run {
  bool wrap = false;
  std::uint64_t maxBytes = TextFileReader::kWholeFile;
  std::uint64_t failFrom = ~std::uint64_t{0};
};

// The list's text as the reader may see it: up to the limit and the first Ctrl-Z.
std::string_view visibleText(std::string_view list, std::uint64_t maxBytes) {
  std::string_view text = list.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(
                                             list.size(), maxBytes)));
  return text.substr(0, text.find('\x1A'));
}

void checkEntry(const TossState& state, const Run& run, std::string_view text, bool lookInside) {
  std::string_view name = state.entryName.view();
  FUZZ_CHECK(!name.empty() && name.size() <= 12);
  for (char c : name) {
    FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
    FUZZ_CHECK(c != '\\' && c != ':' && c != '\r' && c != '\n' && c != '\t' && c != '\0');
  }
  FUZZ_CHECK(name.front() != ' ');
  FUZZ_CHECK(name.find(" .") == std::string_view::npos);

  int lastCount = run.wrap ? 51 : 50;
  FUZZ_CHECK(state.descCount >= 2 && state.descCount <= lastCount);
  FUZZ_CHECK(state.descLines[0].empty());
  for (std::size_t slot = 1; slot <= kDescSlots; ++slot) {
    const DescLine& line = state.descLines[slot];
    FUZZ_CHECK(line.size() <= kDescLineChars);
    FUZZ_CHECK(line.view().find_first_of("\r\n") == std::string_view::npos);
    if (slot >= state.descCount) FUZZ_CHECK(line.empty());
    if (lookInside && !line.empty()) FUZZ_CHECK(text.find(line.view()) != std::string_view::npos);
  }
}

Reading readList(std::string_view list, const Run& run, std::size_t readLimitBytes,
                 std::string_view text) {
  FuzzHost fuzz;
  fuzz.files.addFile(kListPath, list);
  fuzz.files.readLimitBytes = readLimitBytes;
  fuzz.files.failReadsFrom = run.failFrom;
  std::unique_ptr<File> file;
  FUZZ_CHECK(fuzz.files.open(kListPath, OpenMode::kRead, &file).ok());

  RunOptions options;
  options.wrapLongLines = run.wrap ? 1 : 0;
  HostConfig config;
  Context context{fuzz.host, options, config};
  TossState state(context);
  TextFileReader reader(*file, run.maxBytes);

  // Each entry takes at least one line, and each line ends at a CR, an LF or the text's
  // end (a CR LF pair counts twice here: an upper bound).
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r') +
                                               std::count(text.begin(), text.end(), '\n')) +
                      1;
  Reading reading;
  for (;;) {
    Status status = readEntry(state, reader);
    if (!status.ok()) {
      FUZZ_CHECK(status.code == DosError::kDiskRead);
      FUZZ_CHECK(run.failFrom < list.size());
      // The failure stays: the next entry cannot be read either.
      FUZZ_CHECK(readEntry(state, reader).code == DosError::kDiskRead);
      reading.failed = true;
      break;
    }
    if (entryReadOf(state) == EntryRead::kNameless) {
      std::string_view columns = state.namelessLine.view();
      FUZZ_CHECK(columns.size() <= 12 && columns.front() != ' ' && columns.front() != ';');
      FUZZ_CHECK(columns.find_first_of("\r\n") == std::string_view::npos);
      // The columns as the name is read from them (TABs widened) give no name, or hold
      // a NUL.
      PString<12> name = dosFileNameOf(nameColumnsOf(columns).view());
      FUZZ_CHECK(name.empty() || name.front() == ' ' ||
                 columns.find('\0') != std::string_view::npos);
      FUZZ_CHECK(state.pendingLine.empty());
      if (reading.entries.size() < 32) FUZZ_CHECK(text.find(columns) != std::string_view::npos);
      reading.entries.push_back(Entry{{}, 0, {}, state.namelessLine.str()});
      FUZZ_CHECK(reading.entries.size() <= lines);
      continue;
    }
    if (entryReadOf(state) == EntryRead::kListEnd) {
      FUZZ_CHECK(state.namelessLine.empty());
      FUZZ_CHECK(reader.atEnd());
      FUZZ_CHECK(state.pendingLine.empty());
      break;
    }
    checkEntry(state, run, text, reading.entries.size() < 32);
    Entry entry{state.entryName.str(), state.descCount, {}};
    for (std::size_t slot = 1; slot < state.descCount && slot <= kDescSlots; ++slot) {
      entry.lines.push_back(state.descLines[slot].str());
    }
    reading.entries.push_back(std::move(entry));
    FUZZ_CHECK(reading.entries.size() <= lines);
  }
  // A failing byte the reader had to reach is always met.
  if (run.failFrom < text.size()) FUZZ_CHECK(reading.failed);
  FUZZ_CHECK(fuzz.files.furthestReadByte <= run.maxBytes);
  FUZZ_CHECK(fuzz.files.changes == 0);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint8_t mode = input.byte();
  Run run;
  run.wrap = (mode & 1) != 0;
  if ((mode & 6) != 0) {
    std::uint16_t limit = input.u16();
    if ((mode & 2) != 0) run.maxBytes = limit;
    if ((mode & 4) != 0) run.failFrom = limit;
  }
  std::size_t readLimitBytes = mode >> 3;
  std::string_view list = FuzzInput::text(input.rest());
  std::string_view text = visibleText(list, run.maxBytes);

  Reading whole = readList(list, run, 0, text);
  if (readLimitBytes != 0) {
    Reading pieces = readList(list, run, readLimitBytes, text);
    // Where a read fails depends on how the reads are cut, so only whole readings compare.
    if (!whole.failed && !pieces.failed) FUZZ_CHECK(whole.entries == pieces.entries);
  }
  return 0;
}
