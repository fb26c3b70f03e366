#include "view/list_export.h"

#include "support/text_helpers.h"
#include "toss/entry_checks.h"
#include "view/shown_text.h"

namespace {

constexpr std::size_t kDescriptionColumn = 13;  // 0-based: the description starts in column 14
constexpr std::size_t kNameColumns = 12;

bool isContinuationChar(char c) {
  return c == ' ' || c == '+' || c == ':' || c == '>' || c == '|';
}

// The name the list reader takes from an entry line that starts with `shownName`, in
// the padded form, or empty when it takes the line for no entry.
PString<12> nameTakenBack(std::string_view shownName) {
  if (shownName.empty() || isContinuationChar(shownName.front()) || shownName.front() == ';') {
    return {};
  }
  PString<12> name = upperCaseText(dosFileNameOf(shownName.substr(0, kNameColumns)).view());
  if (name.empty() || name.front() == ' ') return {};
  for (std::size_t at = name.view().find(" ."); at != std::string_view::npos;
       at = name.view().find(" .")) {
    name.erase(at, 1);
  }
  return paddedFileName(name.view());
}

// A line end or a Ctrl-Z inside a text would end the line or the list where it stands;
// a blank takes its place.
void appendLineText(std::string& out, std::string_view text) {
  std::size_t from = out.size();
  out.append(text);
  for (std::size_t at = from; at < out.size(); ++at) {
    if (out[at] == '\r' || out[at] == '\n' || out[at] == '\x1a') out[at] = ' ';
  }
}

}  // namespace

std::string listEntryText(const PublishedFile& file, std::string* whyNot) {
  const std::string name = dosFileName(file.record.name.view());
  if (name.empty()) {
    *whyNot = "has no name";
    return {};
  }
  PString<12> back = nameTakenBack(name);
  if (back.empty() || upperCaseText(back.view()).view() !=
                          upperCaseText(file.record.name.view()).view()) {
    *whyNot = "has a name a FILES.BBS cannot hold";
    return {};
  }
  std::string out;
  appendLineText(out, name);
  const std::string& main = file.lines.empty() ? std::string() : file.lines.front();
  if (!main.empty()) {
    out.append(kDescriptionColumn - std::min(name.size(), kDescriptionColumn - 1), ' ');
    appendLineText(out, main);
  }
  out += "\r\n";
  for (std::size_t k = 1; k < file.lines.size(); ++k) {
    const std::string& line = file.lines[k];
    // A line of one continuation character is the one such line the reader keeps whole.
    if (line.size() != 1 || !isContinuationChar(line.front())) out.append(kDescriptionColumn, ' ');
    appendLineText(out, line);
    out += "\r\n";
  }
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
  why = forEachFile(files, area, [&](const PublishedFile& file) {
    std::string whyNot;
    std::string text = listEntryText(file, &whyNot);
    if (text.empty()) {
      outcome.errors += "mldview: " + fbName + " record " + std::to_string(file.recordNo) + " " +
                        whyNot + " (" + shown(file.record.name.view(), TextForm{}) +
                        "); not exported\n";
      if (!dosFileName(file.record.name.view()).empty()) outcome.exitCode = 1;
      return;
    }
    if (written.ok()) written = sink.write(text);
  });
  if (!why.empty()) {
    outcome.errors += "mldview: " + why + "\n";
    outcome.exitCode = 2;
    return outcome;
  }
  if (written.ok()) written = sink.finish();
  if (!written.ok()) {
    outcome.errors += "mldview: cannot write " + written.path + " (DOS error " +
                      std::to_string(written.code) + ")\n";
    outcome.exitCode = 2;
  }
  return outcome;
}
