/*
 * Renders three views of a file base as text: the table of areas, the records of one area, and the
 * file index. Each view ties a ViewReport to its own ViewOutput, opens stores with openStore, then
 * lets readRecords hand decoded records one at a time to a lambda that adds lines to the report. A
 * read that fails in mid-scan is reported after the rows already added. Every return goes through
 * report.finish(), on the error paths too. Record positions count from zero in the code, while
 * area numbers are shown one higher.
 */
#include "view/file_base_view.h"

#include <cstdio>
#include <map>
#include <span>
#include <vector>

#include "filebase/store_file.h"
#include "records/area_index_record.h"
#include "records/area_record.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/record_reader.h"
#include "support/text_helpers.h"
#include "support/unix_time.h"
#include "view/area_lookup.h"
#include "view/console_lines.h"
#include "view/desc_chains.h"
#include "view/record_dates.h"
#include "view/store_opening.h"
#include "view/view_report.h"

namespace {

// The arguments go straight to snprintf, so their types must match the format: strings as c_str(),
// 64-bit numbers cast to long long for %lld.
std::string printed(const char* format, auto... values) {
  char line[1024];
  // Text beyond 1023 characters is cut off here, which is why paths and descriptions of free
  // length are added to the report by other means.
  std::snprintf(line, sizeof line, format, values...);
  return line;
}


// Joins the words of the set bits with commas in a fixed order: kOffline and kN together give
// "offline,no-time", and none of the four gives "-".
std::string flagsText(std::uint8_t flags) {
  std::string out;
  auto add = [&out](const char* word) {
    if (!out.empty()) out += ",";
    out += word;
  };
  if ((flags & FileFlag::kOffline) != 0) add("offline");
  if ((flags & FileFlag::kF) != 0) add("free");
  if ((flags & FileFlag::kN) != 0) add("no-time");
  if ((flags & FileFlag::kV) != 0) add("validate");
  return out.empty() ? "-" : out;
}

std::string shortNameOf(const std::map<std::int16_t, std::string>& names, std::int64_t areaNo) {
  // The range test must come before the narrowing cast: 65536 would otherwise wrap to 0 and show
  // the name of the first area.
  if (areaNo < 0 || areaNo > INT16_MAX) return "n/a";
  auto name = names.find(static_cast<std::int16_t>(areaNo));
  return name == names.end() ? "n/a" : name->second;
}

// The record count of a store file for the areas table, without reading it: "-" when
// it is missing, "?" when something other than a readable file stands there.
std::string countText(FileSystem& files, std::string_view path, std::size_t recordSize) {
  RecordFile file;
  StoreOpening opening = openStore(files, path, recordSize, &file);
  if (opening.state == StoreState::kMissing) return "0";
  if (!opening.open()) return "?";
  return std::to_string(opening.records);
}

}  // namespace

ViewOutput viewAreas(FileSystem& files, std::string_view dataDir, const ViewOptions& options) {
  ViewOutput out;
  ViewReport report(options, &out);
  const std::string dir(dataDir);
  RecordFile areaFile;
  StoreOpening opening = openStore(files, dir + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!opening.open()) {
    report.error("cannot read FAREAS.DAT (" + whyUnreadable(opening) + ")", 2);
    return report.finish();
  }
  // Loaded once before the scan, so that each row needs only a map lookup; the keys are zero-based
  // area numbers.
  std::map<std::int16_t, std::string> names = areaShortNames(files, dir + "FAREAS.IDX");
  // One line of the fixed-width fields, then each directory on lines of its own: a base
  // directory may be 80 characters long.
  report.add(printed("%-5s %-8s %-40s %-6s%8s %8s\n", "Base", "Name", "Area", "CD-ROM", ".FB",
                     ".FBE"));
  Status read = readRecords(areaFile, 0, decodeAreaRecord, [&](const AreaRecord& area,
                                                               std::int64_t at) {
    // The position counts from zero: record 0 is shown as base 1, but its name is looked up under
    // 0.
    std::string lines = printed(
        "%-5lld %s %s %-6s%8s %8s\n", static_cast<long long>(at + 1),
        report.shownPadded(shortNameOf(names, at), 8).c_str(),
        report.shownPadded(stripColourCodes(area.areaName).view(), 40).c_str(),
        area.isCdRom() ? "yes" : "no",
        countText(files, fileRecordsPath(area).view(), FileRecord::kSize).c_str(),
        countText(files, extDescsPath(area).view(), ExtDescRecord::kSize).c_str());
    appendPathLines(lines, "      files ", area.fileDir.view(), report.form());
    appendPathLines(lines, "      base  ", (area.baseDir + area.baseName).view(), report.form());
    report.add(lines);
  });
  if (!read.ok()) {
    report.error("cannot read FAREAS.DAT (DOS error " + std::to_string(read.code) + ")", 2);
  }
  return report.finish();
}

ViewOutput viewArea(FileSystem& files, std::string_view dataDir, std::string_view wanted,
                    const ViewOptions& options) {
  ViewOutput out;
  ViewReport report(options, &out);
  const std::string dir(dataDir);
  RecordFile areaFile;
  StoreOpening areas = openStore(files, dir + "FAREAS.DAT", AreaRecord::kSize, &areaFile);
  if (!areas.open()) {
    report.error("cannot read FAREAS.DAT (" + whyUnreadable(areas) + ")", 2);
    return report.finish();
  }
  std::int64_t areaNo = 0;
  AreaRecord area;
  // A wanted text that matches nothing is not a failed status: it comes back as an areaNo at or
  // past the record count, which is tested separately below.
  Status found = findArea(files, dir + "FAREAS.IDX", areaFile, areas.records, wanted, &areaNo, &area);
  if (!found.ok()) {
    report.error("cannot read FAREAS.DAT (DOS error " + std::to_string(found.code) + ")", 2);
    return report.finish();
  }
  if (areaNo >= areas.records) {
    report.error("no area " + report.shown(wanted) +
                     ": name it by its number, its FAREAS.IDX name or the base name of its "
                     ".FB, as mldview areas shows them",
                 2);
    return report.finish();
  }

  RecordFile recordFile;
  StoreOpening records = openStore(files, fileRecordsPath(area).view(), FileRecord::kSize, &recordFile);
  // These names are for messages only; the files themselves are opened through the paths built
  // from the unconverted record.
  const std::string fbName = report.shown(area.baseName.view()) + ".FB";
  const std::string fbeName = fbName + "E";
  // A missing .FB is let through and shown as an area with 0 records; one that exists but cannot
  // be opened ends the view.
  if (!records.open() && records.state != StoreState::kMissing) {
    report.error("cannot read " + fbName + " (" + whyUnreadable(records) + ")", 2);
    return report.finish();
  }
  RecordFile extFile;
  StoreOpening exts = openStore(files, extDescsPath(area).view(), ExtDescRecord::kSize, &extFile);
  // A description file that did not open counts as zero records, and the file records are still
  // listed.
  DescChains chains(extFile, exts.open() ? exts.records : 0);

  // Added before the test for an open .FB, so an area without one still gets its heading.
  report.add("Base " + std::to_string(areaNo + 1) + ": " +
             report.shown(stripColourCodes(area.areaName).view()) + " (" +
             std::to_string(records.records) + " records)\n");
  if (!records.open()) return report.finish();
  RecordScanEnd end;
  Status read = readRecords(recordFile, 0, decodeFileRecord, [&](const FileRecord& r,
                                                                 std::int64_t at) {
    // The fields of a fixed width on the first line, the others on the second; an
    // uploader that does not fit beside the flags takes a line of its own.
    report.add(printed("%5lld  %s %10d  up %-19s  %5u pts\n", static_cast<long long>(at),
                       report.shownPadded(dosFileName(r.name.view()), 12).c_str(), r.size,
                       isoDateTime(r.uploadDate).c_str(), static_cast<unsigned>(r.points)));
    std::string second = "       file " + printed("%-19s", isoDateTime(r.fileDate).c_str()) +
                         "  flags " + flagsText(r.flags);
    if (!r.uploader.empty()) {
      std::string uploader = "by " + report.shown(r.uploader.view());
      // The first part is plain ASCII, so its size is its width; the uploader is measured in
      // columns because its bytes depend on the text form. With flags "-" and a 19-character date
      // the first part takes 12 + 19 + 8 + 1 = 40 columns, and the separator 2 more.
      bool fits = second.size() + 2 + shownColumns(uploader, report.form()) <= kLineColumns;
      second += fits ? "  " : "\n       ";
      second += uploader;
    }
    report.add(second + "\n");
    report.add("       " + report.shown(r.description.view()) + "\n");
    // The walk is given the record's number counted from one, so record 0 passes 1; the damage
    // line below takes the zero-based position.
    chains.walk(r.extDescIndex, static_cast<std::uint32_t>(at + 1), [&](const ExtDescLines& ext) {
      for (const auto& line : ext.lines) {
        if (!line.empty()) report.add("       " + report.shown(line.view()) + "\n");
      }
    });
    // lastEnd() tells of the walk just made, so it is read before the next record starts another.
    // The lines found before the break are already in the report, and the listing goes on with the
    // next record.
    if (!chains.lastEnd().whole()) {
      report.error(chainDamageLine(chains.lastEnd(), exts, at, fbName, fbeName) +
                       "; its description is cut short there",
                   1);
    }
  }, &end);
  // The scan's end holds the record where reading stopped, which the lambda's own position could
  // not tell for a record it never received.
  if (!read.ok()) {
    report.error("cannot read " + fbName + " at record " + std::to_string(end.next) +
                     " (DOS error " + std::to_string(read.code) + ")",
                 2);
  }
  return report.finish();
}

ViewOutput viewIndex(FileSystem& files, std::string_view dataDir, const ViewOptions& options) {
  ViewOutput out;
  ViewReport report(options, &out);
  const std::string dir(dataDir);
  RecordFile indexFile;
  StoreOpening index = openStore(files, dir + "FILES.IDX", FileIndexRecord::kSize, &indexFile);
  if (!index.open()) {
    report.error("cannot read FILES.IDX (" + whyUnreadable(index) + ")", 2);
    return report.finish();
  }
  RecordFile areaFile;
  // Only the number of areas is needed, to judge the index entries' area numbers, so the file is
  // closed straight away.
  std::int64_t areaCount = openStore(files, dir + "FAREAS.DAT", AreaRecord::kSize, &areaFile).records;
  areaFile.close();
  std::map<std::int16_t, std::string> names = areaShortNames(files, dir + "FAREAS.IDX");

  std::int32_t sortedCount = 0;
  // An empty index has no record 0, so the lambda that writes the heading never runs and the
  // heading is added here.
  if (index.records == 0) report.add("FILES.IDX: 0 records, sortedCount 0\n");
  RecordScanEnd end;
  Status read = readRecords(indexFile, 0, decodeFileIndexRecord, [&](const FileIndexRecord& r,
                                                                     std::int64_t at) {
    // Record 0 is a header: its areaIndex field holds the sorted count, which must be stored
    // before the entries after it are marked.
    if (at == 0) {
      sortedCount = r.areaIndex;
      report.add("FILES.IDX: " + std::to_string(index.records) + " records, sortedCount " +
                 std::to_string(sortedCount) + "\n");
      return;
    }
    // An area number outside FAREAS.DAT is shown as "?", while one inside it that has no name in
    // FAREAS.IDX is shown as "n/a".
    bool inArea = r.areaIndex >= 0 && r.areaIndex < areaCount;
    // The sorted count includes the header record: a count of 3 marks records 1 and 2 as sorted,
    // and a count of 1 marks none.
    report.add(printed("%7lld  %s %5d %s %s\n", static_cast<long long>(at),
                       report.shownPadded(dosFileName(r.name.view()), 12).c_str(), r.areaIndex,
                       report.shownPadded(inArea ? shortNameOf(names, r.areaIndex) : "?", 8).c_str(),
                       at < sortedCount ? "sorted" : ""));
  }, &end);
  if (!read.ok()) {
    report.error("cannot read FILES.IDX at record " + std::to_string(end.next) + " (DOS error " +
                     std::to_string(read.code) + ")",
                 2);
  }
  return report.finish();
}
