#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/dos_extraction.h"

namespace {

constexpr auto kWanted = kWantedDescriptions;
// A program's listing of an archive is read up to this much: some thousands of members.
constexpr std::uint64_t kListingBytes = 1024 * 1024;
constexpr std::string_view kListingName = "/.mldlist";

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
    std::array<char, kExtractionBlockBytes> block = {};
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

}  // namespace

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
