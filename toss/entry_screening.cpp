/*
 * Decides whether an entry must be refused before it gets a record, and reports the refusal.
 * namesLongHostName supplies the answer that the caller stores in listedLongName; screenEntry and
 * entryShownName rely on that flag, so it has to be set first. screenEntry writes nothing, and its
 * reason then goes to reportNotTaken for one console row and one log event. A line without a
 * usable name goes to reportNamelessLine instead.
 */
#include "toss/entry_screening.h"

#include "console/activity_log.h"
#include "console/console_writer.h"
#include "support/text_helpers.h"
#include "toss/entry_checks.h"

namespace {

// A list is no download, and one read in this walk is deleted after its last entry: a
// record for it would stand for a file that is gone.
bool namesAList(std::string_view name) {
  // The comparison is exact, so it counts on the columns' name being in upper case already.
  if (name == "FILES.BBS") return true;
  // The length is tested first, so name[8] exists. FILES.BB0 is not a list.
  return name.size() == 9 && name.substr(0, 8) == "FILES.BB" && name[8] >= '1' && name[8] <= '9';
}

// A directory is no download either, and an offline record for it would offer users a
// file that is not there.
bool namesADirectory(TossState& state, std::string_view name) {
  // The order matters: a name with a '/' must not reach the lookup.
  return nameCanBeOnDisk(name) && listedNameFacts(state, name).isDirectory();
}

// A word that can only be a name in the area's directory: no directory part, no wildcard,
// no control byte.
bool canBeAHostName(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    // As a signed char, a byte above 127 would be negative and be taken for a control byte.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') {
      return false;
    }
  }
  return true;
}

void passOver(TossState& state, std::string_view isWhat, std::string_view logged) {
  const Context& context = state.context;
  Text name = entryShownName(state);
  // The name is padded to 14 columns so that the verdicts line up: "SUBDIR" gets eight blanks.
  writePlainLine(context.host.console,
                 padText(name, 14, 'R', 0) + isWhat + "; not imported, the list is kept");
  logEvent(context, LogStatus::kFailure,
           Text(logged) + " not imported: " + state.area.fileDir + name + "; list kept");
}

void reportInRed(TossState& state, std::string_view row, std::string_view logged) {
  const Context& context = state.context;
  // `0C turns the text light red and `07 sets it back to grey, so that later output is not red as
  // well.
  writeColouredLine(context.host.console, Text(kEntryIndent) + "`0C" + row + "`07");
  logEvent(context, LogStatus::kFailure, Text(logged) + "; list kept");
}

}  // namespace

Text entryShownName(const TossState& state) {
  if (state.listedLongName) return shownColumns(state.listedWord.view());
  return Text(state.entryName);
}

bool longerThanDos(std::string_view name) {
  std::size_t dot = name.find('.');
  // Without a dot the whole name has to fit into eight characters.
  if (dot == std::string_view::npos) return name.size() > 8;
  std::string_view ext = name.substr(dot + 1);
  // The position of the first dot is also the number of characters before it. "A.B.C" has just
  // three characters after that dot, so the search for a second one is what catches it.
  return dot > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos;
}

bool namesLongHostName(TossState& state) {
  std::string_view word = state.listedWord.view();
  // The word is judged as text before the directory is looked at. A wildcard is refused here, as
  // it could match some other file.
  if (!canBeAHostName(word) || !longerThanDos(word)) return false;
  // A directory counts as well; screenEntry tells the two apart.
  return listedNameFacts(state, word).kind != NameFacts::Kind::kNothing;
}

std::optional<NotTaken> screenEntry(TossState& state) {
  // A long name comes first because the columns hold only part of it: "user-guide" is listed as
  // USER-GUI, and a search for that would miss the directory.
  if (state.listedLongName) {
    return namesADirectory(state, state.listedWord.view()) ? NotTaken::kDirectory
                                                           : NotTaken::kLongName;
  }
  if (namesAList(state.entryName.view())) return NotTaken::kList;
  if (namesADirectory(state, state.entryName.view())) return NotTaken::kDirectory;
  return std::nullopt;
}

void reportNotTaken(TossState& state, NotTaken why) {
  Text path = state.area.fileDir + state.entryName;
  switch (why) {
    case NotTaken::kList:
      passOver(state, "is a FILES.BB? list", "List file");
      return;
    case NotTaken::kDirectory:
      passOver(state, "is a directory", "Directory");
      return;
    case NotTaken::kLongName: {
      Text target = renameTarget(state.entryName.view());
      reportInRed(state, "too long for DOS: rename it to " + target + "; the list is kept",
                  "Name longer than DOS allows, not imported: " + state.area.fileDir +
                      shownColumns(state.listedWord.view()) + " (rename it to " + target + ")");
      return;
    }
    case NotTaken::kNotMoved:
      // Zero means that duplicates are purged, not moved. countNotTaken makes the same choice, so
      // row and count agree.
      if (state.context.options.moveDupes == 0) {
        reportInRed(state, "not purged: the file stays, the list is kept",
                    "Duplicate not purged: " + path);
      } else {
        reportInRed(state, "not moved: the file stays, the list is kept",
                    "Duplicate not moved: " + path);
      }
      return;
    case NotTaken::kNoName:
    case NotTaken::kNulInName:
    case NotTaken::kOther:
      // These have no wording of their own here and share the general row below. With no default
      // label, a compiler can warn when a new reason is left out.
      break;
  }
  reportInRed(state, "not taken; the list is kept", "Entry not taken: " + path);
}

NotTaken reportNamelessLine(TossState& state, std::string_view listPath) {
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
  // The search uses the raw columns, since in the shown text a NUL has already become "^@".
  return state.namelessLine.view().find('\0') != std::string_view::npos ? NotTaken::kNulInName
                                                                        : NotTaken::kNoName;
}

// Blanks are cut from the end first, so columns of nothing but blanks give an empty text. This
// shortens the view alone, not the caller's characters.
Text shownColumns(std::string_view columns) {
  while (!columns.empty() && columns.back() == ' ') columns.remove_suffix(1);
  Text shown;
  for (char c : columns) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += '^';
      // Adding 64 gives the caret letter: a tab is 9 + 64 = 73, 'I'. For 127 the sum would be no
      // letter, hence its own '?'.
      shown += static_cast<char>(byte == 127 ? '?' : byte + 64);
    } else {
      shown += c;
    }
  }
  return shown;
}
