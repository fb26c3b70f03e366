// The library's way of extracting the descriptions: libarchive in a worker, and a member
// it cannot read handed to the program for the format.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "host/dos_extraction.h"

namespace {

constexpr auto kWanted = kWantedDescriptions;
constexpr std::size_t kBlockBytes = kExtractionBlockBytes;
// The library's extraction passed the decompressed bound.
constexpr int kBoundExit = 120;
// What a program that read nothing returns, as unzip says of a file that is no archive.
constexpr int kNotAnArchive = 9;
constexpr int kUnreadable = 2;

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
// decompresses is counted; writes at most capBytes of it to the file (none without one).
MemberData readMember(LibraryRead& read, MemberFile* file, std::uint64_t capBytes) {
  std::uint64_t written = 0;
  for (;;) {
    la_ssize_t got = archive_read_data(read.reader, read.block.data(), read.block.size());
    if (got < 0) return MemberData::kFailed;
    if (got == 0) return MemberData::kWhole;
    read.memberBytes += static_cast<std::uint64_t>(got);
    if (file != nullptr) {
      std::size_t take = static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(got), capBytes - written));
      if (!file->write(read.block.data(), take)) return MemberData::kFailed;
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
    int exitStatus = read.pastBound()                        ? kBoundExit
                     : archive_errno(read.reader) == ENOMEM ? Spawner::kWorkerOutOfMemoryExit
                                                            : kNotAnArchive;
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
    std::unique_ptr<MemberFile> file;
    std::string target;
    if (!name.empty() && archive_entry_filetype(entry) == AE_IFREG &&
        !taken[wantedIndex(name)]) {
      target = destination + "/" + std::string(name);
      file = createMemberFile(target);
      if (file != nullptr) taken[wantedIndex(name)] = true;
    }
    bool kept = file != nullptr;
    MemberData data = readMember(read, file.get(), capBytes);
    file.reset();
    if (kept) {
      // A partly written member is never a description.
      if (data == MemberData::kFailed || data == MemberData::kPastBound) {
        removeMemberFile(target);
        if (data == MemberData::kFailed) reportMember(report, read.reader, entry, stored);
      }
    }
    if (data == MemberData::kPastBound) {
      exitStatus = kBoundExit;
      break;
    }
    if (data == MemberData::kFailed && archive_errno(read.reader) == ENOMEM) {
      exitStatus = Spawner::kWorkerOutOfMemoryExit;  // the worker's memory ran out
      break;
    }
    // A FILE_ID.DIZ read whole is the description whatever follows: the rest of the
    // archive is left unread.
    bool keptFileId = kept && name == kWanted[0] &&
                      (data == MemberData::kWhole || data == MemberData::kCut);
    if (keptFileId) {
      status = ARCHIVE_EOF;
      break;
    }
  }
  if (exitStatus == 0 && status != ARCHIVE_EOF) {
    exitStatus = read.pastBound()                        ? kBoundExit
                 : archive_errno(read.reader) == ENOMEM ? Spawner::kWorkerOutOfMemoryExit
                                                        : kUnreadable;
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

}  // namespace

std::size_t wantedIndex(std::string_view wanted) {
  return wanted == kWantedDescriptions[0] ? 0 : 1;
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
      removeMemberFile(written);
      reason += std::string("; ") + (zip ? "unzip" : "unar") +
                (again.started ? " could not read it either" : " is not installed");
    }
    if (out.unreadable.empty()) out.unreadable = stored + " (" + reason + ")";
    if (out.spawn.exitStatus == 0) out.spawn.exitStatus = kUnreadable;
  }
  return out;
}
