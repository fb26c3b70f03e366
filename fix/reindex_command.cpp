#include "fix/reindex_command.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_writer.h"
#include "driver/installation_lock.h"
#include "driver/option_defaults.h"
#include "fix/file_index_rebuild.h"
#include "records/host_config.h"
#include "run/config_file.h"
#include "run/run_options.h"
#include "support/file_io.h"
#include "support/identity.h"
#include "support/run_end.h"
#include "support/text_helpers.h"
#include "view/shown_text.h"

namespace {

constexpr std::string_view kUsage[] = {
    "usage: mldfix [--data DIR] reindex [-n]",
    "       mldfix --help | --version",
};

int usage(Host& host) {
  for (std::string_view line : kUsage) host.console.errorLine(line);
  return FixExit::kFailed;
}

void say(Host& host, std::string_view line) { writePlainLine(host.console, line); }

int fail(Host& host, const std::string& line) {
  host.console.flush();
  host.console.errorLine("mldfix: " + line);
  return FixExit::kFailed;
}

std::string dosError(const Status& status) {
  return "DOS error " + std::to_string(status.code);
}

bool isMissing(const Status& status) {
  return status.code == DosError::kFileNotFound || status.code == DosError::kPathNotFound;
}

// The data directory: --data, else CONFIG.QV's, found as melditor finds it.
bool findDataDir(Host& host, const std::string& given, std::string* dataDir) {
  if (!given.empty()) {
    *dataDir = given;
    if (!endsWithSeparator(*dataDir)) *dataDir += separatorFor(*dataDir);
    return true;
  }
  ConfigLocation location = findHostConfig(host);
  if (!location.present) {
    fail(host, "cannot locate CONFIG.QV (set QUORVANE, or give --data DIR)");
    return false;
  }
  HostConfig config;
  Status status = readHostConfig(host.files, location.path, &config);
  if (!status.ok()) {
    fail(host, "cannot read CONFIG.QV (" + status.operation + "): " + location.path.str());
    return false;
  }
  *dataDir = config.dataDir.str();
  return true;
}

// FILES.IDX as it stands: its bytes and its facts, to see before it is replaced that
// nothing wrote it meanwhile. A missing index is no failure.
struct PresentIndex {
  bool present = false;
  FileFacts facts = {};
  std::vector<std::uint8_t> bytes = {};
};

Status readPresentIndex(FileSystem& files, const std::string& path, PresentIndex* out,
                        std::string* why) {
  Status status = files.facts(path, &out->facts);
  if (isMissing(status)) return Status::success();
  if (status.ok() && !out->facts.regular) {
    *why = "FILES.IDX is not a file";
    return Status::failure(DosError::kAccessDenied, "open", path);
  }
  std::unique_ptr<File> file;
  if (status.ok()) status = files.open(path, OpenMode::kRead, &file);
  if (status.ok()) status = file->facts(&out->facts);
  if (status.ok()) {
    out->bytes.resize(static_cast<std::size_t>(out->facts.sizeBytes));
    std::size_t got = 0;
    status = readFully(*file, 0, out->bytes, &got);
    if (status.ok() && got != out->bytes.size()) {
      status = Status::failure(DosError::kDiskRead, "read", path);
    }
  }
  if (!status.ok()) {
    *why = "cannot read FILES.IDX (" + dosError(status) + ")";
    return status;
  }
  out->present = true;
  return status;
}

std::string areaText(const RebuiltIndex& rebuilt, std::int16_t area) {
  const bool known = area >= 0 && static_cast<std::size_t>(area) < rebuilt.areaNames.size();
  return "area " + std::to_string(area) + " (" +
         (known ? rebuilt.areaNames[static_cast<std::size_t>(area)] : std::string("no such area")) +
         ")";
}

std::string changeLine(const RebuiltIndex& rebuilt, const IndexChange& change) {
  std::string name = shown(dosFileName(change.entry.nameView()), TextForm{});
  switch (change.kind) {
    case IndexChange::Kind::kAdded: return "added   " + name + ", " + areaText(rebuilt, change.entry.area);
    case IndexChange::Kind::kRemoved:
      return "removed " + name + ", " + areaText(rebuilt, change.entry.area);
    case IndexChange::Kind::kMoved:
      return "moved   " + name + " from " + areaText(rebuilt, change.fromArea) + " to " +
             areaText(rebuilt, change.entry.area);
  }
  return {};
}

// "2 added, 1 removed, 1 moved", or the same records in another order when none.
std::string changeCounts(const std::vector<IndexChange>& changes) {
  std::size_t counts[3] = {0, 0, 0};
  for (const IndexChange& change : changes) ++counts[static_cast<int>(change.kind)];
  if (changes.empty()) return "same records, another order or header";
  return std::to_string(counts[0]) + " added, " + std::to_string(counts[1]) + " removed, " +
         std::to_string(counts[2]) + " moved";
}

// The name a new file is written under in the data directory before it takes its own:
// "~MLD0001.TMP", the first number free.
constexpr int kMostPartialNames = 99;
constexpr std::string_view kPartialPattern = "~MLD????.TMP";

std::string partialName(int number) {
  std::string digits = std::to_string(number);
  return "~MLD" + std::string(4 - digits.size(), '0') + digits + ".TMP";
}

// Writes the bytes under a name of their own in dir, then gives them the target's name in
// one rename that replaces what stood there; before that rename, check may refuse (a
// failure). A signal that ends the program meanwhile takes the new file away, and so does
// a failure.
Status writeInPlace(FileSystem& files, const std::string& dir, const std::string& target,
                    std::span<const std::uint8_t> bytes,
                    const std::function<Status()>& check = {}) {
  std::unique_ptr<File> file;
  std::string temp;
  Status status = Status::success();
  for (int number = 1; number <= kMostPartialNames; ++number) {
    temp = dir + partialName(number);
    status = files.create(temp, CreateMode::kExclusive, &file);
    if (status.ok() || status.code != DosError::kAccessDenied) break;  // 5: the name is taken
  }
  if (!status.ok()) return status;
  files.guardPartialFile(temp);
  status = writeFully(*file, 0, bytes);
  file.reset();
  if (status.ok() && check) status = check();
  if (status.ok()) status = files.rename(temp, target);
  if (!status.ok()) (void)files.remove(temp);
  files.releasePartialFile(temp);
  return status;
}

// What a run killed while it wrote left in the data directory: under the lock no other
// run is writing there. Removed, one line each; with -n only named.
void clearPartialFiles(Host& host, const std::string& dataDir, bool dryRun) {
  std::vector<DirEntry> found;
  if (!host.files.findFiles(dataDir + std::string(kPartialPattern), &found).ok()) return;
  for (const DirEntry& entry : found) {
    bool removed = !dryRun && host.files.remove(dataDir + entry.name).ok();
    say(host, entry.name + (removed ? ": left by a run cut short, removed"
                                    : ": left by a run cut short" +
                                          std::string(dryRun ? "" : "; cannot be removed")));
  }
}

int reindex(Host& host, const std::string& dataDir, bool dryRun) {
  RunOptions options;
  setOptionDefaults(host, options);
  HostConfig config;
  config.dataDir = dataDir;
  // Held until the command returns: no toss writes the file bases meanwhile.
  std::unique_ptr<FileLock> lock;
  RunStop stop = lockInstallation(host, options, config, &lock);
  if (stop.stopped) {
    if (!stop.failure.ok()) return fail(host, "cannot take MELDITOR.LCK (" + dosError(stop.failure) + ")");
    return static_cast<int>(stop.code);
  }

  clearPartialFiles(host, dataDir, dryRun);
  RebuiltIndex rebuilt;
  std::string why;
  if (!rebuildFileIndex(host.files, dataDir, &rebuilt, &why).ok()) {
    return fail(host, why + "; FILES.IDX left as it is");
  }
  for (const std::string& note : rebuilt.notes) say(host, note);

  const std::string indexPath = dataDir + "FILES.IDX";
  PresentIndex present;
  if (!readPresentIndex(host.files, indexPath, &present, &why).ok()) {
    return fail(host, why + "; nothing changed");
  }
  const std::vector<std::uint8_t> bytes = fileIndexBytes(rebuilt.records);
  const std::vector<IndexChange> changes =
      compareFileIndexes(fileIndexEntries(present.bytes), rebuilt.records);
  const bool same = present.present && present.bytes == bytes;
  say(host, "rebuilt index: " + std::to_string(rebuilt.records.size()) + " records from " +
                std::to_string(rebuilt.areaNames.size()) + " areas");
  for (const IndexChange& change : changes) say(host, changeLine(rebuilt, change));
  const std::string command = dryRun ? "mldfix reindex -n: " : "mldfix reindex: ";

  if (same) {
    say(host, command + "FILES.IDX is as rebuilt; nothing to change");
    return FixExit::kDone;
  }
  if (dryRun) {
    say(host, command + (present.present ? changeCounts(changes) + "; FILES.IDX not changed"
                                          : std::string("no FILES.IDX; none made")));
    return FixExit::kWouldChange;
  }

  // The old index goes to FILES.BAK as a copy, whole before FILES.IDX is touched; the new
  // one then replaces FILES.IDX in one rename. Whenever the command stops, FILES.IDX holds
  // the old index or the new one.
  if (present.present) {
    Status status = writeInPlace(host.files, dataDir, dataDir + "FILES.BAK", present.bytes);
    if (!status.ok()) {
      return fail(host, "cannot write FILES.BAK (" + dosError(status) + "); FILES.IDX left as it is");
    }
  }
  bool changedMeanwhile = false;
  Status status = writeInPlace(host.files, dataDir, indexPath, bytes, [&] {
    FileFacts now;
    Status look = host.files.facts(indexPath, &now);
    if (!look.ok() && !isMissing(look)) return look;
    changedMeanwhile = present.present ? !look.ok() || !sameVersion(now, present.facts)
                                       : look.ok();
    return changedMeanwhile ? Status::failure(DosError::kAccessDenied, "rename", indexPath)
                            : Status::success();
  });
  if (changedMeanwhile) {
    return fail(host, "FILES.IDX changed while it was rebuilt (another program wrote it); "
                      "left as it is, run mldfix reindex again");
  }
  if (!status.ok()) {
    return fail(host, "cannot write FILES.IDX (" + dosError(status) + "); left as it is");
  }
  say(host, command + (present.present ? changeCounts(changes) + "; old index kept as FILES.BAK"
                                        : std::string("FILES.IDX made")));
  return FixExit::kDone;
}

}  // namespace

int runFixProgram(Host& host) {
  std::vector<std::string> words = host.environment.parameters();
  for (const std::string& word : words) {
    if (word == "--help") {
      for (std::string_view line : kUsage) say(host, line);
      host.console.flush();
      return FixExit::kDone;
    }
  }
  for (const std::string& word : words) {
    if (word == "--version") {
      say(host, std::string("mldfix ") + Identity::kFullVersion);
      host.console.flush();
      return FixExit::kDone;
    }
  }
  std::string given;
  if (words.size() >= 2 && words[0] == "--data") {
    given = words[1];
    words.erase(words.begin(), words.begin() + 2);
    // An empty name is no directory: taken as a path, it would name the root.
    if (given.empty()) return usage(host);
  }
  bool dryRun = false;
  if (words.size() == 2 && words[0] == "reindex" && words[1] == "-n") {
    dryRun = true;
  } else if (words.size() != 1 || words[0] != "reindex") {
    return usage(host);
  }
  std::string dataDir;
  if (!findDataDir(host, given, &dataDir)) return FixExit::kFailed;
  return reindex(host, dataDir, dryRun);
}
