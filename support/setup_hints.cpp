/*
 * Builds the one-line hints that tell the user which setting, program or list entry to mend, and
 * writes each to the console's error line behind a common prefix. The functions keep no state:
 * they turn the values they are given into text, and none of them stops the run or returns an
 * error. hintUnmappedDrive also reports whether it spoke, which lets hintMissingAreaFile give way
 * to it. The longest, hintListKept, gathers one part for each reason a list was kept and joins
 * them into a single sentence.
 */
#include "support/setup_hints.h"

#include <string>

#include "host/hint_forms.h"

namespace {

constexpr std::string_view kPrefix = "MELDITOR: hint: ";

// The size is tested first, so an empty or one-character path is never indexed past its end. Only
// the letters A to Z in either case count.
bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

bool hintUnmappedDrive(const Host& host, std::string_view path) {
  // A path without a drive letter gets no hint, and the false lets the caller try another
  // explanation.
  if (!hasDriveLetter(path)) return false;
  std::string hostPath;
  // The host layer refuses a path only for a drive it does not map.
  if (host.files.hostPath(path, &hostPath).ok()) return false;
  // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43), and 'C'
  // stays. This holds only for letters, which hasDriveLetter has made sure of.
  char letter = static_cast<char>(path[0] & ~0x20);
  host.console.errorLine(std::string(kPrefix) + "drive " + letter + ": of " + std::string(path) +
                         " is not mapped; set MLDDRIVES, for example " +
                         driveMappingExample(letter));
  return true;
}

void hintMissingAreaFile(const Host& host, std::string_view dataDir) {
  // An unmapped drive already explains why the area file was not found; a second hint about the
  // directory would mislead.
  if (hintUnmappedDrive(host, dataDir)) return;
  host.console.errorLine(std::string(kPrefix) + "the data directory " + std::string(dataDir) +
                         " (from CONFIG.QV) holds no FAREAS.DAT; check QUORVANE and MLDDRIVES");
}

void hintArchiverNotFound(const Host& host, std::string_view command) {
  // The hint names only the command's first word: "ARJ e FILE" gives "ARJ". Without a space find
  // returns npos, and substr then keeps the whole command.
  std::string_view first = command.substr(0, command.find(' '));
  host.console.errorLine(std::string(kPrefix) + "the archiver command " + std::string(first) +
                         " ran a program that is not installed " +
                         std::string(notInstalledAdvice()));
}

void hintMissingArchiver(const Host& host, std::string_view dosName, std::string_view advice) {
  host.console.errorLine(std::string(kPrefix) + std::string(dosName) + " in ARCHIVE.DAT " +
                         std::string(advice));
}

void hintArchiverStopped(const Host& host, std::string_view command, ChildStop stop,
                         const ChildLimits& limits) {
  std::string_view first = command.substr(0, command.find(' '));
  // Whole seconds, rounded down: 1500 ms is shown as 1, and the singular below is chosen by this
  // rounded number.
  const std::uint32_t seconds = limits.timeLimitMs / 1000;
  std::string what;
  switch (stop) {
    case ChildStop::kTimeLimit:
      what = "ran for more than " + std::to_string(seconds) +
             (seconds == 1 ? " second" : " seconds") + " (MLDARCTIME sets the limit)";
      break;
    case ChildStop::kDirectoryLimit:
      // Also rounded down: a limit of 1536 bytes would show as 1 KiB.
      what = "wrote more than " + std::to_string(limits.directoryLimitBytes / 1024) +
             " KiB into the extraction directory";
      break;
    case ChildStop::kDecompressedLimit:
      what = "unpacked more than " +
             std::to_string(limits.decompressedLimitBytes / (1024 * 1024)) +
             " MiB of the archive";
      break;
    case ChildStop::kMemoryLimit:
      what = "needed more than " + std::to_string(limits.workerMemoryBytes / (1024 * 1024)) +
             " MiB of memory";
      break;
    case ChildStop::kProcessorTimeLimit:
      what = "used more than " + std::to_string(limits.workerProcessorSeconds) +
             (limits.workerProcessorSeconds == 1 ? " second" : " seconds") +
             " of processor time on one archive";
      break;
    case ChildStop::kNone:
      // No limit ended the command, so there is nothing to tell; returning here keeps a line
      // without a reason from being written.
      return;
  }
  host.console.errorLine(std::string(kPrefix) + "the archiver command " + std::string(first) +
                         " " + what + " and was ended; the list's description stays");
}

namespace {

// "1 names", "2 name": the count and the verb that goes with it.
std::string countNaming(std::int32_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Chooses between two forms: a short sentence when nameless lines are the only reason, otherwise
// the total followed by one part for each count above 0. The nouns, verbs and pronouns follow each
// count, so one line reads "mend it" and several "mend them".
void hintListKept(const Host& host, std::string_view listPath, const KeptListReasons& reasons) {
  std::string head = std::string(kPrefix) + std::string(listPath) + " is kept: ";
  const std::int32_t total = reasons.total();
  // Every line not taken is a nameless one, so the total and the count would repeat the same
  // number; the short form gives it once.
  if (total == reasons.namelessLines) {
    const bool one = total == 1;
    host.console.errorLine(head +
                           countNaming(total, "of its entry lines names", "of its entry lines name") +
                           " no file (only a directory or drive before the description); mend " +
                           (one ? "the line" : "those lines") + " and toss the list again");
    return;
  }
  // The order of the blocks below is the order of the parts in the sentence. Each part starts with
  // its count and carries no closing mark, since the separators are added at the end.
  std::vector<std::string> parts;
  if (reasons.namelessLines > 0) {
    parts.push_back(countNaming(reasons.namelessLines, "names", "name") +
                    " no file (only a directory or drive before the description): mend " +
                    (reasons.namelessLines == 1 ? "it" : "them"));
  }
  // The verb and the pronoun are passed in together, because both change with the count: "1 holds
  // a NUL byte in its", "2 hold a NUL byte in their".
  if (reasons.nulNames > 0) {
    parts.push_back(countNaming(reasons.nulNames, "holds a NUL byte in its",
                                "hold a NUL byte in their") +
                    " first 12 characters: mend " + (reasons.nulNames == 1 ? "it" : "them"));
  }
  if (reasons.directories > 0) {
    parts.push_back(countNaming(reasons.directories, "names a directory", "name directories") +
                    ", which no user can download: list files instead");
  }
  if (reasons.lists > 0) {
    parts.push_back(countNaming(reasons.lists, "names a list", "name lists") +
                    ": take " + (reasons.lists == 1 ? "it" : "them") + " out");
  }
  if (reasons.longNames > 0) {
    std::string renames;
    for (const KeptListReasons::Rename& rename : reasons.renames) {
      // The first rename brings the space after "as", the later ones a comma: " A to B, C to D".
      renames += (renames.empty() ? " " : ", ") + rename.hostName + " to " + rename.dosName;
    }
    // The list of renames may be shorter than the count: with longNames 5 and 3 renames, the text
    // ends in " and 2 more".
    std::int32_t more = reasons.longNames - static_cast<std::int32_t>(reasons.renames.size());
    if (more > 0) renames += " and " + std::to_string(more) + " more";
    parts.push_back(countNaming(reasons.longNames, "names a file", "name files") +
                    " longer than DOS allows, which the BBS cannot serve: rename each to an "
                    "8.3 name and list it so, as" + renames);
  }
  if (reasons.notMoved > 0) {
    parts.push_back(countNaming(reasons.notMoved, "names a duplicate", "name duplicates") +
                    " that could not be moved to " + reasons.dupeDir +
                    ": mend what the console showed");
  }
  if (reasons.notPurged > 0) {
    parts.push_back(countNaming(reasons.notPurged, "names a duplicate", "name duplicates") +
                    " that could not be purged (read-only, or the host refused): mend that");
  }
  // Uses "was" or "were" as its verb, so the part reads "1 was not taken for another reason".
  if (reasons.others > 0) {
    parts.push_back(countNaming(reasons.others, "was", "were") + " not taken for another reason");
  }
  // With one nameless line and two lists the total is 3, and the line reads "3 of its entry lines
  // were not taken: 1 names no file (...): mend it; 2 name lists: take them out; then toss the
  // list again".
  std::string line = head + std::to_string(total) + " of its entry lines " +
                     (total == 1 ? "was" : "were") + " not taken: ";
  // The separator goes before each part but the first, so none is left over ahead of the closing
  // words.
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : "; ") + parts[i];
  host.console.errorLine(line + "; then toss the list again");
}

void hintUnreadableDescription(const Host& host, std::string_view archivePath,
                               std::string_view what) {
  host.console.errorLine(std::string(kPrefix) + "the description file " + std::string(what) +
                         " in " + std::string(archivePath) +
                         " could not be read; the list's description stays");
}

void hintUnreadableArchive(const Host& host, std::string_view archivePath, std::string_view why) {
  host.console.errorLine(std::string(kPrefix) + "the archive " + std::string(archivePath) +
                         " could not be read (" + std::string(why) +
                         "); the list's description stays");
}

void hintFileSizeCut(const Host& host, std::string_view command, std::uint64_t limitBytes) {
  // Cut at the first space, as in the other archiver hints, so the arguments are not shown.
  std::string_view first = command.substr(0, command.find(' '));
  host.console.errorLine(std::string(kPrefix) + "the archiver command " + std::string(first) +
                         " was ended for writing a file beyond " +
                         std::to_string(limitBytes / 1024) +
                         " KiB, the most any archiver may write of one file");
}
