/*
 * Finds files with equal contents in three passes that share the list `stored`: the records give
 * each file's name and size, the sizes choose which files are read, and the digests sort those
 * into groups. Later steps pass indexes into `stored`, not copies; as it is filled in record
 * order, a smaller index means an earlier record, which fixes the order of reading and of the
 * report. An unreadable record file ends the run before any contents are read, whereas an
 * unreadable stored file is only reported and left out.
 */
#include "view/same_files.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "filebase/store_file.h"
#include "host/content_digest.h"
#include "records/file_record.h"
#include "records/record_reader.h"
#include "support/unix_time.h"
#include "view/area_lookup.h"
#include "view/published_area.h"
#include "view/record_dates.h"
#include "view/store_opening.h"
#include "view/view_report.h"

namespace {

constexpr std::int64_t kProgressEveryMs = 1000;

struct StoredFile {
  std::int32_t areaSlot = 0;  // into the areas read
  PString<12> name = {};
  std::int32_t uploadDate = 0;
  std::uint64_t sizeBytes = 0;
  ContentDigest::Value digest = {};
};

// Kept once per area, so that a StoredFile needs only a slot number. areaNo counts from 0 and is
// printed plus one; fileDir is joined to a name as it stands, so it must end in its separator.
struct ReadArea {
  std::int64_t areaNo = 0;
  std::string fileDir = {};
};

std::string printed(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}


std::string countOf(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Reads the whole file through the digest; false, with *why, when it cannot be read or
// does not hold the size it was found with (it changed meanwhile).
bool digestOf(FileSystem& files, const std::string& path, std::uint64_t sizeBytes,
              std::vector<std::uint8_t>& buffer, ContentDigest& digest,
              ContentDigest::Value* value, std::string* why,
              const std::function<void(std::uint64_t)>& onBytes) {
  std::unique_ptr<File> file;
  Status status = files.open(path, OpenMode::kRead, &file);
  std::uint64_t at = 0;
  while (status.ok()) {
    std::size_t got = 0;
    status = file->readAt(at, buffer, &got);
    if (!status.ok() || got == 0) break;
    digest.add(std::span<const std::uint8_t>(buffer.data(), got));
    at += got;
    onBytes(got);
  }
  *value = digest.finish();
  // The digest was finished above after a failed read too, because the same object goes on to the
  // next file.
  if (!status.ok()) {
    *why = "cannot be read (DOS error " + std::to_string(status.code) + ")";
    return false;
  }
  // Catches a file that shrank or grew: found with 20 bytes and read as 24, it is left out, since
  // it was chosen by its old size.
  if (at != sizeBytes) {
    *why = "changed while it was read";
    return false;
  }
  return true;
}

}  // namespace

ViewOutput findSameFiles(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                         const SameFilesOptions& options) {
  ViewOutput out;
  ViewReport report(options.view, &out);
  const std::string dir(dataDir);
  ContentDigest digest;
  if (!digest.ready()) {
    report.error("no SHA-256 from libgcrypt: the contents cannot be compared", 2);
    return report.finish();
  }

  // One look at each record's file: its size, and which file it is.
  std::vector<ReadArea> areas;
  std::vector<StoredFile> stored;
  std::map<std::pair<std::uint64_t, std::uint64_t>, bool> seen;  // device, inode
  std::uint64_t offline = 0;
  std::uint64_t missing = 0;
  std::string readError;
  // Adds one area's files to `stored`. A result of false stops the run, with the reason left in
  // readError, as the bool has no room for it.
  auto takeArea = [&](std::int64_t areaNo, const AreaRecord& area) {
    const std::string fbName = report.shown(area.baseName.view()) + ".FB";
    RecordFile recordFile;
    StoreOpening records =
        openStore(files, fileRecordsPath(area).view(), FileRecord::kSize, &recordFile);
    // An area without a record file has no files to compare; that is no error.
    if (records.state == StoreState::kMissing) return true;
    if (!records.open()) {
      readError = "cannot read " + fbName + " (" + whyUnreadable(records) + ")";
      return false;
    }
    const auto slot = static_cast<std::int32_t>(areas.size());
    areas.push_back(ReadArea{areaNo, area.fileDir.str()});
    RecordScanEnd end;
    Status read = readRecords(
        recordFile, 0, [](std::span<const std::uint8_t> bytes) { return decodeFileListing(bytes); },
        [&](const FileListing& record, std::int64_t) {
          // Asked before the disk is, so that an offline record is not counted as missing.
          if ((record.flags & FileFlag::kOffline) != 0) {
            ++offline;
            return;
          }
          const std::string name = dosFileName(record.name.view());
          if (name.empty()) return;
          FileFacts facts;
          if (!files.facts(areas.back().fileDir + name, &facts).ok() || !facts.regular) {
            ++missing;
            return;
          }
          // Device and inode both 0 are taken as no identity; entering them would make every such
          // file look like the first one. Otherwise the first record to name a file keeps it, and
          // later ones drop out uncounted.
          if (facts.device != 0 || facts.inode != 0) {
            if (!seen.emplace(std::make_pair(facts.device, facts.inode), true).second) return;
          }
          StoredFile file;
          file.areaSlot = slot;
          file.name = record.name;
          file.uploadDate = record.uploadDate;
          file.sizeBytes = facts.sizeBytes;
          stored.push_back(file);
        },
        &end);
    if (!read.ok()) {
      readError = "cannot read " + fbName + " at record " + std::to_string(end.next) +
                  " (DOS error " + std::to_string(read.code) + ")";
      return false;
    }
    return true;
  };
  if (wanted.empty()) {
    std::string why = forEachArea(files, dir, takeArea);
    if (why.empty()) why = readError;
    if (!why.empty()) {
      report.error(why, 2);
      return report.finish();
    }
  } else {
    std::int64_t areaNo = 0;
    AreaRecord area;
    std::string why = findNamedArea(files, dir, wanted, &areaNo, &area);
    if (why.empty() && !takeArea(areaNo, area)) why = readError;
    if (!why.empty()) {
      report.error(why, 2);
      return report.finish();
    }
  }
  seen.clear();

  // Only a size that two files share can hold a copy; an empty file takes no room.
  std::vector<std::size_t> order(stored.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return stored[a].sizeBytes < stored[b].sizeBytes;
  });
  std::vector<std::size_t> toRead;
  std::uint64_t bytesToRead = 0;
  // Each round takes one run of equal sizes, from i up to j. Sizes 0, 0, 20, 20, 21 give three
  // runs: the first is skipped as empty, the second is read, and the last has a single file.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j < order.size() && stored[order[j]].sizeBytes == stored[order[i]].sizeBytes) ++j;
    if (j - i >= 2 && stored[order[i]].sizeBytes > 0) {
      for (std::size_t k = i; k < j; ++k) {
        toRead.push_back(order[k]);
        bytesToRead += stored[order[k]].sizeBytes;
      }
    }
    i = j;
  }
  // Back to record order: the groups are filled from this list, so the front of each is its
  // earliest file, which the sort of the blocks relies on.
  std::sort(toRead.begin(), toRead.end());

  // At least one byte, as a read into an empty buffer gets nothing and would pass for the end of
  // the file.
  std::vector<std::uint8_t> buffer(std::max<std::size_t>(options.bufferBytes, 1));
  const bool progress = options.nowMs && options.showProgress;
  const std::int64_t startMs = progress ? options.nowMs() : 0;
  std::int64_t shownMs = -1;
  std::uint64_t bytesRead = 0;
  std::size_t filesRead = 0;
  auto tick = [&](std::uint64_t got) {
    bytesRead += got;
    if (!progress) return;
    const std::int64_t now = options.nowMs();
    // With a start at 0 ms, the first line can come at 3000; after one at 3400 the next waits
    // until 4400.
    if (now - startMs < kProgressAfterMs || (shownMs >= 0 && now - shownMs < kProgressEveryMs)) {
      return;
    }
    shownMs = now;
    // Files that grew while they were read can push this over 100, hence the cap below.
    const std::uint64_t percent = bytesToRead == 0 ? 100 : bytesRead * 100 / bytesToRead;
    options.showProgress("samefiles: reading file " + std::to_string(filesRead + 1) + " of " +
                         std::to_string(toRead.size()) + " (" +
                         std::to_string(std::min<std::uint64_t>(percent, 100)) + "% of the bytes)");
  };
  std::vector<std::size_t> hashed;
  for (std::size_t index : toRead) {
    StoredFile& file = stored[index];
    const std::string path = areas[file.areaSlot].fileDir + dosFileName(file.name.view());
    std::string why;
    if (digestOf(files, path, file.sizeBytes, buffer, digest, &file.digest, &why, tick)) {
      // Only indexes in `hashed` are grouped, so the value a failed read left in file.digest is
      // never compared.
      hashed.push_back(index);
    } else {
      report.error(report.shown(path) + " " + why + "; passed over", 1);
    }
    ++filesRead;
  }
  if (shownMs >= 0) options.showProgress("");

  // Groups of the same size and digest, each in the order of its first file.
  std::map<std::pair<std::uint64_t, ContentDigest::Value>, std::vector<std::size_t>> groups;
  for (std::size_t index : hashed) {
    groups[{stored[index].sizeBytes, stored[index].digest}].push_back(index);
  }
  // These point into the map, which must not change from here on.
  std::vector<const std::vector<std::size_t>*> blocks;
  for (const auto& [key, members] : groups) {
    if (members.size() >= 2) blocks.push_back(&members);
  }
  // The map is ordered by size and digest; the report goes by first file instead. No two groups
  // share a file, so there are no ties.
  std::sort(blocks.begin(), blocks.end(),
            [](const auto* a, const auto* b) { return a->front() < b->front(); });

  std::map<std::int16_t, std::string> names = areaShortNames(files, dir + "FAREAS.IDX");
  std::uint64_t copies = 0;
  std::uint64_t extraBytes = 0;
  for (const std::vector<std::size_t>* members : blocks) {
    const std::uint64_t size = stored[members->front()].sizeBytes;
    std::string block = "Same contents, " + countOf(size, "byte", "bytes") + ":\n";
    for (std::size_t index : *members) {
      const StoredFile& file = stored[index];
      const std::int64_t areaNo = areas[file.areaSlot].areaNo;
      // The cast can wrap: area 65536 would find the name of area 0, so a found name is used only
      // up to INT16_MAX.
      auto shortName = names.find(static_cast<std::int16_t>(areaNo));
      block += printed("  %5lld %s %s %10llu  up %s\n", static_cast<long long>(areaNo + 1),
                       report.shownPadded(areaNo <= INT16_MAX && shortName != names.end()
                                              ? shortName->second
                                              : "n/a",
                                          8)
                           .c_str(),
                       report.shownPadded(dosFileName(file.name.view()), 12).c_str(),
                       static_cast<unsigned long long>(file.sizeBytes),
                       isoDateTime(file.uploadDate).c_str());
    }
    report.add(block + "\n");
    // One file of the group counts as the original: three of 20 bytes are 2 copies and 40 bytes.
    copies += members->size() - 1;
    extraBytes += size * (members->size() - 1);
  }
  std::string passed;
  if (offline > 0 || missing > 0) {
    passed = " (passed over: " + countOf(offline, "offline record", "offline records") + ", " +
             countOf(missing, "missing file", "missing files") + ")";
  }
  if (blocks.empty()) {
    report.add("mldview samefiles: no two files with the same contents" + passed + "\n");
  } else {
    report.add(countOf(blocks.size(), "group", "groups") + " of files with the same contents: " +
               countOf(copies, "extra copy", "extra copies") + " taking " +
               countOf(extraBytes, "byte", "bytes") + passed + "\n");
  }
  return report.finish();
}
