/*
 * Walks FAREAS.DAT and an area's .FB and hands each decoded record to a callback; whatever stops
 * the reading comes back as one line of text, and an empty string means none did. Both walks take
 * the record count when the store is opened and stay within it, however long the file grows
 * meanwhile. For a file record, the listed fields and main description come from the .FB, and
 * DescChains then adds the extended lines from the .FBE. A broken chain is reported in the record
 * itself and does not end the walk.
 */
#include "view/published_area.h"

#include <span>

#include "filebase/store_file.h"
#include "records/ext_desc_record.h"
#include "records/record_file.h"
#include "view/area_lookup.h"
#include "view/desc_chains.h"
#include "view/shown_text.h"
#include "view/store_opening.h"

namespace {

// The blocks of the .FB read ahead: large enough that handing one over is rare.
constexpr std::size_t kAheadBlockBytes = 1024 * 1024;

std::string readError(std::string_view name, const Status& status) {
  return "cannot read " + std::string(name) + " (DOS error " + std::to_string(status.code) + ")";
}

}  // namespace

std::string forEachArea(FileSystem& files, std::string_view dataDir,
                        const std::function<bool(std::int64_t, const AreaRecord&)>& onArea) {
  RecordFile areaFile;
  StoreOpening opening =
      openStore(files, std::string(dataDir) + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!opening.open()) return "cannot read FAREAS.DAT (" + whyUnreadable(opening) + ")";
  RecordScanner scanner(areaFile, 0);
  std::span<const std::uint8_t> bytes;
  std::int64_t at = -1;
  // With 3 records the last pass starts at 1 and reads record 2; then 3 < 3 fails before the
  // scanner is asked for more.
  while (at + 1 < opening.records && scanner.next(&bytes, &at)) {
    // A stop asked for by the callback gives the same empty result as a full walk.
    if (!onArea(at, decodeAreaRecord(bytes))) return {};
  }
  // The loop also ends when a read fails, so only the scanner's status tells that from the end of
  // the records.
  return scanner.status().ok() ? std::string() : readError("FAREAS.DAT", scanner.status());
}

std::string findNamedArea(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                          std::int64_t* areaNo, AreaRecord* area) {
  const std::string dir(dataDir);
  RecordFile areaFile;
  StoreOpening areas = openStore(files, dir + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!areas.open()) return "cannot read FAREAS.DAT (" + whyUnreadable(areas) + ")";
  Status found = findArea(files, dir + "FAREAS.IDX", areaFile, areas.records, wanted, areaNo, area);
  if (!found.ok()) return readError("FAREAS.DAT", found);
  // A number at or past the count stands for no match: with 12 areas, 0 to 11 pass and 12 gives
  // the error line.
  if (*areaNo >= areas.records) {
    return "no area " + shown(wanted, TextForm{}) +
           ": name it by its number, its FAREAS.IDX name or the base name of its .FB, as "
           "mldview areas shows them";
  }
  return {};
}

std::string forEachFile(FileSystem& files, const AreaRecord& area,
                        const std::function<void(const PublishedFile&)>& onFile,
                        bool readAhead) {
  const std::string fbName = shown(area.baseName.view(), TextForm{}) + ".FB";
  const std::string fbeName = fbName + "E";
  RecordFile recordFile;
  StoreOpening records =
      openStore(files, fileRecordsPath(area).view(), FileRecord::kSize, &recordFile);
  // Tested before open(), so that a missing .FB returns as an area without files and not as an
  // error.
  if (records.state == StoreState::kMissing) return {};
  if (!records.open()) return "cannot read " + fbName + " (" + whyUnreadable(records) + ")";
  // Counted after the .FB: every chain of a record counted there lies inside.
  RecordFile extFile;
  StoreOpening exts = openStore(files, extDescsPath(area).view(), ExtDescRecord::kSize, &extFile);
  // An .FBE that did not open counts as 0 records, so the files are still listed; exts is kept for
  // the damage line.
  DescChains chains(extFile, exts.open() ? exts.records : 0);

  RecordScanner scanner(recordFile, 0, readAhead ? kAheadBlockBytes : RecordFile::kScanBlockBytes);
  if (readAhead) {
    scanner.readAhead();
    chains.readAhead();
  }
  std::span<const std::uint8_t> bytes;
  std::int64_t at = -1;
  // One object serves all the records, so onFile must copy what it wants to keep: the next pass
  // overwrites it.
  PublishedFile file;
  while (at + 1 < records.records && scanner.next(&bytes, &at)) {
    file.recordNo = at;
    // Drops the previous record's extended lines and leaves the one slot that front() needs for
    // the main description.
    file.lines.resize(1);
    decodeFileListing(bytes, &file.record, &file.lines.front());
    chains.gatherLines(file.record.extDescIndex, static_cast<std::uint32_t>(at + 1), &file.lines);
    // Only a broken chain has a line to build; a whole one leaves the text empty.
    if (chains.lastEnd().whole()) {
      file.damage.clear();
    } else {
      file.damage = chainDamageLine(chains.lastEnd(), exts, at, fbName, fbeName);
    }
    while (file.lines.size() > 1 && file.lines.back().empty()) file.lines.pop_back();
    onFile(file);
  }
  if (!scanner.status().ok()) {
    // The record named is the one after the last that was read; when the first read fails, at is
    // -1 and the line names record 0.
    return "cannot read " + fbName + " at record " + std::to_string(at + 1) + " (DOS error " +
           std::to_string(scanner.status().code) + ")";
  }
  return {};
}
