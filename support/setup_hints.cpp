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
