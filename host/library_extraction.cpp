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

std::uint32_t crc32Of(std::uint32_t crc, const char* bytes, std::size_t count) {
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// An archive's bytes as they are, read in order through the library's raw format.
struct RawBytes {
  archive* reader = nullptr;
  std::array<char, kBlockBytes> block = {};
  std::size_t at = 0;
  std::size_t held = 0;

  bool take(std::size_t count, std::string* out) {
    while (count > 0) {
      if (at == held) {
        la_ssize_t got = archive_read_data(reader, block.data(), block.size());
        if (got <= 0) return false;
        at = 0;
        held = static_cast<std::size_t>(got);
      }
      std::size_t part = std::min(count, held - at);
      if (out != nullptr) out->append(block.data() + at, part);
      at += part;
      count -= part;
    }
    return true;
  }
};

std::uint32_t little(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The CRC-32 and the name that file header number `index` (from 0) of a RAR 1.5 to 4
// archive gives: the library does not compare a stored member's data with it. False when
// the headers cannot be walked that far.
bool rarFileCrc(const std::string& archivePath, std::size_t index, std::string* name,
                std::uint32_t* crc) {
  RawBytes raw;
  raw.reader = archive_read_new();
  archive_read_support_format_raw(raw.reader);
  archive_entry* entry = nullptr;
  bool found = false;
  std::string marker;
  if (archive_read_open_filename(raw.reader, archivePath.c_str(), kBlockBytes) == ARCHIVE_OK &&
      archive_read_next_header(raw.reader, &entry) == ARCHIVE_OK && raw.take(7, &marker) &&
      marker == std::string("Rar!\x1a\x07\x00", 7)) {
    std::size_t files = 0;
    for (;;) {
      std::string head;
      if (!raw.take(7, &head)) break;
      unsigned type = static_cast<unsigned char>(head[2]);
      std::uint32_t flags = little(head, 3, 2);
      std::uint32_t size = little(head, 5, 2);
      if (size < 7 || !raw.take(size - 7, &head) || type == 0x7B) break;
      std::uint64_t data = 0;
      if (type == 0x74) {
        bool high = (flags & 0x100u) != 0;
        std::size_t nameAt = high ? 40 : 32;
        if (head.size() < nameAt) break;
        data = little(head, 7, 4) | (high ? std::uint64_t{little(head, 32, 4)} << 32 : 0);
        if (files++ == index) {
          std::size_t length = std::min<std::size_t>(little(head, 26, 2), head.size() - nameAt);
          *name = head.substr(nameAt, length);
          name->resize(std::min(name->find('\0'), name->size()));
          *crc = little(head, 16, 4);
          found = true;
          break;
        }
      } else if ((flags & 0x8000u) != 0 && head.size() >= 11) {
        data = little(head, 7, 4);
      }
      if (data > 0 && !raw.take(static_cast<std::size_t>(data), nullptr)) break;
    }
  }
  archive_read_free(raw.reader);
  return found;
}

// Reads the member's data in blocks, whether or not it is kept, so that all the library
// decompresses is counted; writes at most capBytes of it to the file (none without one).
MemberData readMember(LibraryRead& read, MemberFile* file, std::uint64_t capBytes,
                      std::uint32_t* crc) {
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
      *crc = crc32Of(*crc, read.block.data(), take);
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
  std::size_t entryIndex = 0;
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
    std::uint32_t crc = 0;
    MemberData data = readMember(read, file.get(), capBytes, &crc);
    file.reset();
    if (kept && data == MemberData::kWhole &&
        (archive_format(read.reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAR &&
        archive_format(read.reader) != ARCHIVE_FORMAT_RAR_V5) {
      // The library checks no stored RAR member against its CRC: its header is read here.
      std::string headerName;
      std::uint32_t headerCrc = 0;
      if (!rarFileCrc(archivePath, entryIndex, &headerName, &headerCrc) ||
          headerName != stored || headerCrc != crc) {
        removeMemberFile(target);
        report += "retry other " + stored + "\tRAR CRC does not match\n";
        kept = false;
        data = MemberData::kFailed;
      }
    }
    ++entryIndex;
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
    // The archive's own headers could not be read (damaged, or its names encrypted).
    const char* why = archive_error_string(read.reader);
    if (exitStatus == kUnreadable && why != nullptr) {
      std::string reason = why;
      std::replace(reason.begin(), reason.end(), '\n', ' ');
      report += "archive\t" + reason + "\n";
    }
  }
  archive_read_free(read.reader);
  return exitStatus;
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
    if (line.rfind("archive\t", 0) == 0) {
      out.archiveUnreadable = line.substr(tab + 1);
      continue;
    }
    bool retry = line.rfind("retry ", 0) == 0;
    std::size_t nameAt = retry ? line.find(' ', 6) + 1 : std::string_view("unreadable ").size();
    std::string stored = line.substr(nameAt, tab - nameAt);
    std::string reason = line.substr(tab + 1);
    std::string_view wanted = wantedDescriptionName(stored);
    if (wanted.empty()) continue;
    if (retry) {
      bool zip = line.rfind("retry zip ", 0) == 0;
      std::string why;
      if (retryWithProgram(spawner, zip, archivePath, destination, stored, wanted, limits, &why)) {
        continue;
      }
      reason += "; " + why;
    }
    if (out.unreadable.empty()) out.unreadable = stored + " (" + reason + ")";
    if (out.spawn.exitStatus == 0) out.spawn.exitStatus = kUnreadable;
  }
  return out;
}
