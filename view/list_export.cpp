#include "view/list_export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "support/text_helpers.h"
#include "host/dos_names.h"
#include "view/shown_text.h"
#include "view/text_block.h"
#include "view/text_words.h"

namespace {

constexpr std::size_t kDescriptionColumn = 13;  // 0-based: the description starts in column 14
constexpr std::size_t kNameColumns = 12;

bool isContinuationChar(char c) {
  return c == ' ' || c == '+' || c == ':' || c == '>' || c == '|';
}

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

void makeUpperCase(PString<12>& name) {
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = upperCase(name[i]);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCase(a[i]) != upperCase(b[i])) return false;
  }
  return true;
}

// A name of one to eight characters, maybe a dot and up to three more, with no blank and
// no directory part: the list reader's own name rules leave it as it stands.
bool isPlainName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  std::size_t ext = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  if (base == 0 || base > 8 || ext > 3) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == ' ' || c == '\\' || c == ':' || (c == '.' && i != dot)) return false;
  }
  return true;
}

// A plain name as the list reader pads it: the base in eight columns, then the dot and
// the extension, upper case.
PString<12> paddedPlainName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  PString<12> padded;
  for (std::size_t i = 0; i < base; ++i) padded += upperCase(name[i]);
  while (padded.size() < 8) padded += ' ';
  for (std::size_t i = base; i < name.size(); ++i) padded += upperCase(name[i]);
  return padded;
}

// The name the list reader takes from an entry line that starts with `shownName`, in
// the padded form, or empty when it takes the line for no entry.
PString<12> nameTakenBack(std::string_view shownName) {
  if (shownName.empty() || isContinuationChar(shownName.front()) || shownName.front() == ';') {
    return {};
  }
  if (isPlainName(shownName)) return paddedPlainName(shownName);
  PString<12> name = dosFileNameOf(shownName.substr(0, kNameColumns));
  makeUpperCase(name);
  if (name.empty() || name.front() == ' ') return {};
  for (std::size_t at = name.view().find(" ."); at != std::string_view::npos;
       at = name.view().find(" .")) {
    name.erase(at, 1);
  }
  return paddedFileName(name.view());
}

// A line end or a Ctrl-Z inside a text would end the line or the list where it stands;
// a blank takes its place.
// Looks at every byte, without a branch, so that the compiler can take many at once.
bool holdsLineBreak(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::uint8_t found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = bytes[i];
    found |= static_cast<std::uint8_t>((c == '\r') | (c == '\n') | (c == 0x1A));
  }
  return found != 0;
}

// Whether a word of a text holds a byte that would end the line or the list.
constexpr std::uint64_t holdsBreakByte(std::uint64_t word) {
  using namespace text_words;
  const std::uint64_t equal = ((word ^ (kOnes * '\r')) - kOnes) | ((word ^ (kOnes * '\n')) - kOnes) |
                              ((word ^ (kOnes * 0x1A)) - kOnes);
  return equal & ~word & kHighBits;
}

// The text at out (which has room for a word more), a blank for each byte that would end
// the line or the list: copied a word at a time, each word looked at on the way.
char* writeLineText(char* out, std::string_view text) {
  const std::size_t n = text.size();
  std::uint64_t breaks = 0;
  std::size_t at = 0;
  for (; n - at >= text_words::kWordBytes; at += text_words::kWordBytes) {
    const std::uint64_t word = text_words::load(text.data() + at);
    std::memcpy(out + at, &word, sizeof word);
    breaks |= holdsBreakByte(word);
  }
  if (at < n && n >= text_words::kWordBytes) {
    const std::uint64_t word = text_words::loadLast(text.data() + n, n - at);
    std::memcpy(out + at, &word, sizeof word);
    breaks |= holdsBreakByte(word);
  } else {
    for (; at < n; ++at) {
      const char c = text[at];
      out[at] = c;
      breaks |= static_cast<std::uint64_t>((c == '\r') | (c == '\n') | (c == '\x1a'));
    }
  }
  if (breaks != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (out[i] == '\r' || out[i] == '\n' || out[i] == '\x1a') out[i] = ' ';
    }
  }
  return out + n;
}

// The bytes a name of the padded plain form holds: not a blank, a directory or drive
// mark, a dot, a line end or a Ctrl-Z, nor a NUL or a TAB (the list reader takes a line
// with a NUL in its name columns for no file, and a TAB there for blanks).
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> chars = {};
  chars.fill(true);
  for (char c : {' ', '\\', ':', '.', '\r', '\n', '\x1a', '\0', '\t'}) {
    chars[static_cast<std::uint8_t>(c)] = false;
  }
  return chars;
}();

bool holdsNulOrTab(std::string_view name) {
  return name.find('\0') != std::string_view::npos || name.find('\t') != std::string_view::npos;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isNameChar(char c) { return kNameChars[static_cast<std::uint8_t>(c)]; }

// Whether a stored name is a plain 8.3 name in the very form the list reader pads one
// to (a base of one to eight characters from the first column, blanks to the eighth, and
// a dot in column 9 with an extension of one to three characters after it, or none), as
// the toss stores every name it takes: it is shown as it stands less its blanks, and the
// reader takes it back whole. *baseSize is the base's length. Any other name goes through
// the reader's own rules.
bool isPaddedPlainName(std::string_view stored, std::size_t* baseSize) {
  const bool withExtension = stored.size() >= 10 && stored.size() <= 12 && stored[8] == '.';
  if ((!withExtension && stored.size() != 8) || isContinuationChar(stored[0]) || stored[0] == ';') {
    return false;
  }
  std::size_t base = 0;
  while (base < 8 && isNameChar(stored[base])) ++base;
  for (std::size_t i = base; i < 8; ++i) {
    if (stored[i] != ' ') return false;
  }
  for (std::size_t i = 9; withExtension && i < stored.size(); ++i) {
    if (!isNameChar(stored[i])) return false;
  }
  *baseSize = base;
  return base > 0;
}

// The name an entry line starts with, at out (room for 12), and its length; 0 when the
// record cannot be an entry of a list (*whyNot says why).
std::size_t writeEntryName(char* out, std::string_view stored, std::string* whyNot) {
  std::size_t base = 0;
  if (isPaddedPlainName(stored, &base)) {
    std::memcpy(out, stored.data(), base);
    if (stored.size() == 8) return base;
    std::memcpy(out + base, stored.data() + 8, stored.size() - 8);
    return base + stored.size() - 8;
  }
  const std::size_t size = writeDosFileName(out, stored);
  const std::string_view name(out, size);
  if (name.empty()) {
    *whyNot = "has no name";
    return 0;
  }
  PString<12> back = nameTakenBack(name);
  if (back.empty() || !sameIgnoringCase(back.view(), stored) || holdsLineBreak(name) ||
      holdsNulOrTab(name) || holdsNulOrTab(stored)) {
    *whyNot = "has a name a FILES.BBS cannot hold";
    return 0;
  }
  return size;
}

constexpr std::size_t kLineEndBytes = 2;

// The most bytes the record's lines take, and a word more that the last line's copy may
// store past its end: the bound of the room they are written into.
std::size_t entryRoom(const PublishedFile& file) {
  std::size_t room = kNameColumns + kDescriptionColumn + kLineEndBytes + text_words::kWordBytes;
  for (const PString<45>& line : file.lines) room += kDescriptionColumn + line.size() + kLineEndBytes;
  return room;
}

// The record's lines at out (room for entryRoom); the end, or nullptr when the record
// cannot be an entry of a list (*whyNot says why).
char* writeListEntry(char* out, const PublishedFile& file, std::string* whyNot) {
  const std::size_t nameSize = writeEntryName(out, file.record.name.view(), whyNot);
  if (nameSize == 0) return nullptr;
  out += nameSize;
  const std::string_view main = file.lines.empty() ? std::string_view() : file.lines.front().view();
  if (!main.empty()) {
    const std::size_t blanks = kDescriptionColumn - std::min(nameSize, kDescriptionColumn - 1);
    std::memset(out, ' ', blanks);
    out = writeLineText(out + blanks, main);
  }
  *out++ = '\r';
  *out++ = '\n';
  for (std::size_t k = 1; k < file.lines.size(); ++k) {
    const std::string_view line = file.lines[k].view();
    // A line of one continuation character is the one such line the reader keeps whole.
    if (line.size() != 1 || !isContinuationChar(line.front())) {
      std::memset(out, ' ', kDescriptionColumn);
      out += kDescriptionColumn;
    }
    out = writeLineText(out, line);
    *out++ = '\r';
    *out++ = '\n';
  }
  return out;
}

}  // namespace

bool appendListEntry(std::string& out, const PublishedFile& file, std::string* whyNot) {
  const std::size_t from = out.size();
  out.resize(from + entryRoom(file));
  const char* end = writeListEntry(out.data() + from, file, whyNot);
  out.resize(end == nullptr ? from : static_cast<std::size_t>(end - out.data()));
  return end != nullptr;
}

std::string listEntryText(const PublishedFile& file, std::string* whyNot) {
  std::string out;
  if (!appendListEntry(out, file, whyNot)) out.clear();
  return out;
}

PublishOutcome exportList(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                          TextSink& sink, bool readAhead) {
  PublishOutcome outcome;
  std::int64_t areaNo = 0;
  AreaRecord area;
  std::string why = findNamedArea(files, dataDir, wanted, &areaNo, &area);
  if (!why.empty()) {
    outcome.errors = "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  const std::string fbName = shown(area.baseName.view(), TextForm{}) + ".FB";
  TextBlock block(sink);
  bool first = true;
  why = forEachFile(files, area, [&](const PublishedFile& file) {
    if (!file.damage.empty()) {
      outcome.errors += "mldview: " + file.damage + "; its description is cut short there\n";
      outcome.exitCode = std::max(outcome.exitCode, 1);
    }
    std::string whyNot;
    char* at = block.reserve(entryRoom(file));
    const char* end = writeListEntry(at, file, &whyNot);
    // A list that starts with a byte-order mark is read without it.
    if (end != nullptr && first && std::string_view(at, end - at).starts_with(kByteOrderMark)) {
      whyNot = "has a name a FILES.BBS cannot start with";
      end = nullptr;
    }
    if (end != nullptr) {
      block.commit(end);
      first = false;
      return;
    }
    outcome.errors += "mldview: " + fbName + " record " + std::to_string(file.recordNo) + " " +
                      whyNot + " (" + shown(file.record.name.view(), TextForm{}) +
                      "); not exported\n";
    if (!dosFileName(file.record.name.view()).empty()) outcome.exitCode = 1;
  }, readAhead);
  if (!why.empty()) {
    outcome.errors += "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  Status written = block.flush();
  if (written.ok()) written = sink.finish();
  noteWriteResult(outcome, written);
  return outcome;
}

std::string cannotWriteLine(const Status& status) {
  return "mldview: cannot write " + status.path + " (DOS error " + std::to_string(status.code) +
         ")\n";
}

void noteWriteResult(PublishOutcome& outcome, const Status& written) {
  if (written.ok()) return;
  outcome.errors += cannotWriteLine(written);
  outcome.exitCode = 2;
}
