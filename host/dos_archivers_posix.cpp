#include "host/dos_archivers.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::string_view, 2> kWanted = {"FILE_ID.DIZ", "DESC.SDI"};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The wanted name an archive member stands for (its last path component, any case), or
// empty.
std::string_view wantedName(std::string_view member) {
  std::size_t slash = member.find_last_of("/\\");
  std::string base = upper(slash == std::string_view::npos ? member : member.substr(slash + 1));
  for (std::string_view name : kWanted) {
    if (base == name) return name;
  }
  return {};
}

// Reads the archive with libarchive; writes each wanted regular member once, new, never
// through a link, cut at capBytes (zero: whole).
SpawnResult extractWithLibrary(const std::string& archivePath, const std::string& destination,
                               std::uint64_t capBytes) {
  if (capBytes == 0) capBytes = UINT64_MAX;
  SpawnResult result{0, 0, true};
  archive* reader = archive_read_new();
  archive_read_support_format_all(reader);
  archive_read_support_filter_all(reader);
  if (archive_read_open_filename(reader, archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
    archive_read_free(reader);
    result.exitStatus = 9;  // as unzip says of a file that is no archive
    return result;
  }
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
    const char* member = archive_entry_pathname(entry);
    std::string_view name = member == nullptr ? std::string_view() : wantedName(member);
    if (name.empty() || archive_entry_filetype(entry) != AE_IFREG) continue;
    std::string target = destination + "/" + std::string(name);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) continue;  // the first of a name wins
    std::array<char, 8192> block = {};
    std::uint64_t written = 0;
    while (written < capBytes) {
      la_ssize_t got = archive_read_data(reader, block.data(), block.size());
      if (got <= 0) break;
      std::size_t take = static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(got), capBytes - written));
      if (::write(fd, block.data(), take) != static_cast<ssize_t>(take)) break;
      written += take;
    }
    ::close(fd);
  }
  if (status != ARCHIVE_EOF) result.exitStatus = 2;  // a damaged archive
  archive_read_free(reader);
  return result;
}

}  // namespace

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
  if (name == "PKUNZIP" || name == "LHA" || name == "LHARC" || name == "RAR" || name == "UNRAR") {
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

SpawnResult extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                const std::string& archiveHostPath,
                                const std::string& destinationHostDir,
                                const ChildLimits& limits) {
  switch (archiver) {
    case DosArchiver::kLibrary:
      return extractWithLibrary(archiveHostPath, destinationHostDir, limits.fileSizeLimitBytes);
    case DosArchiver::kArj:
      // The base directory ends in a separator; -y answers every question. ARJ matches
      // names by their case on Linux, so both spellings are asked for.
      return spawner.run("arj",
                         {"e", "-y", archiveHostPath, destinationHostDir + "/", "FILE_ID.DIZ",
                          "DESC.SDI", "file_id.diz", "desc.sdi"},
                         SpawnOptions{{}, true, limits});
    case DosArchiver::kArc:
      // nomarch extracts into the current directory; -U leaves the names as stored.
      return spawner.run("nomarch", {"-U", archiveHostPath, "FILE_ID.DIZ", "DESC.SDI"},
                         SpawnOptions{destinationHostDir, true, limits});
    case DosArchiver::kZoo:
      return spawner.run("unar", {"-q", "-f", "-o", destinationHostDir, archiveHostPath,
                                  "FILE_ID.DIZ", "DESC.SDI"},
                         SpawnOptions{{}, true, limits});
    case DosArchiver::kNone:
      break;
  }
  return SpawnResult{1, 0, true};
}
