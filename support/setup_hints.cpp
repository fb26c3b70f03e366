#include "support/setup_hints.h"

#include <string>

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
                         " is not mapped; set MLDDRIVES, for example MLDDRIVES='" + letter +
                         "=/srv/bbs'");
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
                         " ran a program that is not installed (the shell's exit 127); install "
                         "it, for example Debian's unzip or arj package");
}

void hintDebianPackage(const Host& host, std::string_view dosName, std::string_view package) {
  host.console.errorLine(std::string(kPrefix) + std::string(dosName) +
                         " in ARCHIVE.DAT is carried out by Debian's " + std::string(package) +
                         " program, which is not installed: apt-get install " +
                         std::string(package));
}

void hintArchiverStopped(const Host& host, std::string_view command, ChildStop stop,
                         const ChildLimits& limits) {
  std::string_view first = command.substr(0, command.find(' '));
  const std::uint32_t seconds = limits.timeLimitMs / 1000;
  std::string what = stop == ChildStop::kTimeLimit
                         ? "ran for more than " + std::to_string(seconds) +
                               (seconds == 1 ? " second" : " seconds") +
                               " (MLDARCTIME sets the limit)"
                         : "wrote more than " + std::to_string(limits.directoryLimitBytes / 1024) +
                               " KiB into the extraction directory";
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
