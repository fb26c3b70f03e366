#include "support/setup_hints.h"

#include <string>

#include "host/hint_forms.h"

namespace {

constexpr std::string_view kPrefix = "MELDITOR: hint: ";

bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

bool hintUnmappedDrive(const Host& host, std::string_view path) {
  if (!hasDriveLetter(path)) return false;
  std::string hostPath;
  // The host layer refuses a path only for a drive it does not map.
  if (host.files.hostPath(path, &hostPath).ok()) return false;
  char letter = static_cast<char>(path[0] & ~0x20);
  host.console.errorLine(std::string(kPrefix) + "drive " + letter + ": of " + std::string(path) +
                         " is not mapped; set MLDDRIVES, for example " +
                         driveMappingExample(letter));
  return true;
}

void hintMissingAreaFile(const Host& host, std::string_view dataDir) {
  if (hintUnmappedDrive(host, dataDir)) return;
  host.console.errorLine(std::string(kPrefix) + "the data directory " + std::string(dataDir) +
                         " (from CONFIG.QV) holds no FAREAS.DAT; check QUORVANE and MLDDRIVES");
}

void hintArchiverNotFound(const Host& host, std::string_view command) {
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
  const std::uint32_t seconds = limits.timeLimitMs / 1000;
  std::string what;
  switch (stop) {
    case ChildStop::kTimeLimit:
      what = "ran for more than " + std::to_string(seconds) +
             (seconds == 1 ? " second" : " seconds") + " (MLDARCTIME sets the limit)";
      break;
    case ChildStop::kDirectoryLimit:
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
      return;
  }
  host.console.errorLine(std::string(kPrefix) + "the archiver command " + std::string(first) +
                         " " + what + " and was ended; the list's description stays");
}

void hintBadSeconds(const Host& host, std::string_view variable, std::string_view value,
                    std::uint32_t mostSeconds, std::uint32_t defaultSeconds) {
  host.console.errorLine(std::string(kPrefix) + std::string(variable) + "=" + std::string(value) +
                         " is no whole number of seconds from 1 to " +
                         std::to_string(mostSeconds) + "; the limit stays " +
                         std::to_string(defaultSeconds) + " seconds");
}

void hintListKept(const Host& host, std::string_view listPath, std::int32_t namelessLines) {
  const bool one = namelessLines == 1;
  std::string lines = one ? "1 of its entry lines names"
                          : std::to_string(namelessLines) + " of its entry lines name";
  host.console.errorLine(std::string(kPrefix) + std::string(listPath) + " is kept: " + lines +
                         " no file (only a directory or drive before the description); mend " +
                         (one ? "the line" : "those lines") + " and toss the list again");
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
  std::string_view first = command.substr(0, command.find(' '));
  host.console.errorLine(std::string(kPrefix) + "the archiver command " + std::string(first) +
                         " was ended for writing a file beyond " +
                         std::to_string(limitBytes / 1024) +
                         " KiB, the most any archiver may write of one file");
}
