#include "host/dos_archivers.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::array<std::string_view, 2> kWanted = {"FILE_ID.DIZ", "DESC.SDI"};
constexpr std::size_t kBlockBytes = 64 * 1024;
// A program's listing of an archive is read up to this much: some thousands of members.
constexpr std::uint64_t kListingBytes = 1024 * 1024;
constexpr std::string_view kListingName = "/.mldlist";
// The library's extraction passed the decompressed bound.
constexpr int kBoundExit = 120;
// What a program that read nothing returns, as unzip says of a file that is no archive.
constexpr int kNotAnArchive = 9;
constexpr int kUnreadable = 2;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::size_t wantedIndex(std::string_view name) {
  return name == kWanted[0] ? 0 : 1;
}

bool isRegularFile(const std::string& path) {
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The member a program wrote under its stored name becomes the wanted name; anything but
// a regular file is left for the directory's clean-up.
void takeAsWanted(const std::string& destination, const std::string& stored,
                  std::string_view wanted) {
  std::string from = destination + "/" + stored;
  std::string to = destination + "/" + std::string(wanted);
  if (!isRegularFile(from) || from == to) return;
  (void)::rename(from.c_str(), to.c_str());
}

// ---- libarchive, in a worker child ----

// The library's reading of one archive, counted against the decompressed bound: what the
// members' data gave and what the format read of the (maybe decompressed) stream.
struct LibraryRead {
  archive* reader = nullptr;
  std::uint64_t boundBytes = 0;  // zero: none
  std::uint64_t memberBytes = 0;
  std::array<char, kBlockBytes> block = {};

  bool pastBound() const {
    if (boundBytes == 0) return false;
    la_int64_t streamBytes = archive_filter_bytes(reader, 0);
    std::uint64_t total = memberBytes + (streamBytes > 0 ? static_cast<std::uint64_t>(streamBytes) : 0);
    return total > boundBytes;
  }
};

enum class MemberData { kWhole, kCut, kFailed, kPastBound };

// Reads the member's data in blocks, whether or not it is kept, so that all the library
// decompresses is counted; writes at most capBytes of it to fd (none when fd < 0).
MemberData readMember(LibraryRead& read, int fd, std::uint64_t capBytes) {
  std::uint64_t written = 0;
  for (;;) {
    la_ssize_t got = archive_read_data(read.reader, read.block.data(), read.block.size());
    if (got < 0) return MemberData::kFailed;
    if (got == 0) return MemberData::kWhole;
    read.memberBytes += static_cast<std::uint64_t>(got);
    if (fd >= 0) {
      std::size_t take = static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(got), capBytes - written));
      if (::write(fd, read.block.data(), take) != static_cast<ssize_t>(take)) {
        return MemberData::kFailed;
      }
      written += take;
      if (written >= capBytes) return MemberData::kCut;  // a description cut there
    }
    if (read.pastBound()) return MemberData::kPastBound;
  }
}

// The report of a member the library could not read: "retry" with the format when a
// Debian program may read it, "unreadable" when none can; then the stored name and why.
void reportMember(std::string& report, archive* reader, archive_entry* entry,
                  const std::string& stored) {
  const char* why = archive_error_string(reader);
  std::string reason = why == nullptr ? "unreadable data" : why;
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  int format = archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK;
  const char* kind = archive_entry_is_encrypted(entry) ? "unreadable"
                     : format == ARCHIVE_FORMAT_ZIP   ? "retry zip"
                                                      : "retry other";
  report += std::string(kind) + " " + stored + "\t" + reason + "\n";
}

// Reads the archive with libarchive; writes each wanted regular member once, new, never
// through a link, cut at capBytes (zero: whole), and removes a member it could not read
// whole. The exit status as a program's: 0, kNotAnArchive, kUnreadable for a damaged
// archive, kBoundExit past the bound.
int extractInWorker(const std::string& archivePath, const std::string& destination,
                    std::uint64_t capBytes, std::uint64_t boundBytes, std::string& report) {
  if (capBytes == 0) capBytes = UINT64_MAX;
  LibraryRead read;
  read.reader = archive_read_new();
  read.boundBytes = boundBytes;
  archive_read_support_format_all(read.reader);
  archive_read_support_filter_all(read.reader);
  if (archive_read_open_filename(read.reader, archivePath.c_str(), kBlockBytes) != ARCHIVE_OK) {
    int exitStatus = read.pastBound() ? kBoundExit : kNotAnArchive;
    archive_read_free(read.reader);
    return exitStatus;
  }
  std::array<bool, kWanted.size()> taken = {};
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  int exitStatus = 0;
  while ((status = archive_read_next_header(read.reader, &entry)) == ARCHIVE_OK ||
         status == ARCHIVE_WARN) {
    if (read.pastBound()) {
      exitStatus = kBoundExit;
      break;
    }
    const char* member = archive_entry_pathname(entry);
    std::string stored = member == nullptr ? std::string() : std::string(member);
    std::string_view name = wantedDescriptionName(stored);
    int fd = -1;
    std::string target;
    if (!name.empty() && archive_entry_filetype(entry) == AE_IFREG &&
        !taken[wantedIndex(name)]) {
      target = destination + "/" + std::string(name);
      fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) taken[wantedIndex(name)] = true;
    }
    MemberData data = readMember(read, fd, capBytes);
    if (fd >= 0) {
      ::close(fd);
      // A partly written member is never a description.
      if (data == MemberData::kFailed || data == MemberData::kPastBound) {
        ::unlink(target.c_str());
        if (data == MemberData::kFailed) reportMember(report, read.reader, entry, stored);
      }
    }
    if (data == MemberData::kPastBound) {
      exitStatus = kBoundExit;
      break;
    }
    // A FILE_ID.DIZ read whole is the description whatever follows: the rest of the
    // archive is left unread.
    bool keptFileId = fd >= 0 && name == kWanted[0] &&
                      (data == MemberData::kWhole || data == MemberData::kCut);
    if (keptFileId) {
      status = ARCHIVE_EOF;
      break;
    }
  }
  if (exitStatus == 0 && status != ARCHIVE_EOF) {
    exitStatus = read.pastBound() ? kBoundExit : kUnreadable;
  }
  archive_read_free(read.reader);
  return exitStatus;
}

// The Debian program for a member the library could not read: unzip for ZIP (shrink,
// implode, reduce), unar for the others. It writes the member under its stored name.
SpawnResult retryWithProgram(Spawner& spawner, bool zip, const std::string& archivePath,
                             const std::string& destination, const std::string& stored,
                             const ChildLimits& limits) {
  // What it says goes into the one hint line, not onto the console.
  SpawnOptions options{{}, true, {}, true, limits};
  if (zip) {
    // A password that fits nothing: an encrypted member is skipped, never asked about.
    return spawner.run("unzip", {"-qq", "-o", "-P", "mld", archivePath, stored, "-d", destination},
                       options);
  }
  return spawner.run("unar", {"-q", "-f", "-D", "-nr", "-o", destination, archivePath, stored},
                     options);
}

DescriptionExtraction extractWithLibrary(Spawner& spawner, const std::string& archivePath,
                                         const std::string& destination,
                                         const ChildLimits& limits) {
  DescriptionExtraction out;
  std::string report;
  SpawnOptions options{{}, true, {}, false, limits};
  out.spawn = spawner.runWorker(
      [&](std::string& workerReport) {
        return extractInWorker(archivePath, destination, limits.fileSizeLimitBytes,
                               limits.decompressedLimitBytes, workerReport);
      },
      options, &report);
  if (!out.spawn.started || out.spawn.stoppedBy != ChildStop::kNone) return out;
  if (out.spawn.exitStatus == kBoundExit) {
    out.spawn.stoppedBy = ChildStop::kDecompressedLimit;
    return out;
  }
  std::size_t at = 0;
  while (at < report.size()) {
    std::size_t end = std::min(report.find('\n', at), report.size());
    std::string line = report.substr(at, end - at);
    at = end + 1;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    bool retry = line.rfind("retry ", 0) == 0;
    std::size_t nameAt = retry ? line.find(' ', 6) + 1 : std::string_view("unreadable ").size();
    std::string stored = line.substr(nameAt, tab - nameAt);
    std::string reason = line.substr(tab + 1);
    std::string_view wanted = wantedDescriptionName(stored);
    if (wanted.empty()) continue;
    if (retry) {
      bool zip = line.rfind("retry zip ", 0) == 0;
      SpawnResult again = retryWithProgram(spawner, zip, archivePath, destination, stored, limits);
      std::string written = destination + "/" + stored;
      if (again.started && again.exitStatus == 0 && again.stoppedBy == ChildStop::kNone &&
          isRegularFile(written)) {
        takeAsWanted(destination, stored, wanted);
        continue;
      }
      ::unlink(written.c_str());
      reason += std::string("; ") + (zip ? "unzip" : "unar") +
                (again.started ? " could not read it either" : " is not installed");
    }
    if (out.unreadable.empty()) out.unreadable = stored + " (" + reason + ")";
    if (out.spawn.exitStatus == 0) out.spawn.exitStatus = kUnreadable;
  }
  return out;
}

// ---- Debian's programs: a listing first, then the wanted names as stored ----

// Lists the archive with the program, its standard output into a file of the directory
// that is read and removed; the program's result and its lines.
SpawnResult listArchive(Spawner& spawner, const std::string& program,
                        const std::vector<std::string>& arguments,
                        const std::string& destination, const ChildLimits& limits,
                        std::vector<std::string>* lines) {
  SpawnOptions options;
  options.limits = limits;
  options.limits.fileSizeLimitBytes = kListingBytes;
  options.limits.watchedDirectory.clear();
  options.limits.directoryLimitBytes = 0;
  options.outputFile = destination + std::string(kListingName);
  SpawnResult result = spawner.run(program, arguments, options);
  int fd = ::open(options.outputFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  std::string text;
  if (fd >= 0) {
    std::array<char, kBlockBytes> block = {};
    ssize_t got = 0;
    while (text.size() < kListingBytes && (got = ::read(fd, block.data(), block.size())) > 0) {
      text.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
  }
  ::unlink(options.outputFile.c_str());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    at = end + 1;
  }
  return result;
}

// The member path an arj "v" listing line names: "001) PATH".
std::string arjPath(const std::string& line) {
  std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || line.compare(digits, 2, ") ") != 0) return {};
  return line.substr(digits + 2);
}

// The member name a nomarch listing line names: the name, blanks, a tab, the size.
std::string arcName(const std::string& line) {
  std::string name = line.substr(0, line.find('\t'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

struct Picked {
  std::string stored = {};
  std::string_view wanted = {};
};

// The first top-level member of each wanted name, as the listing spells it.
std::vector<Picked> pickWanted(const std::vector<std::string>& paths) {
  std::vector<Picked> picked;
  std::array<bool, kWanted.size()> seen = {};
  for (const std::string& path : paths) {
    std::string_view wanted = wantedDescriptionName(path);
    if (wanted.empty() || seen[wantedIndex(wanted)]) continue;
    seen[wantedIndex(wanted)] = true;
    picked.push_back(Picked{path, wanted});
  }
  return picked;
}

DescriptionExtraction extractWithProgram(Spawner& spawner, DosArchiver archiver,
                                         const std::string& archive,
                                         const std::string& destination,
                                         const ChildLimits& limits) {
  DescriptionExtraction out;
  std::vector<std::string> lines;
  std::vector<std::string> paths;
  switch (archiver) {
    case DosArchiver::kArj:
      out.spawn = listArchive(spawner, "arj", {"v", "-y", archive}, destination, limits, &lines);
      for (const std::string& line : lines) paths.push_back(arjPath(line));
      break;
    case DosArchiver::kArc:
      out.spawn = listArchive(spawner, "nomarch", {"-l", "-U", archive}, destination, limits,
                              &lines);
      for (const std::string& line : lines) paths.push_back(arcName(line));
      break;
    default:  // ZOO: lsar's first line names the archive and its format
      out.spawn = listArchive(spawner, "lsar", {"-nr", archive}, destination, limits, &lines);
      paths.assign(lines.begin() + std::min<std::size_t>(1, lines.size()), lines.end());
      break;
  }
  if (!out.spawn.started || out.spawn.exitStatus != 0 || out.spawn.stoppedBy != ChildStop::kNone) {
    return out;
  }
  std::vector<Picked> picked = pickWanted(paths);
  if (picked.empty()) return out;
  std::vector<std::string> names;
  for (const Picked& one : picked) names.push_back(one.stored);
  SpawnOptions options{{}, true, {}, false, limits};
  std::vector<std::string> arguments;
  switch (archiver) {
    case DosArchiver::kArj:
      // -p: each name is matched as the whole stored path, in its own case.
      arguments = {"e", "-y", "-p", archive, destination + "/"};
      arguments.insert(arguments.end(), names.begin(), names.end());
      out.spawn = spawner.run("arj", arguments, options);
      break;
    case DosArchiver::kArc:
      // nomarch writes into the current directory; -U keeps the stored names.
      options.workingDirectory = destination;
      arguments = {"-U", archive};
      arguments.insert(arguments.end(), names.begin(), names.end());
      out.spawn = spawner.run("nomarch", arguments, options);
      break;
    default:
      // -D: no directory named after an archive of several members.
      arguments = {"-q", "-f", "-D", "-nr", "-o", destination, archive};
      arguments.insert(arguments.end(), names.begin(), names.end());
      out.spawn = spawner.run("unar", arguments, options);
      break;
  }
  if (out.spawn.stoppedBy != ChildStop::kNone) return out;
  for (const Picked& one : picked) takeAsWanted(destination, one.stored, one.wanted);
  return out;
}

}  // namespace

std::string_view wantedDescriptionName(std::string_view memberPath) {
  while (memberPath.substr(0, 2) == "./") memberPath.remove_prefix(2);
  if (memberPath.find_first_of("/\\") != std::string_view::npos) return {};
  std::string name = upper(memberPath);
  for (std::string_view wanted : kWanted) {
    if (name == wanted) return wanted;
  }
  return {};
}

DosArchiver dosArchiverOf(std::string_view commandPart) {
  while (!commandPart.empty() && commandPart.front() == ' ') commandPart.remove_prefix(1);
  std::string_view word = commandPart.substr(0, commandPart.find(' '));
  std::size_t cut = word.find_last_of("\\/:");
  if (cut != std::string_view::npos) word.remove_prefix(cut + 1);
  std::string name = upper(word);
  for (std::string_view suffix : {std::string_view(".EXE"), std::string_view(".COM")}) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.resize(name.size() - suffix.size());
    }
  }
  if (name == "PKUNZIP" || name == "LHA" || name == "LHARC" || name == "RAR" || name == "UNRAR" ||
      name == "7Z" || name == "7ZA" || name == "7ZR") {
    return DosArchiver::kLibrary;
  }
  if (name == "ARJ") return DosArchiver::kArj;
  if (name == "PKXARC" || name == "PAK") return DosArchiver::kArc;
  if (name == "ZOO") return DosArchiver::kZoo;
  return DosArchiver::kNone;
}

const char* debianPackageOf(DosArchiver archiver) {
  switch (archiver) {
    case DosArchiver::kArj: return "arj";
    case DosArchiver::kArc: return "nomarch";
    case DosArchiver::kZoo: return "unar";
    default: return "";
  }
}

DescriptionExtraction extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                          const std::string& archiveHostPath,
                                          const std::string& destinationHostDir,
                                          const ChildLimits& limits) {
  switch (archiver) {
    case DosArchiver::kLibrary:
      return extractWithLibrary(spawner, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kArj:
    case DosArchiver::kArc:
    case DosArchiver::kZoo:
      return extractWithProgram(spawner, archiver, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kNone:
      break;
  }
  DescriptionExtraction none;
  none.spawn = SpawnResult{1, 0, true};
  return none;
}
