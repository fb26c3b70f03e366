// mldview check. Every store file is read record by record; what the cross-checks need
// is kept as small facts per record: for each FILES.IDX record its name, area and
// whether a .FB record carries that name, and for each .FBE record of the area in hand
// the .FB record whose chain holds it.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "filebase/store_file.h"
#include "records/area_index_record.h"
#include "records/area_record.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/record_reader.h"
#include "view/console_lines.h"
#include "view/file_base_view.h"
#include "view/store_opening.h"
#include "view/view_report.h"

namespace {

// An area index is a signed 16-bit number: no FILES.IDX record can name an area past
// this, however many records FAREAS.DAT holds.
constexpr std::int64_t kAreaLimit = 32768;

// One FILES.IDX record as the check keeps it.
struct IndexEntry {
  // Room for a padded name such as "GHOST   .ZIP", 12 bytes; the copies into it rely on no name
  // being longer.
  std::array<char, 12> name = {};
  std::uint8_t nameLength = 0;
  bool matched = false;  // a .FB record of its area carries the name
  std::int16_t area = 0;
  std::uint32_t record = 0;

  // Points into this entry, so the view is good only while the entry stays where it is.
  std::string_view nameView() const { return std::string_view(name.data(), nameLength); }
};

// Orders by area, then name, then record number. The last key lets a search with record 0 land on
// the first of several entries with the same name.
bool entryBefore(const IndexEntry& a, const IndexEntry& b) {
  if (a.area != b.area) return a.area < b.area;
  int order = a.nameView().compare(b.nameView());
  return order != 0 ? order < 0 : a.record < b.record;
}

// Runs the check once: run loads FILES.IDX into the sorted index_, checkArea marks the entries its
// .FB records match, and reportUnmatchedIndexNames names what stayed unmatched. Problems do not
// stop the run; they are counted, and the count decides the exit code.
class Check {
 public:
  // The file system and the report are held by reference and must outlive the check. File names
  // are appended straight to dataDir, so it has to end in a separator.
  Check(FileSystem& files, std::string_view dataDir, ViewReport& report)
      : files_(files), dir_(dataDir), report_(report) {}

  void run();

 private:
  // A problem on one line, "where: what"; one too long for a line has its place on a
  // line of its own and what is wrong on the lines after it, indented.
  void problem(const std::string& where, const ConsoleText& what);
  // For text without names from the records, which may break at any of its blanks.
  void problem(const std::string& where, std::string_view what) {
    problem(where, ConsoleText().words(what));
  }
  // A file that is no whole number of records; a store file that cannot be read.
  void checkWholeRecords(const StoreOpening& opening, const std::string& name, std::size_t size);
  // False only when something is there but cannot be read; a missing file gives true and no
  // problem.
  bool checkReadable(const StoreOpening& opening, const std::string& name);
  void readFileIndex(RecordFile& indexFile);
  void checkArea(std::int64_t areaNo, const AreaRecord& area);
  void checkChain(std::int64_t record, std::int32_t first, const std::string& fbName,
                  const std::string& fbeName);
  void reportUnmatchedIndexNames();

  FileSystem& files_;
  const std::string dir_;
  ViewReport& report_;
  int problems_ = 0;

  std::int64_t areaCount_ = 0;
  // Set only after FILES.IDX was read to its end. Without it no .FB record is looked up, since
  // each would seem to be absent.
  bool indexRead_ = false;
  std::vector<IndexEntry> index_ = {};   // sorted by area, name and record
  std::vector<std::string> fbNames_ = {};  // the shown .FB name of each area FILES.IDX can name
  std::vector<bool> areaRead_ = {};        // its .FB was read to the end (or is missing)

  // For the area in hand: the .FB record (plus one) whose chain holds each .FBE record.
  RecordFile extFile_ = {};
  // 0 stands for a record that no chain has reached yet.
  std::vector<std::uint32_t> chainOwner_ = {};
  std::vector<std::uint8_t> extBytes_ = std::vector<std::uint8_t>(ExtDescRecord::kSize);
};

void Check::problem(const std::string& where, const ConsoleText& what) {
  ++problems_;
  const TextForm form = report_.form();
  // The 2 is for the colon and the blank. "FILES.IDX record 2" takes 18 columns, so a text of 72
  // makes 92 and goes to a line of its own, where it takes 74 with its indent.
  if (shownColumns(where, form) + 2 + shownColumns(what.text(), form) <= kLineColumns) {
    report_.add(where + ": " + what.text() + "\n");
    return;
  }
  std::string lines = where + ":\n";
  what.appendLines(lines, 2, form);
  report_.add(lines);
}

void Check::checkWholeRecords(const StoreOpening& opening, const std::string& name,
                              std::size_t size) {
  // Only the leftover is reported; the whole records before it are still checked. A .FB of 293
  // bytes holds two records of 145 and leaves 3.
  if (!opening.open() || opening.leftoverBytes == 0) return;
  problem(name, std::to_string(opening.sizeBytes) + " bytes, not a whole number of " +
                    std::to_string(size) + "-byte records (" +
                    std::to_string(opening.leftoverBytes) + " bytes after record " +
                    std::to_string(opening.records) + ")");
}

bool Check::checkReadable(const StoreOpening& opening, const std::string& name) {
  if (opening.open() || opening.state == StoreState::kMissing) return true;
  problem(name, "cannot be read (" + whyUnreadable(opening) + ")");
  return false;
}

void Check::readFileIndex(RecordFile& indexFile) {
  std::int32_t sortedCount = 0;
  std::string before;
  RecordScanEnd end;
  Status read = readRecords(indexFile, 0, decodeFileIndexRecord, [&](const FileIndexRecord& r,
                                                                     std::int64_t at) {
    // Record 0 is a header: its areaIndex holds the sorted count, not an area.
    if (at == 0) {
      sortedCount = r.areaIndex;
      return;
    }
    // The count includes the header, so a count of 3 covers records 1 and 2. Comparing starts at 2
    // because record 1 has no name before it, and equal names are in order.
    if (at >= 2 && at < sortedCount && r.name.view() < std::string_view(before)) {
      problem("FILES.IDX record " + std::to_string(at),
              ConsoleText()
                  .kept(report_.shown(r.name.view()))
                  .words(" sorts before record " + std::to_string(at - 1) + " (")
                  .kept(report_.shown(before))
                  .words(") inside the sorted part"));
    }
    // Kept before the area is checked, so that a record naming no area still serves as neighbour
    // to the next one.
    before = r.name.str();
    // Entries past this test have an area of 0 or more, which reportUnmatchedIndexNames relies on
    // when it uses the area as an index. A refused record is not kept, so a .FB record that only
    // it names is reported as not in FILES.IDX.
    if (r.areaIndex < 0 || r.areaIndex >= areaCount_) {
      problem("FILES.IDX record " + std::to_string(at),
              ConsoleText()
                  .kept(report_.shown(r.name.view()))
                  .words(" names area " + std::to_string(r.areaIndex) +
                         ", which FAREAS.DAT does not hold"));
      return;
    }
    IndexEntry entry;
    std::memcpy(entry.name.data(), r.name.view().data(), r.name.size());
    entry.nameLength = static_cast<std::uint8_t>(r.name.size());
    entry.area = r.areaIndex;
    entry.record = static_cast<std::uint32_t>(at);
    index_.push_back(entry);
  }, &end);
  if (!read.ok()) {
    problem("FILES.IDX", "cannot be read at record " + std::to_string(end.next) + " (DOS error " +
                             std::to_string(read.code) + ")");
    // Half an index would make names from the unread part look absent, so none of it is used and
    // indexRead_ stays false.
    index_.clear();
    return;
  }
  // The entries stay in memory while all the areas are read, so the spare room left by growing is
  // given back.
  index_.shrink_to_fit();
  std::sort(index_.begin(), index_.end(), entryBefore);
  indexRead_ = true;
}

void Check::checkChain(std::int64_t record, std::int32_t first, const std::string& fbName,
                       const std::string& fbeName) {
  // One is added so that record 0 has an owner other than the 0 of an unclaimed record.
  const auto owner = static_cast<std::uint32_t>(record + 1);
  const auto extCount = static_cast<std::int64_t>(chainOwner_.size());
  for (std::int32_t at = first; at != -1;) {
    // Only -1 ends a chain; another negative link, such as -7, counts as outside. This also has to
    // come before the link is used as an index.
    if (at < 0 || at >= extCount) {
      problem(fbName + " record " + std::to_string(record),
              ConsoleText()
                  .words("its chain reaches record " + std::to_string(at) + ", outside ")
                  .kept(fbeName)
                  .words(" (" + std::to_string(extCount) + " records)"));
      return;
    }
    std::uint32_t& held = chainOwner_[static_cast<std::size_t>(at)];
    // The chain's own mark is tested before any other mark, to tell a loop from a record shared
    // with another chain.
    if (held == owner) {
      problem(fbName + " record " + std::to_string(record),
              ConsoleText()
                  .words("its chain comes back to ")
                  .kept(fbeName)
                  .words(" record " + std::to_string(at)));
      return;
    }
    // If .FB records 0 and 1 both start at .FBE record 0, the second finds 1 held there while its
    // own owner is 2, and the line names records 0 and 1.
    if (held != 0) {
      // From here on the chain is the other record's, which was followed already.
      problem(fbeName + " record " + std::to_string(at),
              ConsoleText()
                  .words("in the chains of ")
                  .kept(fbName)
                  .words(" records " + std::to_string(held - 1) + " and " +
                         std::to_string(record)));
      return;
    }
    // Claimed before the read, so a record that cannot be read is reported once as such; a later
    // chain reaching it is reported as sharing it.
    held = owner;
    if (Status status = extFile_.read(at, extBytes_); !status.ok()) {
      problem(fbeName + " record " + std::to_string(at),
              "cannot be read (DOS error " + std::to_string(status.code) + ")");
      return;
    }
    at = decodeExtDescRecord(extBytes_).next;
  }
}

// Expects the areas in order from 0, one call each, because fbNames_ and areaRead_ are filled by
// appending and later indexed by area number.
void Check::checkArea(std::int64_t areaNo, const AreaRecord& area) {
  const std::string baseName = report_.shown(area.baseName.view());
  const std::string fbName = baseName + ".FB";
  const std::string fbeName = baseName + ".FBE";
  RecordFile recordFile;
  StoreOpening records = openStore(files_, fileRecordsPath(area).view(), FileRecord::kSize, &recordFile);
  StoreOpening exts = openStore(files_, extDescsPath(area).view(), ExtDescRecord::kSize, &extFile_);
  checkWholeRecords(records, fbName, FileRecord::kSize);
  checkWholeRecords(exts, fbeName, ExtDescRecord::kSize);
  // A missing .FB counts as readable with no records, so the names FILES.IDX gives for its area
  // are reported as absent from it.
  bool recordsReadable = checkReadable(records, fbName);
  checkReadable(exts, fbeName);
  // Has to come before the early return below, or the entries of later areas would shift by one.
  if (areaNo < kAreaLimit) {
    fbNames_.push_back(fbName);
    areaRead_.push_back(recordsReadable);
  }
  if (!records.open()) return;

  // Left empty when the .FBE is not open: any link but -1 is then outside, and no read is tried on
  // the closed file.
  chainOwner_.assign(static_cast<std::size_t>(exts.open() ? exts.records : 0), 0);
  RecordScanEnd end;
  Status read = readRecords(recordFile, 0, decodeFileRecord, [&](const FileRecord& r,
                                                                 std::int64_t at) {
    if (indexRead_) {
      IndexEntry key;
      std::memcpy(key.name.data(), r.name.view().data(), r.name.size());
      key.nameLength = static_cast<std::uint8_t>(r.name.size());
      // A number past the limit does not fit the 16-bit field. The 0 is only a filler, as the loop
      // below then does not run and the record is reported as not in FILES.IDX.
      key.area = static_cast<std::int16_t>(areaNo < kAreaLimit ? areaNo : 0);
      // Record 0 is the header and is not in index_, so this key sorts before all entries with its
      // area and name.
      key.record = 0;
      auto first = std::lower_bound(index_.begin(), index_.end(), key, entryBefore);
      bool any = false;
      // Marks all entries with this area and name, so a name indexed twice leaves no second entry
      // to be reported as unmatched.
      for (auto it = first; areaNo < kAreaLimit && it != index_.end() && it->area == key.area &&
                            it->nameView() == key.nameView();
           ++it) {
        it->matched = true;
        any = true;
      }
      if (!any) {
        problem(fbName + " record " + std::to_string(at),
                ConsoleText().kept(report_.shown(r.name.view())).words(" is not in FILES.IDX"));
      }
    }
    if (r.extDescIndex != -1) checkChain(at, r.extDescIndex, fbName, fbeName);
  }, &end);
  if (!read.ok()) {
    problem(fbName, "cannot be read at record " + std::to_string(end.next) + " (DOS error " +
                        std::to_string(read.code) + ")");
    // The last element is this area's, appended above. Clearing it keeps index names that belong
    // to the unread records from being reported as absent.
    if (areaNo < kAreaLimit) areaRead_.back() = false;
  }
  extFile_.close();
  chainOwner_.clear();
  // Frees the memory between areas, so one large .FBE does not hold it for the rest of the run.
  chainOwner_.shrink_to_fit();
}

// Must wait until all areas were read, since a match can be set only while its own area is
// checked.
void Check::reportUnmatchedIndexNames() {
  std::vector<const IndexEntry*> unmatched;
  for (const IndexEntry& entry : index_) {
    auto area = static_cast<std::size_t>(entry.area);
    // The size test covers areas that were not reached because reading FAREAS.DAT broke off.
    if (!entry.matched && area < areaRead_.size() && areaRead_[area]) unmatched.push_back(&entry);
  }
  // index_ is in order of area and name; the problems are given in the order of the records in
  // FILES.IDX.
  std::sort(unmatched.begin(), unmatched.end(),
            [](const IndexEntry* a, const IndexEntry* b) { return a->record < b->record; });
  for (const IndexEntry* entry : unmatched) {
    problem("FILES.IDX record " + std::to_string(entry->record),
            ConsoleText()
                .kept(report_.shown(entry->nameView()))
                .words(" is not in ")
                .kept(fbNames_[static_cast<std::size_t>(entry->area)]));
  }
}

// Ends with exit code 2 when there is nothing to check against, 1 when problems were found and 0
// when there were none.
void Check::run() {
  RecordFile areaFile;
  StoreOpening areas = openStore(files_, dir_ + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!areas.open()) {
    report_.error("cannot read FAREAS.DAT (" + whyUnreadable(areas) + ")", 2);
    return;
  }
  RecordFile indexFile;
  StoreOpening index = openStore(files_, dir_ + "FILES.IDX", FileIndexRecord::kSize, &indexFile);
  // Something other than a file under the name is a fault of the file base; a file that
  // is missing or will not open leaves nothing to check against.
  bool indexIsFile = index.open() || index.state == StoreState::kMissing ||
                     index.state == StoreState::kUnreadable;
  if (indexIsFile && !index.open()) {
    report_.error("cannot read FILES.IDX (" + whyUnreadable(index) + ")", 2);
    return;
  }
  // Set before FILES.IDX is read, because readFileIndex judges its area numbers by it.
  areaCount_ = areas.records;
  checkWholeRecords(areas, "FAREAS.DAT", AreaRecord::kSize);
  {
    RecordFile areaIndexFile;
    StoreOpening areaIndex =
        openStore(files_, dir_ + "FAREAS.IDX", AreaIndexRecord::kSize, &areaIndexFile);
    // Only the size of FAREAS.IDX and whether it can be read are checked, not its records; a
    // missing one is no problem.
    checkWholeRecords(areaIndex, "FAREAS.IDX", AreaIndexRecord::kSize);
    checkReadable(areaIndex, "FAREAS.IDX");
  }
  checkWholeRecords(index, "FILES.IDX", FileIndexRecord::kSize);
  // An index that is not open at this point is something other than a file. It is counted as a
  // problem, the lookups are left out, and the areas and their chains are still checked.
  checkReadable(index, "FILES.IDX");
  if (index.open()) readFileIndex(indexFile);
  indexFile.close();

  RecordScanEnd end;
  Status read = readRecords(areaFile, 0, decodeAreaRecord, [&](const AreaRecord& area,
                                                               std::int64_t at) {
    checkArea(at, area);
  }, &end);
  if (!read.ok()) {
    problem("FAREAS.DAT", "cannot be read at record " + std::to_string(end.next) +
                              " (DOS error " + std::to_string(read.code) + ")");
  }
  if (indexRead_) reportUnmatchedIndexNames();

  // The summary is added to the report directly, not through problem, so it is not counted itself.
  report_.add(problems_ == 0 ? "mldview check: no problems found\n"
                             : "mldview check: " + std::to_string(problems_) + " problem" +
                                   (problems_ == 1 ? "" : "s") + "\n");
  report_.setExitCode(problems_ == 0 ? 0 : 1);
}

}  // namespace

// The report writes into out, which therefore has to be declared first and live until finish.
ViewOutput checkFileBase(FileSystem& files, std::string_view dataDir, const ViewOptions& options) {
  ViewOutput out;
  ViewReport report(options, &out);
  Check(files, dataDir, report).run();
  return report.finish();
}
