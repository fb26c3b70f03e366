#include "toss/entry_checks.h"

#include <vector>

#include "console/activity_log.h"
#include "host/dos_names.h"
#include "support/text_helpers.h"

namespace {

constexpr std::uint8_t kPresentFlags = FileFlag::kAlways8 | FileFlag::kAlways32;
constexpr std::uint8_t kOfflineFlags = kPresentFlags | FileFlag::kOffline;

// The listed file is always looked for in the area's file directory, wherever the list
// itself came from.
Text listedFilePath(const TossState& state) { return state.area.fileDir + state.entryName; }

std::uint8_t optionFlags(const RunOptions& options) {
  std::uint8_t flags = 0;
  if (options.defaultFlagV != 0) flags |= FileFlag::kV;
  if (options.defaultFlagF != 0) flags |= FileFlag::kF;
  if (options.defaultFlagN != 0) flags |= FileFlag::kN;
  return flags;
}


// Name, description and uploader of a record built from the list entry.
void fillFromEntry(TossState& state, std::uint8_t flags) {
  FileRecord& record = state.fileRec;
  record.name = state.entryName;
  record.description = state.descLines[1];
  record.uploader = state.context.options.uploaderName;
  record.flags = static_cast<std::uint8_t>(flags | optionFlags(state.context.options));
  record.extDescIndex = -1;
}

DateTime dateTimeOf(const DosStamp& stamp) {
  return DateTime{stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second};
}

// Points: pointsPerBlock for every whole block of kbPerPointBlock kilobytes, in 16 bits.
std::uint16_t pointsFor(std::uint64_t sizeBytes, const HostConfig& config) {
  if (config.pointMode != 2 || config.kbPerPointBlock == 0) return 0;
  std::uint32_t blockBytes = static_cast<std::uint32_t>(config.kbPerPointBlock) * 1024u;
  std::uint16_t blocks = static_cast<std::uint16_t>(sizeBytes / blockBytes);
  // The product is taken in 32 unsigned bits: two 16-bit values would multiply as int,
  // which 65535 x 65535 overflows.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(blocks) * config.pointsPerBlock);
}

}  // namespace

bool nameCanBeOnDisk(std::string_view entryName) {
  return entryName.find('/') == std::string_view::npos;
}

const NameFacts& listedNameFacts(TossState& state, std::string_view name) {
  // Asked by every step of the entry: the path is compared in its two parts, and built
  // only for the one look.
  std::string_view dir = state.area.fileDir.view();
  const std::string& seen = state.lookedAtPath;
  bool same = state.lookedAt && seen.size() == dir.size() + name.size() &&
              seen.compare(0, dir.size(), dir) == 0 &&
              seen.compare(dir.size(), name.size(), name) == 0;
  if (!same) {
    std::string path;
    path.reserve(dir.size() + name.size());
    path.append(dir).append(name);
    state.lookedAt = state.context.host.files.nameFacts(path);
    state.lookedAtPath = std::move(path);
  }
  return *state.lookedAt;
}

void noteListedFileGone(TossState& state) {
  if (state.lookedAt) *state.lookedAt = NameFacts{};
}

void forgetListedFile(TossState& state) {
  state.lookedAt.reset();
  state.lookedAtPath.clear();
}

bool checkMissingFile(TossState& state) {
  Text path = listedFilePath(state);
  if (nameCanBeOnDisk(state.entryName) &&
      listedNameFacts(state, state.entryName.view()).opensForReadWrite) {
    return false;
  }

  if (state.context.options.importMissing == 0) {
    logEvent(state.context, LogStatus::kProblem, ("file does not exist: " + path).view());
    logEvent(state.context, LogStatus::kProgress, ("Skipping entry: " + state.entryName).view());
    state.targetRecord = EntryRoute::skipMissing();
    return true;
  }

  resetEntry(state);
  fillFromEntry(state, kOfflineFlags);
  FileRecord& record = state.fileRec;
  record.size = 0;
  record.fileDate = 0;
  record.points = 0;
  record.reservedA = 0;
  record.reservedB = 0;
  record.reservedC = 0;
  padFileName(record.name);
  state.targetRecord = state.targetRecord.offline();
  logEvent(state.context, LogStatus::kProblem, ("file does not exist: " + path).view());
  logEvent(state.context, LogStatus::kProgress, ("Making offline entry for: " + state.entryName).view());
  return true;
}

void takeFileFacts(TossState& state) {
  resetEntry(state);
  fillFromEntry(state, kPresentFlags);
  FileRecord& record = state.fileRec;

  // Hidden files are not returned by the search: such a file keeps size 145 and the
  // upload date. A failed search counts as finding nothing. A name with wildcards is
  // searched for, as it may match several files; a plain name takes the entry's facts.
  std::vector<DirEntry> found;
  std::string_view name = state.entryName.view();
  if (!nameCanBeOnDisk(name) || name.find_first_of("*?") != std::string_view::npos) {
    if (!state.context.host.files.findFiles(listedFilePath(state).view(), &found).ok()) {
      found.clear();
    }
  } else if (const NameFacts& facts = listedNameFacts(state, name);
             facts.isFile() && facts.searchable) {
    found.push_back(DirEntry{std::string(name), facts.sizeBytes, facts.stamp});
  }
  std::uint64_t sizeBytes = static_cast<std::uint32_t>(record.size);
  for (const DirEntry& match : found) {
    sizeBytes = match.sizeBytes;
    // The record's size field holds 32 bits: a larger file keeps the low 32 bits, as the
    // DOS run time stores a size.
    record.size = static_cast<std::int32_t>(static_cast<std::uint32_t>(match.sizeBytes));
    // A date that Unix seconds cannot hold leaves the field as it was.
    toUnixTime(dateTimeOf(match.stamp), record.fileDate, state.tzCache,
               state.context.host.environment);
  }

  record.points = pointsFor(sizeBytes, state.context.config);
  record.reservedA = 0;
  record.reservedB = 0;
  record.reservedC = 0;
  padFileName(record.name);
  ++state.filesFound;
}
