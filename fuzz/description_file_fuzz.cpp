// The FILE_ID.DIZ reader over any file. The first byte gives the description the entry
// had before (descCount 1 to 51, its lines filled), the second the most bytes one host
// read hands out (0: all that are asked for); the rest is the file.
//
// The lines read are those of the file's first kDescriptionFileBytes bytes, up to a
// Ctrl-Z: at most 49, each cut to 78 characters and then to its slot's 45, as a line
// reader that this target holds itself finds them (a line ends at CR, CR LF, CR CR LF,
// LF CR or LF alone),
// none holding a CR or LF. descCount is one more than the lines
// read, every slot after them is empty, and nothing beyond kDescriptionFileBytes is read.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "desc/archive_description.h"
#include "fuzz/fuzz_check.h"
#include "testkit/memory_file_system.h"

namespace {

constexpr std::string_view kPath = "/memory/MLDX/FILE_ID.DIZ";

// The description's lines as the text reader gives them: a byte-order mark at the start
// is no text; a line ends at CR, with an LF (or a CR and an LF) right after it taken as
// part of the line end, or at an LF, with a CR right after it taken along; the text ends
// at Ctrl-Z.
std::vector<std::string_view> expectedLines(std::string_view file) {
  std::string_view text = file.substr(0, std::min<std::size_t>(file.size(), kDescriptionFileBytes));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size() && lines.size() < 49) {
    std::size_t end = text.find_first_of("\r\n", at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    lines.push_back(line.substr(0, std::min<std::size_t>(line.size(), 78)).substr(0, 45));
    if (end == std::string_view::npos) break;
    at = end + 1;
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') {
      ++at;
    } else if (text[end] == '\r' && at + 1 < text.size() && text[at] == '\r' &&
               text[at + 1] == '\n') {
      at += 2;
    } else if (text[end] == '\n' && at < text.size() && text[at] == '\r') {
      ++at;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint8_t oldCount = static_cast<std::uint8_t>(input.byte() % 51 + 1);
  std::size_t readLimitBytes = input.byte();
  std::span<const std::uint8_t> file = input.rest();

  MemoryFileSystem files;
  files.writable = false;
  files.addFile(kPath, file);
  files.readLimitBytes = readLimitBytes;

  DescLines lines;
  for (std::size_t slot = 1; slot < oldCount && slot <= kDescSlots; ++slot) {
    lines[slot] = "an old description line that the file replaces";
  }
  std::uint8_t descCount = oldCount;
  FUZZ_CHECK(readDescriptionFile(files, kPath, lines, descCount).ok());

  std::vector<std::string_view> expected = expectedLines(FuzzInput::text(file));
  FUZZ_CHECK(descCount >= 1 && descCount <= 50);
  FUZZ_CHECK(descCount == expected.size() + 1);
  FUZZ_CHECK(lines[0].empty());
  for (std::size_t slot = 1; slot <= kDescSlots; ++slot) {
    FUZZ_CHECK(lines[slot].size() <= kDescLineChars);
    FUZZ_CHECK(lines[slot].view().find_first_of("\r\n") == std::string_view::npos);
    if (slot < descCount) {
      FUZZ_CHECK(lines[slot].view() == expected[slot - 1]);
    } else {
      FUZZ_CHECK(lines[slot].empty());
    }
  }
  FUZZ_CHECK(files.furthestReadByte <= kDescriptionFileBytes);
  FUZZ_CHECK(files.changes == 0);

  // A file that is not there is reported, and the description stays as it was.
  DescLines before = lines;
  std::uint8_t countBefore = descCount;
  FUZZ_CHECK(readDescriptionFile(files, "/memory/MLDX/DESC.SDI", lines, descCount).code ==
             DosError::kFileNotFound);
  FUZZ_CHECK(descCount == countBefore && lines == before);
  return 0;
}
