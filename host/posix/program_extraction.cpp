#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/dos_extraction.h"

namespace {

constexpr auto kWanted = kWantedDescriptions;
// A program's listing of an archive is read up to this much: some thousands of members.
constexpr std::uint64_t kListingBytes = 1024 * 1024;
// What is kept of what a program says about its run: enough for its reasons.
constexpr std::uint64_t kSaidBytes = 16 * 1024;
constexpr std::string_view kListingName = "/.mldlist";
constexpr std::string_view kSaidName = "/.mldsaid";
constexpr std::string_view kOneMemberName = "/.mldone.arc";
// The ARC headers walked before the archive counts as one whose listing is too long.
constexpr std::size_t kArcMembersWalked = 65536;
// A packed description member larger than this is not copied out for nomarch.
constexpr std::uint64_t kArcMemberBytes = 256 * 1024;

// What a file of the directory holds, up to the bytes given; it is removed.
std::string takeFile(const std::string& path, std::uint64_t most) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    std::array<char, kExtractionBlockBytes> block = {};
    ssize_t got = 0;
    while (text.size() < most && (got = ::read(fd, block.data(), block.size())) > 0) {
      text.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
  }
  ::unlink(path.c_str());
  if (text.size() > most) text.resize(most);
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// What a program said, without the paths it was given (the archive's, the private
// directory's), so that no word of a path is read as a reason.
std::string withoutPaths(std::string said, const std::vector<std::string>& arguments,
                         const std::string& destination) {
  std::vector<std::string> paths = {destination};
  for (const std::string& argument : arguments) {
    if (argument.find('/') != std::string::npos) paths.push_back(argument);
  }
  // The longest first, so that a path inside another goes with it.
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& path : paths) {
    for (std::size_t at = said.find(path); at != std::string::npos; at = said.find(path, at)) {
      said.erase(at, path.size());
    }
  }
  return said;
}

// A program's run with what it said: its standard error, and for an extraction its
// standard output too, kept in a file of the directory and never shown on the console.
struct ProgramRun {
  SpawnResult spawn = {};
  std::string said = {};
};

// Lists the archive with the program, its standard output into a file of the directory
// that is read and removed; the program's result, what it said and its lines.
ProgramRun listArchive(Spawner& spawner, const std::string& program,
                       const std::vector<std::string>& arguments, const std::string& destination,
                       const ChildLimits& limits, std::vector<std::string>* lines) {
  SpawnOptions options;
  options.limits = limits;
  options.limits.fileSizeLimitBytes = kListingBytes;
  options.limits.watchedDirectory.clear();
  options.limits.directoryLimitBytes = 0;
  options.outputFile = destination + std::string(kListingName);
  options.errorFile = destination + std::string(kSaidName);
  ProgramRun run;
  run.spawn = spawner.run(program, arguments, options);
  *lines = linesOf(takeFile(options.outputFile, kListingBytes));
  run.said = withoutPaths(takeFile(options.errorFile, kSaidBytes), arguments, destination);
  return run;
}

// Runs an extraction with all the program says kept off the console.
ProgramRun extractKept(Spawner& spawner, const std::string& program,
                       const std::vector<std::string>& arguments, const std::string& destination,
                       const std::string& workingDirectory, const ChildLimits& limits) {
  SpawnOptions options;
  options.limits = limits;
  options.workingDirectory = workingDirectory;
  options.outputFile = destination + std::string(kSaidName);
  options.errorFile = options.outputFile;
  ProgramRun run;
  run.spawn = spawner.run(program, arguments, options);
  run.said = withoutPaths(takeFile(options.outputFile, kSaidBytes), arguments, destination);
  return run;
}

bool says(const std::string& said, std::string_view word) {
  std::string lower(said);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find(word) != std::string::npos;
}

// Why a program's run failed, from what it said (its words carry paths of the private
// directory, so they are summed up rather than repeated).
std::string whyFailed(const std::string& program, const ProgramRun& run) {
  if (says(run.said, "password") || says(run.said, "encrypt") || says(run.said, "garble")) {
    return program + ": encrypted";
  }
  if (says(run.said, "crc") || says(run.said, "checksum")) {
    return program + ": the CRC does not match";
  }
  return program + " ended with exit status " + std::to_string(run.spawn.exitStatus);
}

// The member path an arj "v" listing line names: "001) PATH", and its number.
std::string arjPath(const std::string& line, std::string* number) {
  std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || line.compare(digits, 2, ") ") != 0) return {};
  *number = line.substr(0, digits);
  return line.substr(digits + 2);
}

struct Picked {
  std::string stored = {};
  std::string_view wanted = {};
  // How the program is asked for exactly this member: arj's sequence number, unar's
  // index; empty for the ARC copy.
  std::string select = {};
};

// Keeps a listed member when it is the first top-level one of a wanted name.
void pickWanted(std::vector<Picked>& picked, std::array<bool, kWanted.size()>& seen,
                const std::string& path, std::string select) {
  std::string_view wanted = wantedDescriptionName(path);
  if (wanted.empty() || seen[wantedIndex(wanted)]) return;
  seen[wantedIndex(wanted)] = true;
  picked.push_back(Picked{path, wanted, std::move(select)});
}

std::uint32_t little(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// An ARC member as the archive holds it: where its header starts and how long header
// and packed data are together.
struct ArcMember {
  std::string name = {};
  off_t at = 0;
  std::uint64_t bytes = 0;
};

// Walks the ARC (or PAK) headers from the start of the file to the end mark: the first
// top-level member of each wanted name. False with *why when the file is no ARC archive
// or holds more headers than are walked.
bool walkArc(const std::string& archive, std::vector<ArcMember>* members,
             std::vector<Picked>* picked, std::string* why) {
  int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = "it cannot be opened";
    return false;
  }
  std::array<bool, kWanted.size()> seen = {};
  off_t at = 0;
  bool ended = false;
  for (std::size_t walked = 0; walked < kArcMembersWalked && !ended; ++walked) {
    std::array<unsigned char, 29> header = {};
    ssize_t got = ::pread(fd, header.data(), header.size(), at);
    // The end mark, or the file's end where the next header would start (an archive
    // some ARC programs wrote without its mark).
    if ((got >= 2 && header[0] == 0x1A && header[1] == 0) || (got == 0 && walked > 0)) {
      ended = true;
      break;
    }
    std::size_t length = got >= 2 && header[1] == 1 ? 25 : 29;
    if (got < static_cast<ssize_t>(length) || header[0] != 0x1A) break;
    std::string name(reinterpret_cast<const char*>(&header[2]), 13);
    name.resize(std::min(name.find('\0'), std::size_t{12}));
    std::uint64_t packed = little(&header[15], 4);
    members->push_back(ArcMember{name, at, length + packed});
    pickWanted(*picked, seen, name, std::to_string(members->size() - 1));
    at += static_cast<off_t>(length + packed);
  }
  ::close(fd);
  if (!ended) {
    *why = members->size() >= kArcMembersWalked
               ? "it holds more than " + std::to_string(kArcMembersWalked) +
                     " members, the most that are looked through"
               : "its headers end before the end mark";
    return false;
  }
  return true;
}

// A new archive of the one member, for nomarch, which takes every member of a name and
// keeps the last: its header and data as they are, then the end mark.
bool copyArcMember(const std::string& archive, const ArcMember& member, const std::string& copy) {
  if (member.bytes > kArcMemberBytes) return false;
  int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes(static_cast<std::size_t>(member.bytes), '\0');
  ssize_t got = ::pread(fd, bytes.data(), bytes.size(), member.at);
  ::close(fd);
  if (got != static_cast<ssize_t>(bytes.size())) return false;
  bytes += std::string("\x1A\x00", 2);
  std::unique_ptr<MemberFile> file = createMemberFile(copy);
  return file != nullptr && file->write(bytes.data(), bytes.size());
}

// The outcome of one member's extraction: it is left whole under its stored name, or
// nothing of it is left and *why says why (an extraction ended at a limit leaves *why
// empty: the caller names the limit).
bool tookWhole(const ProgramRun& run, const std::string& program, const std::string& written,
               const ChildLimits& limits, std::string* why) {
  const SpawnResult& spawn = run.spawn;
  if (spawn.started && spawn.stoppedBy == ChildStop::kNone && spawn.exitStatus == 0 &&
      isRegularFile(written)) {
    return true;
  }
  // What a failed program wrote is partly written at best.
  removeMemberFile(written);
  if (!spawn.started || spawn.stoppedBy != ChildStop::kNone) {
    why->clear();
  } else if (spawn.endedByFileSize) {
    *why = program + ": larger than " + std::to_string(limits.fileSizeLimitBytes / 1024) +
           " KiB, the most any archiver may write of one file";
  } else if (spawn.exitStatus == 0) {
    *why = program + " left no file of the name";
  } else {
    *why = whyFailed(program, run);
  }
  return false;
}

// unar's listing (lsar: a line naming the archive and its format, then one path per
// member in the order of the indexes unar takes) and the first top-level member of each
// wanted name, or of the one given.
ProgramRun listForUnar(Spawner& spawner, const std::string& archive,
                       const std::string& destination, const ChildLimits& limits,
                       std::string_view only, std::vector<Picked>* picked) {
  std::vector<std::string> lines;
  ProgramRun run = listArchive(spawner, "lsar", {"-nr", archive}, destination, limits, &lines);
  std::array<bool, kWanted.size()> seen = {};
  for (std::size_t line = 1; line < lines.size(); ++line) {
    if (!only.empty() && wantedDescriptionName(lines[line]) != only) continue;
    pickWanted(*picked, seen, lines[line], std::to_string(line - 1));
  }
  return run;
}

ProgramRun unarOne(Spawner& spawner, const std::string& archive, const std::string& destination,
                   const Picked& one, const ChildLimits& limits) {
  // -D: no directory named after an archive of several members; -i: the member by its
  // index, so that of two of one name the first is taken.
  return extractKept(spawner, "unar",
                     {"-q", "-f", "-D", "-nr", "-i", "-o", destination, archive, one.select},
                     destination, {}, limits);
}

}  // namespace

DescriptionExtraction extractWithProgram(Spawner& spawner, DosArchiver archiver,
                                         const std::string& archive,
                                         const std::string& destination,
                                         const ChildLimits& limits) {
  DescriptionExtraction out;
  std::vector<Picked> picked;
  std::vector<ArcMember> arcMembers;
  ProgramRun listed;
  std::string program;
  switch (archiver) {
    case DosArchiver::kArj: {
      program = "arj";
      std::vector<std::string> lines;
      listed = listArchive(spawner, "arj", {"v", "-y", archive}, destination, limits, &lines);
      std::array<bool, kWanted.size()> seen = {};
      for (const std::string& line : lines) {
        std::string number;
        std::string path = arjPath(line, &number);
        if (!path.empty()) pickWanted(picked, seen, path, number);
      }
      break;
    }
    case DosArchiver::kArc: {
      // nomarch's listing says whether it reads the archive at all; the members are
      // then found by walking the headers, where each one lies.
      program = "nomarch";
      std::vector<std::string> lines;
      listed = listArchive(spawner, "nomarch", {"-l", "-U", archive}, destination, limits, &lines);
      break;
    }
    default:
      program = "lsar";
      listed = listForUnar(spawner, archive, destination, limits, {}, &picked);
      break;
  }
  out.spawn = listed.spawn;
  if (!out.spawn.started || out.spawn.stoppedBy != ChildStop::kNone) return out;
  if (out.spawn.endedByFileSize) {
    // The listing's own limit, not the one of the files an archiver writes.
    out.spawn.endedByFileSize = false;
    out.archiveUnreadable = program + ": its listing passed " +
                            std::to_string(kListingBytes / 1024) +
                            " KiB, the most that is read of one";
    return out;
  }
  if (out.spawn.exitStatus != 0) {
    out.archiveUnreadable = whyFailed(program, listed);
    return out;
  }
  if (archiver == DosArchiver::kArc && !walkArc(archive, &arcMembers, &picked, &out.archiveUnreadable)) {
    out.spawn.exitStatus = 2;
    return out;
  }
  for (const Picked& one : picked) {
    ProgramRun run;
    std::string extractor;
    switch (archiver) {
      case DosArchiver::kArj:
        // -#: the member by its number in the listing, so that of two of one name the
        // first is taken.
        extractor = "arj";
        run = extractKept(spawner, "arj", {"e", "-y", archive, destination + "/", "-#", one.select},
                          destination, {}, limits);
        break;
      case DosArchiver::kArc: {
        // nomarch writes into the current directory; -U keeps the stored name.
        extractor = "nomarch";
        const std::string copy = destination + std::string(kOneMemberName);
        const ArcMember& member = arcMembers[std::stoul(one.select)];
        if (!copyArcMember(archive, member, copy)) {
          removeMemberFile(copy);
          out.unreadable = one.stored + " (larger than " + std::to_string(kArcMemberBytes / 1024) +
                           " KiB packed, or unreadable)";
          out.spawn.exitStatus = 2;
          return out;
        }
        run = extractKept(spawner, "nomarch", {"-U", copy.substr(destination.size() + 1)},
                          destination, destination, limits);
        removeMemberFile(copy);
        break;
      }
      default:
        extractor = "unar";
        run = unarOne(spawner, archive, destination, one, limits);
        break;
    }
    std::string why;
    if (!tookWhole(run, extractor, destination + "/" + one.stored, limits, &why)) {
      out.spawn = run.spawn;
      if (why.empty()) return out;  // not started, or ended at a limit: the caller says so
      out.spawn.endedByFileSize = false;
      if (out.spawn.exitStatus == 0) out.spawn.exitStatus = 2;
      out.unreadable = one.stored + " (" + why + ")";
      return out;
    }
    takeAsWanted(destination, one.stored, one.wanted);
  }
  return out;
}

bool retryWithProgram(Spawner& spawner, bool zip, const std::string& archive,
                      const std::string& destination, const std::string& stored,
                      std::string_view wanted, const ChildLimits& limits, std::string* why) {
  const std::string program = zip ? "unzip" : "unar";
  const std::string notInstalled = program + " is not installed";
  const std::string couldNot = program + " could not read it either";
  ProgramRun run;
  std::string written = destination + "/" + stored;
  if (zip) {
    // A password that fits nothing: an encrypted member is skipped, never asked about.
    // -n: of two members of one name the first is written and the second left.
    run = extractKept(spawner, "unzip",
                      {"-qq", "-n", "-P", "mld", archive, stored, "-d", destination}, destination,
                      {}, limits);
  } else {
    std::vector<Picked> picked;
    ProgramRun listed = listForUnar(spawner, archive, destination, limits, wanted, &picked);
    if (!listed.spawn.started || listed.spawn.exitStatus != 0 ||
        listed.spawn.stoppedBy != ChildStop::kNone || picked.empty()) {
      *why = listed.spawn.started ? couldNot : notInstalled;
      return false;
    }
    written = destination + "/" + picked.front().stored;
    run = unarOne(spawner, archive, destination, picked.front(), limits);
  }
  std::string reason;
  if (!tookWhole(run, program, written, limits, &reason)) {
    *why = run.spawn.started ? couldNot : notInstalled;
    return false;
  }
  takeAsWanted(destination, written.substr(destination.size() + 1), wanted);
  return true;
}
