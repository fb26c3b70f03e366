/*
 * Rebuilds the entries of FILES.IDX from the areas' .FB files, turns entries into index bytes and
 * back, and lists how two sets of entries differ. rebuildFileIndex walks FAREAS.DAT and hands each
 * area to indexArea, which appends to one shared RebuiltIndex; an area's record number there is
 * its area number in the index. After a failure the result may hold the areas read so far, so it
 * counts only when the status is ok. The comparison works on entries in memory and touches no
 * file.
 */
#include "fix/file_index_rebuild.h"

#include <algorithm>
#include <cstring>

#include "filebase/store_file.h"
#include "host/dos_names.h"
#include "records/area_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/record_reader.h"
#include "view/shown_text.h"
#include "view/store_opening.h"

namespace {

// A name as a note shows it: DOS form, no byte that a console takes for a control.
std::string noteName(std::string_view stored) {
  std::string name = dosFileName(stored);
  for (char& c : name) {
    // Without the cast, a byte above 0x7F would be negative where char is signed and would become
    // '?' as well.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name;
}

// The form the toss's lookup builds from a listed name: upper case, padded to 8.3.
bool isLookUpForm(std::string_view name) {
  if (name.empty()) return false;
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return false;
  }
  return paddedFileName(name) == name;
}

FileIndexEntry entryOf(std::string_view name, std::int16_t area) {
  FileIndexEntry entry;
  entry.length = static_cast<std::uint8_t>(std::min(name.size(), entry.name.size()));
  std::memcpy(entry.name.data(), name.data(), entry.length);
  entry.area = area;
  return entry;
}

// Reads one area's .FB into out; false (with *why) when it cannot be read whole.
bool indexArea(FileSystem& files, std::int64_t areaNo, const AreaRecord& area,
               RebuiltIndex* out, std::string* why) {
  const std::string fbName = noteName(area.baseName.view()) + ".FB";
  // Pushed before the file is opened, even for an area without a .FB, so that areaNames[n] stays
  // the name of area n.
  out->areaNames.push_back(fbName);
  RecordFile recordFile;
  StoreOpening opening = openStore(files, fileRecordsPath(area).view(), FileRecord::kSize,
                                   &recordFile);
  if (opening.state == StoreState::kMissing) return true;
  if (!opening.open()) {
    *why = "cannot read " + fbName + " (" + whyUnreadable(opening) + ")";
    return false;
  }
  std::int64_t leftOut = 0;
  RecordScanEnd end;
  Status read = readRecords(recordFile, 0, decodeFileRecord, [&](const FileRecord& r,
                                                                 std::int64_t at) {
    // The cast below holds only for areas up to 32767; 32768 would turn into -32768. Such records
    // are counted, so that the area gets one note and not one per record.
    if (areaNo >= kIndexableAreas) {
      ++leftOut;
      return;
    }
    // The note does not keep the record out: it is still indexed, under its stored name.
    if (!isLookUpForm(r.name.view())) {
      out->notes.push_back(fbName + " record " + std::to_string(at) + ": " +
                           (r.name.empty() ? std::string("a record without a name")
                                           : "\"" + noteName(r.name.view()) +
                                                 "\" is no upper-case 8.3 name") +
                           "; no toss looks it up");
    }
    out->records.push_back(entryOf(r.name.view(), static_cast<std::int16_t>(areaNo)));
  }, &end);
  if (!read.ok()) {
    *why = "cannot read " + fbName + " at record " + std::to_string(end.next) + " (DOS error " +
           std::to_string(read.code) + ")";
    return false;
  }
  if (leftOut > 0) {
    out->notes.push_back(fbName + ": its " + std::to_string(leftOut) +
                         " records are not indexed; FILES.IDX names areas up to " +
                         std::to_string(kIndexableAreas - 1) + " only");
  }
  if (opening.leftoverBytes != 0) {
    out->notes.push_back(fbName + ": the " + std::to_string(opening.leftoverBytes) +
                         " bytes after record " + std::to_string(opening.records) +
                         " are no whole record and are not indexed");
  }
  return true;
}

// Name first, then area: compareFileIndexes relies on this order to meet a name's records side by
// side, with their areas rising.
bool nameAreaBefore(const FileIndexEntry& a, const FileIndexEntry& b) {
  int order = a.nameView().compare(b.nameView());
  return order != 0 ? order < 0 : a.area < b.area;
}

}  // namespace

Status rebuildFileIndex(FileSystem& files, const std::string& dataDir, RebuiltIndex* out,
                        std::string* why) {
  *out = RebuiltIndex{};
  RecordFile areaFile;
  StoreOpening areas = openStore(files, dataDir + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!areas.open()) {
    *why = "cannot read FAREAS.DAT (" + whyUnreadable(areas) + ")";
    // An opening that failed may still carry an ok status; returned as it is, it would tell the
    // caller that the rebuild succeeded.
    return areas.status.ok() ? Status::failure(DosError::kFileNotFound, "open", "FAREAS.DAT")
                             : areas.status;
  }
  // The scan's own status tells of reading FAREAS.DAT, not of an area that failed in the callback.
  // That failure is kept here and checked first, with *why already set by indexArea.
  Status failed = Status::success();
  RecordScanEnd end;
  Status read = readRecords(areaFile, 0, decodeAreaRecord, [&](const AreaRecord& area,
                                                               std::int64_t at) {
    if (indexArea(files, at, area, out, why)) return true;
    failed = Status::failure(DosError::kDiskRead, "read", area.baseName.str());
    return false;
  }, &end);
  if (!failed.ok()) return failed;
  if (!read.ok()) {
    *why = "cannot read FAREAS.DAT at record " + std::to_string(end.next) + " (DOS error " +
           std::to_string(read.code) + ")";
    return read;
  }
  return Status::success();
}

std::vector<std::uint8_t> fileIndexBytes(const std::vector<FileIndexEntry>& records) {
  // One slot more than there are entries, for the header: entry k goes to slot k + 1, so at 21
  // bytes a record the first entry starts at byte 21 and one entry makes 42 bytes.
  std::vector<std::uint8_t> bytes((records.size() + 1) * FileIndexRecord::kSize);
  const auto header = fileIndexHeader();
  std::copy(header.begin(), header.end(), bytes.begin());
  for (std::size_t k = 0; k < records.size(); ++k) {
    FileIndexRecord record;
    record.name = records[k].nameView();
    record.areaIndex = records[k].area;
    encodeFileIndexRecord(record,
                          std::span(bytes).subspan((k + 1) * FileIndexRecord::kSize,
                                                   FileIndexRecord::kSize));
  }
  return bytes;
}

std::vector<FileIndexEntry> fileIndexEntries(std::span<const std::uint8_t> bytes) {
  std::vector<FileIndexEntry> entries;
  const std::size_t count = bytes.size() / FileIndexRecord::kSize;
  entries.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    FileIndexRecord record =
        decodeFileIndexRecord(bytes.subspan(k * FileIndexRecord::kSize, FileIndexRecord::kSize));
    // Only record 0 can be skipped; a record without a name further on is kept and takes part in
    // the comparison.
    if (k == 0 && record.name.empty()) continue;
    entries.push_back(entryOf(record.name.view(), record.areaIndex));
  }
  return entries;
}

// Merges two sorted copies a name at a time. Records equal in name and area cancel one for one,
// and the rest go to lost or gained by side. For one name, present areas 0 and 2 against rebuilt
// areas 2 and 5 cancel the 2s and leave a move from 0 to 5.
std::vector<IndexChange> compareFileIndexes(const std::vector<FileIndexEntry>& present,
                                            const std::vector<FileIndexEntry>& rebuilt) {
  std::vector<FileIndexEntry> before = present;
  std::vector<FileIndexEntry> after = rebuilt;
  std::sort(before.begin(), before.end(), nameAreaBefore);
  std::sort(after.begin(), after.end(), nameAreaBefore);
  std::vector<IndexChange> changes;
  std::size_t b = 0;
  std::size_t a = 0;
  while (b < before.size() || a < after.size()) {
    // The records of one name on each side, by area.
    std::string_view name = b < before.size() && (a >= after.size() ||
                                                  before[b].nameView() <= after[a].nameView())
                                ? before[b].nameView()
                                : after[a].nameView();
    std::vector<FileIndexEntry> lost;
    std::vector<FileIndexEntry> gained;
    while ((b < before.size() && before[b].nameView() == name) ||
           (a < after.size() && after[a].nameView() == name)) {
      bool hasBefore = b < before.size() && before[b].nameView() == name;
      bool hasAfter = a < after.size() && after[a].nameView() == name;
      if (hasBefore && hasAfter && before[b].area == after[a].area) {
        ++b;
        ++a;
      } else if (hasBefore && (!hasAfter || before[b].area < after[a].area)) {
        lost.push_back(before[b++]);
      } else {
        // Reached only with a rebuilt record at hand: the present side has no more of this name,
        // or its next area is higher.
        gained.push_back(after[a++]);
      }
    }
    // Lost and gained areas pair up in rising order until the shorter list ends: 0 and 3 lost
    // against 1 gained make a move from 0 to 1 and a removal from 3.
    std::size_t moves = std::min(lost.size(), gained.size());
    for (std::size_t k = 0; k < moves; ++k) {
      changes.push_back({IndexChange::Kind::kMoved, gained[k], lost[k].area});
    }
    for (std::size_t k = moves; k < gained.size(); ++k) {
      changes.push_back({IndexChange::Kind::kAdded, gained[k], 0});
    }
    for (std::size_t k = moves; k < lost.size(); ++k) {
      changes.push_back({IndexChange::Kind::kRemoved, lost[k], 0});
    }
  }
  return changes;
}
