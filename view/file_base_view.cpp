#include "view/file_base_view.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "records/area_index_record.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "filebase/store_file.h"
#include "records/area_record.h"
#include "support/text_helpers.h"
#include "records/store_reading.h"

namespace {

struct Installation {
  StoredRecords<AreaRecord> areaFile = {};
  StoredRecords<AreaIndexRecord> areaIndexFile = {};
  StoredRecords<FileIndexRecord> indexFile = {};
};

Installation readInstallation(FileSystem& files, std::string_view dataDir) {
  Installation in;
  std::string dir(dataDir);
  in.areaFile = readRecords<AreaRecord>(files, dir + "FAREAS.DAT", AreaRecord::kSize,
                                        decodeAreaRecord);
  in.areaIndexFile = readRecords<AreaIndexRecord>(files, dir + "FAREAS.IDX",
                                                  AreaIndexRecord::kSize, decodeAreaIndexRecord);
  in.indexFile = readRecords<FileIndexRecord>(files, dir + "FILES.IDX", FileIndexRecord::kSize,
                                              decodeFileIndexRecord);
  return in;
}

StoredRecords<FileRecord> readFileRecords(FileSystem& files, const AreaRecord& area) {
  return readRecords<FileRecord>(files, fileRecordsPath(area), FileRecord::kSize, decodeFileRecord);
}

StoredRecords<ExtDescRecord> readExtDescs(FileSystem& files, const AreaRecord& area) {
  return readRecords<ExtDescRecord>(files, extDescsPath(area), ExtDescRecord::kSize,
                                    decodeExtDescRecord);
}

std::string shortNameOf(const Installation& in, std::size_t areaNo) {
  for (const AreaIndexRecord& name : in.areaIndexFile.records) {
    if (name.areaIndex == static_cast<std::int16_t>(areaNo)) return name.name.str();
  }
  return "n/a";
}

// The record a number names as the console shows areas (1 for the first), or `count`
// when it names none: 0, or a number past the last record however many digits it has.
std::size_t areaNumbered(std::string_view digits, std::size_t count) {
  std::size_t number = 0;
  for (char c : digits) {
    number = number * 10 + static_cast<std::size_t>(c - '0');
    if (number > count) return count;
  }
  return number == 0 ? count : number - 1;
}

// The stored seconds are the local wall-clock time counted as if it were UTC.
std::string dateText(std::int32_t seconds) {
  if (seconds == 0) return "-";
  std::time_t when = seconds;
  std::tm parts = {};
  if (gmtime_r(&when, &parts) == nullptr) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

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

std::string printed(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

template <typename Record>
bool readable(const StoredRecords<Record>& contents, const std::string& name, ViewOutput* out) {
  if (contents.present && contents.status.ok()) return true;
  out->errors += "mldview: cannot read " + name + " (DOS error " +
                 std::to_string(contents.status.code) + ")\n";
  out->exitCode = 2;
  return false;
}

// The records of a chain from first; stops at -1, outside the file or at a record met
// before.
std::vector<std::int32_t> chainOf(std::int32_t first, const std::vector<ExtDescRecord>& exts,
                                  std::int32_t* endedAt) {
  std::vector<std::int32_t> chain;
  std::set<std::int32_t> seen;
  std::int32_t at = first;
  while (at != -1 && at >= 0 && at < static_cast<std::int32_t>(exts.size()) && seen.insert(at).second) {
    chain.push_back(at);
    at = exts[static_cast<std::size_t>(at)].next;
  }
  *endedAt = at;
  return chain;
}

}  // namespace

ViewOutput viewAreas(FileSystem& files, std::string_view dataDir) {
  ViewOutput out;
  Installation in = readInstallation(files, dataDir);
  if (!readable(in.areaFile, "FAREAS.DAT", &out)) return out;
  out.text += printed("%-5s %-8s %-40s %-6s %8s %8s  %s\n", "Base", "Name", "Area", "CD-ROM",
                      ".FB", ".FBE", "Directories (files, base)");
  for (std::size_t i = 0; i < in.areaFile.records.size(); ++i) {
    const AreaRecord& area = in.areaFile.records[i];
    StoredRecords<FileRecord> records = readFileRecords(files, area);
    StoredRecords<ExtDescRecord> exts = readExtDescs(files, area);
    out.text += printed("%-5zu %-8s %-40s %-6s %8zu %8zu  %s %s\n", i + 1,
                        shortNameOf(in, i).c_str(), stripColourCodes(area.areaName).str().c_str(),
                        area.isCdRom() ? "yes" : "no", records.records.size(),
                        exts.records.size(), area.fileDir.str().c_str(),
                        (area.baseDir + area.baseName).str().c_str());
  }
  return out;
}

ViewOutput viewArea(FileSystem& files, std::string_view dataDir, std::string_view wanted) {
  ViewOutput out;
  Installation in = readInstallation(files, dataDir);
  if (!readable(in.areaFile, "FAREAS.DAT", &out)) return out;
  std::size_t areaNo = in.areaFile.records.size();
  for (const AreaIndexRecord& name : in.areaIndexFile.records) {
    if (upperCaseText(name.name.view()) == upperCaseText(wanted).view() && name.areaIndex >= 0) {
      areaNo = static_cast<std::size_t>(name.areaIndex);
    }
  }
  if (areaNo >= in.areaFile.records.size() && !wanted.empty() &&
      std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    areaNo = areaNumbered(wanted, in.areaFile.records.size());
  }
  if (areaNo >= in.areaFile.records.size()) {
    out.errors += "mldview: no area " + std::string(wanted) + " in FAREAS.IDX or FAREAS.DAT\n";
    out.exitCode = 2;
    return out;
  }
  const AreaRecord& area = in.areaFile.records[areaNo];
  std::vector<FileRecord> records = readFileRecords(files, area).records;
  std::vector<ExtDescRecord> exts = readExtDescs(files, area).records;
  out.text += "Base " + std::to_string(areaNo + 1) + ": " + stripColourCodes(area.areaName).str() + " (" +
              std::to_string(records.size()) + " records)\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const FileRecord& r = records[i];
    out.text += printed("%5zu  %-12s %10d  up %s  file %s  %-8s %5u pts  %s\n", i,
                        r.name.str().c_str(), r.size, dateText(r.uploadDate).c_str(),
                        dateText(r.fileDate).c_str(), flagsText(r.flags).c_str(),
                        static_cast<unsigned>(r.points), r.uploader.str().c_str());
    out.text += "       " + r.description.str() + "\n";
    std::int32_t endedAt = -1;
    for (std::int32_t at : chainOf(r.extDescIndex, exts, &endedAt)) {
      for (const auto& line : exts[static_cast<std::size_t>(at)].lines) {
        if (!line.empty()) out.text += "       " + line.str() + "\n";
      }
    }
  }
  return out;
}

ViewOutput viewIndex(FileSystem& files, std::string_view dataDir) {
  ViewOutput out;
  Installation in = readInstallation(files, dataDir);
  if (!readable(in.indexFile, "FILES.IDX", &out)) return out;
  std::int32_t sortedCount = in.indexFile.records.empty() ? 0 : in.indexFile.records.front().areaIndex;
  out.text += "FILES.IDX: " + std::to_string(in.indexFile.records.size()) + " records, sortedCount " +
              std::to_string(sortedCount) + "\n";
  for (std::size_t k = 1; k < in.indexFile.records.size(); ++k) {
    const FileIndexRecord& r = in.indexFile.records[k];
    bool inArea = r.areaIndex >= 0 && static_cast<std::size_t>(r.areaIndex) < in.areaFile.records.size();
    out.text += printed("%7zu  %-12s %5d %-8s %s\n", k, r.name.str().c_str(), r.areaIndex,
                        inArea ? shortNameOf(in, static_cast<std::size_t>(r.areaIndex)).c_str() : "?",
                        static_cast<std::int64_t>(k) < sortedCount ? "sorted" : "");
  }
  return out;
}

ViewOutput checkFileBase(FileSystem& files, std::string_view dataDir) {
  ViewOutput out;
  Installation in = readInstallation(files, dataDir);
  if (!readable(in.areaFile, "FAREAS.DAT", &out) || !readable(in.indexFile, "FILES.IDX", &out)) {
    return out;
  }
  int problems = 0;
  auto problem = [&](const std::string& line) {
    out.text += line + "\n";
    ++problems;
  };
  auto wholeRecords = [&](const auto& contents, const std::string& name, std::size_t size) {
    if (contents.leftoverBytes != 0) {
      problem(name + ": " + std::to_string(contents.sizeBytes) + " bytes, not a whole number of " +
              std::to_string(size) + "-byte records (" + std::to_string(contents.leftoverBytes) +
              " bytes after record " + std::to_string(contents.records.size()) + ")");
    }
  };
  wholeRecords(in.areaFile, "FAREAS.DAT", AreaRecord::kSize);
  if (in.areaIndexFile.present) wholeRecords(in.areaIndexFile, "FAREAS.IDX", AreaIndexRecord::kSize);
  wholeRecords(in.indexFile, "FILES.IDX", FileIndexRecord::kSize);

  // The names each area's .FB holds, and the names FILES.IDX gives each area.
  std::vector<std::set<std::string>> areaNames(in.areaFile.records.size());
  std::vector<std::set<std::string>> indexNames(in.areaFile.records.size());
  for (std::size_t k = 1; k < in.indexFile.records.size(); ++k) {
    const FileIndexRecord& r = in.indexFile.records[k];
    if (r.areaIndex < 0 || static_cast<std::size_t>(r.areaIndex) >= in.areaFile.records.size()) {
      problem("FILES.IDX record " + std::to_string(k) + ": " + r.name.str() + " names area " +
              std::to_string(r.areaIndex) + ", which FAREAS.DAT does not hold");
      continue;
    }
    indexNames[static_cast<std::size_t>(r.areaIndex)].insert(r.name.str());
  }
  std::int32_t sortedCount = in.indexFile.records.empty() ? 0 : in.indexFile.records.front().areaIndex;
  for (std::int64_t k = 2; k < std::min<std::int64_t>(sortedCount, static_cast<std::int64_t>(in.indexFile.records.size())); ++k) {
    const std::string before = in.indexFile.records[static_cast<std::size_t>(k - 1)].name.str();
    const std::string name = in.indexFile.records[static_cast<std::size_t>(k)].name.str();
    if (name < before) {
      problem("FILES.IDX record " + std::to_string(k) + ": " + name + " sorts before record " +
              std::to_string(k - 1) + " (" + before + ") inside the sorted part");
    }
  }

  for (std::size_t a = 0; a < in.areaFile.records.size(); ++a) {
    const AreaRecord& area = in.areaFile.records[a];
    std::string fbName = area.baseName.str() + ".FB";
    std::string fbeName = area.baseName.str() + ".FBE";
    StoredRecords<FileRecord> recordFile = readFileRecords(files, area);
    StoredRecords<ExtDescRecord> extFile = readExtDescs(files, area);
    if (recordFile.present) wholeRecords(recordFile, fbName, FileRecord::kSize);
    if (extFile.present) wholeRecords(extFile, fbeName, ExtDescRecord::kSize);
    const std::vector<FileRecord>& records = recordFile.records;
    const std::vector<ExtDescRecord>& exts = extFile.records;
    std::map<std::int32_t, std::size_t> owner;  // .FBE record -> the .FB record whose chain holds it
    for (std::size_t i = 0; i < records.size(); ++i) {
      const FileRecord& r = records[i];
      areaNames[a].insert(r.name.str());
      if (!indexNames[a].count(r.name.str())) {
        problem(fbName + " record " + std::to_string(i) + ": " + r.name.str() +
                " is not in FILES.IDX");
      }
      if (r.extDescIndex == -1) continue;
      std::int32_t endedAt = -1;
      std::vector<std::int32_t> chain = chainOf(r.extDescIndex, exts, &endedAt);
      if (endedAt != -1) {
        bool loops = endedAt >= 0 && endedAt < static_cast<std::int32_t>(exts.size());
        problem(fbName + " record " + std::to_string(i) + ": its chain " +
                (loops ? "comes back to " + fbeName + " record " + std::to_string(endedAt)
                       : "reaches record " + std::to_string(endedAt) + ", outside " + fbeName +
                             " (" + std::to_string(exts.size()) + " records)"));
      }
      for (std::int32_t at : chain) {
        auto [held, fresh] = owner.emplace(at, i);
        if (!fresh) {
          problem(fbeName + " record " + std::to_string(at) + ": in the chains of " + fbName +
                  " records " + std::to_string(held->second) + " and " + std::to_string(i));
        }
      }
    }
  }
  for (std::size_t k = 1; k < in.indexFile.records.size(); ++k) {
    const FileIndexRecord& r = in.indexFile.records[k];
    if (r.areaIndex < 0 || static_cast<std::size_t>(r.areaIndex) >= in.areaFile.records.size()) continue;
    std::size_t a = static_cast<std::size_t>(r.areaIndex);
    if (!areaNames[a].count(r.name.str())) {
      problem("FILES.IDX record " + std::to_string(k) + ": " + r.name.str() + " is not in " +
              in.areaFile.records[a].baseName.str() + ".FB");
    }
  }
  out.text += problems == 0 ? "mldview check: no problems found\n"
                            : "mldview check: " + std::to_string(problems) + " problem" +
                                  (problems == 1 ? "" : "s") + "\n";
  out.exitCode = problems == 0 ? 0 : 1;
  return out;
}
