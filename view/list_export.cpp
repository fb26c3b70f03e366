#include "view/list_export.h"

#include <cstdint>

#include "support/text_helpers.h"
#include "toss/entry_checks.h"
#include "view/shown_text.h"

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

void appendLineText(std::string& out, std::string_view text) {
  if (!holdsLineBreak(text)) {
    out.append(text);
    return;
  }
  const std::size_t from = out.size();
  out.append(text);
  char* at = out.data() + from;
  for (char* end = out.data() + out.size(); at != end; ++at) {
    const char c = *at;
    if (c == '\r' || c == '\n' || c == '\x1a') *at = ' ';
  }
}

}  // namespace

bool appendListEntry(std::string& out, const PublishedFile& file, std::string* whyNot) {
  const std::string name = dosFileName(file.record.name.view());
  if (name.empty()) {
    *whyNot = "has no name";
    return false;
  }
  PString<12> back = nameTakenBack(name);
  if (back.empty() || !sameIgnoringCase(back.view(), file.record.name.view()) ||
      holdsLineBreak(name)) {
    *whyNot = "has a name a FILES.BBS cannot hold";
    return false;
  }
  appendLineText(out, name);
  const std::string_view main = file.lines.empty() ? std::string_view() : file.lines.front().view();
  if (!main.empty()) {
    out.append(kDescriptionColumn - std::min(name.size(), kDescriptionColumn - 1), ' ');
    appendLineText(out, main);
  }
  out += "\r\n";
  for (std::size_t k = 1; k < file.lines.size(); ++k) {
    const std::string_view line = file.lines[k].view();
    // A line of one continuation character is the one such line the reader keeps whole.
    if (line.size() != 1 || !isContinuationChar(line.front())) out.append(kDescriptionColumn, ' ');
    appendLineText(out, line);
    out += "\r\n";
  }
  return true;
}

std::string listEntryText(const PublishedFile& file, std::string* whyNot) {
  std::string out;
  if (!appendListEntry(out, file, whyNot)) out.clear();
  return out;
}

PublishOutcome exportList(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                          TextSink& sink) {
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
  Status written = Status::success();
  std::string block;
  why = forEachFile(files, area, [&](const PublishedFile& file) {
    std::string whyNot;
    const std::size_t mark = block.size();
    if (!appendListEntry(block, file, &whyNot)) {
      block.resize(mark);
      outcome.errors += "mldview: " + fbName + " record " + std::to_string(file.recordNo) + " " +
                        whyNot + " (" + shown(file.record.name.view(), TextForm{}) +
                        "); not exported\n";
      if (!dosFileName(file.record.name.view()).empty()) outcome.exitCode = 1;
      return;
    }
    if (block.size() >= ReplacingFile::kBlockBytes) {
      if (written.ok()) written = sink.write(block);
      block.clear();
    }
  });
  if (!why.empty()) {
    outcome.errors += "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  if (written.ok() && !block.empty()) written = sink.write(block);
  if (written.ok()) written = sink.finish();
  if (!written.ok()) {
    outcome.errors += "mldview: cannot write " + written.path + " (DOS error " +
                      std::to_string(written.code) + ")\n";
    outcome.exitCode = 2;
  }
  return outcome;
}
