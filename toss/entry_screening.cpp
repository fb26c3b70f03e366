#include "toss/entry_screening.h"

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "support/text_helpers.h"
#include "toss/entry_checks.h"

namespace {

// A list is no download, and one read in this walk is deleted after its last entry: a
// record for it would stand for a file that is gone.
bool namesAList(std::string_view name) {
  if (name == "FILES.BBS") return true;
  return name.size() == 9 && name.substr(0, 8) == "FILES.BB" && name[8] >= '1' && name[8] <= '9';
}

// A directory is no download either, and an offline record for it would offer users a
// file that is not there.
bool namesADirectory(const TossState& state) {
  return nameCanBeOnDisk(state.entryName) &&
         state.context.host.files.isDirectory((state.area.fileDir + state.entryName).view());
}

void passOver(TossState& state, std::string_view isWhat, std::string_view logged) {
  const Context& context = state.context;
  writePlainLine(context.host.console,
                 padText(state.entryName, 14, 'R', 0) + isWhat + "; not imported");
  logEvent(context, LogStatus::kProgress,
           Text(logged) + " not imported: " + state.area.fileDir + state.entryName);
}

}  // namespace

bool passOverNonFile(TossState& state) {
  if (namesAList(state.entryName.view())) {
    passOver(state, "is a FILES.BB? list", "List file");
    return true;
  }
  if (namesADirectory(state)) {
    passOver(state, "is a directory", "Directory");
    return true;
  }
  return false;
}

void reportNamelessLine(TossState& state, std::string_view listPath) {
  const Context& context = state.context;
  ConsoleDevice& console = context.host.console;
  Text shown = shownColumns(state.namelessLine.view());
  // The line's own characters go to the console uninterpreted, so that a colour code
  // among them shows as it stands.
  writeColoured(console, "\r\n`09Line: `07");
  console.write(("\"" + shown + "\"").view());
  writeColouredLine(console, "  `0Cnames no file; the list is kept`07");
  logEvent(context, LogStatus::kFailure,
           "No file name in list line \"" + shown + "\" of " + Text(listPath) + "; list kept");
}

Text shownColumns(std::string_view columns) {
  while (!columns.empty() && columns.back() == ' ') columns.remove_suffix(1);
  Text shown;
  for (char c : columns) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += '^';
      shown += static_cast<char>(byte == 127 ? '?' : byte + 64);
    } else {
      shown += c;
    }
  }
  return shown;
}
