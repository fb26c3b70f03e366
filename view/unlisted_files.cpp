#include "view/unlisted_files.h"

#include <algorithm>
#include <map>
#include <span>

#include "filebase/store_file.h"
#include "host/dos_names.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "records/record_reader.h"
#include "support/text_helpers.h"
#include "toss/entry_outcome.h"
#include "toss/entry_screening.h"
#include "toss/list_reader.h"
#include "view/area_lookup.h"
#include "view/published_area.h"
#include "view/shown_text.h"
#include "view/store_opening.h"

namespace {

// The characters of a DOS file name besides letters and digits. A blank, the
// separators, the wildcards and + , ; = [ ] are not among them, nor is a byte outside
// ASCII: a host name's are UTF-8, which a code-page list cannot carry.
bool isDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool namesAList(std::string_view upper) {
  if (upper == "FILES.BBS") return true;
  return upper.size() == 9 && upper.substr(0, 8) == "FILES.BB" && upper[8] >= '1' && upper[8] <= '9';
}

// The name a list line that starts with this word gives, as the toss reads it, and the
// rename the toss's hint names for it.
std::string tossRenameTarget(std::string_view word) {
  PString<12> columns = nameColumnsOf(word);
  Text name = upperCaseText(dosFileNameOf(columns.view()).view());
  for (std::size_t at = name.view().find(" ."); at != std::string_view::npos;
       at = name.view().find(" .")) {
    name.erase(at, 1);
  }
  return renameTarget(name.view()).str();
}

// The record's name as a listed file's is compared: upper case, padded 8.3.
std::string comparedName(std::string_view stored) {
  return paddedFileName(upperCaseText(dosNameForm(stored)).view());
}

struct Candidate {
  std::string hostName = {};
  std::string dosName = {};
};

}  // namespace

DirectoryName classifyDirectoryName(std::string_view hostName) {
  DirectoryName out;
  const std::string upper = upperCaseText(hostName).str();
  if (hostName.size() > 12 || longerThanDos(hostName)) {
    out.kind = DirectoryName::Kind::kTooLong;
    // The toss's hint for the name without the characters no DOS name holds (a blank
    // would end the list's name column), never a name that ends in its dot.
    std::string kept;
    for (char c : hostName) {
      if (c == '.' || isDosNameChar(c)) kept += c;
    }
    if (kept.empty() || kept.front() == '.') kept.insert(0, "_");
    out.renameTo = tossRenameTarget(kept);
    if (!out.renameTo.empty() && out.renameTo.back() == '.') out.renameTo.pop_back();
    return out;
  }
  const std::size_t dot = hostName.find('.');
  const std::size_t base = dot == std::string_view::npos ? hostName.size() : dot;
  bool dosChars = base > 0 && (dot == std::string_view::npos || dot + 1 < hostName.size());
  std::string mended;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const char c = hostName[i];
    if (i == dot) {
      mended += '.';
    } else if (isDosNameChar(c)) {
      mended += upperAscii(c);
    } else {
      dosChars = false;
      mended += '_';
    }
  }
  if (!dosChars) {
    out.kind = DirectoryName::Kind::kNotDosName;
    if (mended.empty() || mended.front() == '.') mended.insert(0, "_");
    if (mended.back() == '.') mended.pop_back();
    out.renameTo = mended;
    return out;
  }
  out.kind = namesAList(upper) ? DirectoryName::Kind::kList : DirectoryName::Kind::kListable;
  out.dosName = upper;
  return out;
}

PublishOutcome listUnlistedFiles(FileSystem& files, std::string_view dataDir,
                                 std::string_view wanted, TextSink& sink) {
  PublishOutcome outcome;
  auto fail = [&outcome](const std::string& line) {
    outcome.errors += "mldview: " + line + "\n";
    outcome.exitCode = 2;
    return outcome;
  };
  std::int64_t areaNo = 0;
  AreaRecord area;
  std::string why = findNamedArea(files, dataDir, wanted, &areaNo, &area);
  if (!why.empty()) return fail(why);
  const std::string fileDir = area.fileDir.str();
  const std::string shownDir = shown(fileDir, TextForm{});
  if (fileDir.empty() || !files.isDirectory(fileDir)) {
    return fail("cannot read the file directory " + shownDir + " of area " +
                std::to_string(areaNo + 1) + " (no such directory)");
  }
  // The records first: a .FB that cannot be read ends the command before any line on a
  // file of the directory.
  const std::string fbPath = fileRecordsPath(area).str();
  const std::string fbName = shown(area.baseName.view(), TextForm{}) + ".FB";
  RecordFile recordFile;
  StoreOpening records = openStore(files, fbPath, FileRecord::kSize, &recordFile);
  if (!records.open() && records.state != StoreState::kMissing) {
    return fail("cannot read " + fbName + " (" + whyUnreadable(records) + ")");
  }
  std::vector<DirEntry> found;
  Status searched = files.findFiles(fileDir + "*.*", &found);
  if (!searched.ok()) {
    return fail("cannot read the file directory " + shownDir + " (DOS error " +
                std::to_string(searched.code) + ")");
  }

  // Every 8.3 name once, under the spelling the toss's lookup finds for its upper-case
  // form: that spelling itself, else the first in byte order. Another spelling of the
  // same name is a file the BBS cannot serve beside it.
  const std::string fbePath = extDescsPath(area).str();
  const std::string baseName = upperCaseText(area.baseName.view()).str();
  std::map<std::string, Candidate> candidates;  // by padded name
  std::vector<Candidate> clashes;
  auto passOver = [&](const std::string& hostName, const std::string& what) {
    outcome.errors += "mldview: " + shownDir + shown(hostName, TextForm{}) + ": " + what +
                      "; not listed\n";
    outcome.exitCode = std::max(outcome.exitCode, 1);
  };
  for (const DirEntry& entry : found) {
    DirectoryName name = classifyDirectoryName(entry.name);
    switch (name.kind) {
      case DirectoryName::Kind::kList:
        continue;
      case DirectoryName::Kind::kTooLong:
        passOver(entry.name, "too long for DOS: rename it to " + name.renameTo);
        continue;
      case DirectoryName::Kind::kNotDosName:
        passOver(entry.name, "no DOS name (a character DOS names cannot hold): rename it to " +
                                 name.renameTo);
        continue;
      case DirectoryName::Kind::kListable:
        break;
    }
    // The area's own store files, where its base lies in its file directory.
    if ((name.dosName == baseName + ".FB" || name.dosName == baseName + ".FBE") &&
        (files.sameFile(fileDir + entry.name, fbPath) ||
         files.sameFile(fileDir + entry.name, fbePath))) {
      continue;
    }
    const std::string padded = paddedFileName(name.dosName);
    auto [at, added] = candidates.try_emplace(padded, Candidate{entry.name, name.dosName});
    if (added) continue;
    if (entry.name == name.dosName) {
      clashes.push_back(at->second);
      at->second = Candidate{entry.name, name.dosName};
    } else {
      clashes.push_back(Candidate{entry.name, name.dosName});
    }
  }
  for (const Candidate& clash : clashes) {
    passOver(clash.hostName, "the same DOS name as " +
                                 shown(candidates[paddedFileName(clash.dosName)].hostName,
                                       TextForm{}) +
                                 ", which a list entry " + clash.dosName +
                                 " takes: rename it to another 8.3 name");
  }

  // What the area's records name is taken off.
  if (records.open() && !candidates.empty()) {
    RecordScanEnd end;
    Status read = readRecords(
        recordFile, 0,
        [](std::span<const std::uint8_t> bytes) { return decodeFileListing(bytes).name; },
        [&](const PString<12>& stored, std::int64_t) {
          candidates.erase(comparedName(stored.view()));
          return !candidates.empty();
        },
        &end);
    if (!read.ok()) {
      return fail("cannot read " + fbName + " at record " + std::to_string(end.next) +
                  " (DOS error " + std::to_string(read.code) + ")");
    }
  }

  // A name FILES.IDX gives another area is a duplicate to the toss, which moves or purges
  // the file instead of importing it: the sysop is told before tossing. A FILES.IDX that
  // cannot be read tells nothing here (mldview check names it).
  RecordFile indexFile;
  if (!candidates.empty() &&
      openStore(files, std::string(dataDir) + "FILES.IDX", FileIndexRecord::kSize, &indexFile)
          .open()) {
    std::map<std::string, std::int16_t> elsewhere;
    (void)readRecords(indexFile, 0, decodeFileIndexRecord,
                      [&](const FileIndexRecord& record, std::int64_t) {
                        if (record.name.empty() || record.areaIndex == areaNo) return;
                        auto at = candidates.find(comparedName(record.name.view()));
                        if (at != candidates.end()) elsewhere.try_emplace(at->first, record.areaIndex);
                      });
    if (!elsewhere.empty()) {
      std::map<std::int16_t, std::string> shortNames =
          areaShortNames(files, std::string(dataDir) + "FAREAS.IDX");
      for (const auto& [padded, otherArea] : elsewhere) {
        auto shortName = shortNames.find(otherArea);
        outcome.errors += "mldview: " + shownDir + shown(candidates[padded].hostName, TextForm{}) +
                          ": FILES.IDX holds " + candidates[padded].dosName + " in area " +
                          std::to_string(otherArea + 1) +
                          (shortName == shortNames.end() ? "" : " (" + shown(shortName->second, TextForm{}) + ")") +
                          ": a toss takes it for a duplicate of that area's file\n";
      }
    }
  }

  std::vector<std::string> names;
  names.reserve(candidates.size());
  for (const auto& [padded, candidate] : candidates) names.push_back(candidate.dosName);
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  Status written = sink.write(text);
  if (written.ok()) written = sink.finish();
  noteWriteResult(outcome, written);
  return outcome;
}
