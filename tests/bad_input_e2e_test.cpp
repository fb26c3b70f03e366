// Damaged data files and lists of any bytes, through the built program: no crash, no
// record read past its end, the store left with whole records only.
#include <algorithm>
#include <array>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"
#include "tests/record_bytes.h"
#include "records/area_record.h"

namespace {

// Four areas, so a row starting "5: " can only come from a damaged area file. NEW.ZIP alone has a
// second description line, so it alone needs an extended description record.
const std::string kInstallation = R"(config data=DATA/ logs=LOGS/ swap=0
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FOO.ZIP "foo bytes"
file NEW.ZIP "new bytes"
list FILES.BBS
FOO.ZIP      Foo tool
NEW.ZIP      A new file
             with a second line
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
area DOCS "Documents" dir=FILES/DOCS/ base=DOCS
area MISC "Miscellany" dir=FILES/MISC/ base=MISC
)";


// The whole row must match, not a part of it.
bool hasRow(const std::vector<std::string>& shown, const std::string& row) {
  return std::find(shown.begin(), shown.end(), row) != shown.end();
}

class BadInput : public InstallationTest {
 protected:
  // A store that was never created passes, since a run need not write to every area. An empty file
  // passes as well.
  void expectWholeRecords(const std::string& relative, std::size_t recordSize) const {
    if (!exists(relative)) return;
    EXPECT_EQ(readFile(relative).size() % recordSize, 0u) << relative;
  }
  void expectWholeStores() const {
    for (const char* base : {"UTIL", "GAMES", "DOCS", "MISC"}) {
      expectWholeRecords(std::string("DATA/") + base + ".FB", FileRecord::kSize);
      expectWholeRecords(std::string("DATA/") + base + ".FBE", ExtDescRecord::kSize);
    }
    expectWholeRecords("DATA/FILES.IDX", FileIndexRecord::kSize);
  }
};

TEST_F(BadInput, PartialTrailingAreaRecordIsNoArea) {
  build(kInstallation);
  // The tail of 200 bytes is shorter than an area record, which reaches past offset 328 as the
  // next test shows.
  writeFile("DATA/FAREAS.DAT", readFile("DATA/FAREAS.DAT") + std::string(200, 'Q'));
  ChildRunResult result = run({});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("4: Miscellany"), std::string::npos);
  EXPECT_EQ(result.standardOutput.find("5: "), std::string::npos);
  // The damage must not keep the intact areas from being processed: both files of UTIL are still
  // recorded.
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), 2u);
}

TEST_F(BadInput, OverlongLengthBytesAreCutToTheirFields) {
  build(kInstallation);
  std::string record(AreaRecord::kSize, 'A');
  // Each offset is that of a length byte, set to 255, more than its field holds. The name's is at
  // 0 and its 40 characters fill 1 to 40, so the next length byte is at 41.
  for (std::size_t offset : {0u, 41u, 59u, 312u, 328u}) record[offset] = '\xff';
  writeFile("DATA/FAREAS.DAT", readFile("DATA/FAREAS.DAT") + record);
  ChildRunResult result = run({});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  // The name is cut to its 40 characters; the directory names nothing, so no list.
  EXPECT_NE(result.standardOutput.find("5: " + std::string(40, 'A')), std::string::npos);
  // One more A in a row would mean that the name ran on into the field behind it.
  EXPECT_EQ(result.standardOutput.find(std::string(41, 'A')), std::string::npos);
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), 2u);
}

struct IndexCase {
  const char* label;
  std::int16_t sortedCount;
  std::string trailing;  // bytes after the whole records
};

// GoogleTest finds this overload by the argument's type and prints the label in its messages
// instead of the raw bytes of the struct.
void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.label; }

class DamagedFileIndex : public BadInput, public ::testing::WithParamInterface<IndexCase> {};

// AAA.ZIP and FOO.ZIP (in area 3) are the only records; the header's sortedCount and the
// bytes after them are damaged in turn. FOO.ZIP is still found; NEW.ZIP, appended, ends
// the index as a whole record.
TEST_P(DamagedFileIndex, StillFindsTheDuplicateAndAppendsWholeRecords) {
  const IndexCase& c = GetParam();
  build(kInstallation);
  // The header is written as a record with an empty name, its sortedCount standing where the
  // others have their area. With it, whole starts out as three records.
  std::string whole =
      indexFileBytes({{"", c.sortedCount}, {"AAA     .ZIP", 1}, {"FOO     .ZIP", 3}});
  writeFile("DATA/FILES.IDX", whole + c.trailing);
  // Trailing bytes that make up a whole record are a record, however odd.
  whole += c.trailing.substr(0, c.trailing.size() / FileIndexRecord::kSize * FileIndexRecord::kSize);
  ChildRunResult result = run({});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  // The area number is the 3 given to FOO.ZIP above, which shows that the match came from the
  // damaged index.
  EXPECT_TRUE(hasRow(rows(result), "FOO.ZIP       already exists in file area# 3"));
  std::string index = readFile("DATA/FILES.IDX");
  // Just one record is added: FOO.ZIP is a duplicate and gets none, and a partial record at the
  // end is overwritten by NEW.ZIP's rather than kept in front of it.
  ASSERT_EQ(index.size(), whole.size() + FileIndexRecord::kSize);
  // The header is part of this comparison, so a damaged sortedCount such as -5 must still be there
  // after the run.
  EXPECT_EQ(index.substr(0, whole.size()), whole);
  std::vector<FileIndexRecord> records = indexRecords("DATA/FILES.IDX");
  EXPECT_EQ(records.back().name, "NEW     .ZIP");
  // NEW.ZIP lies in UTIL, the first area, and areaIndex counts from zero.
  EXPECT_EQ(records.back().areaIndex, 0);
  expectWholeStores();
}

// In the first case the length byte promises 12 characters and 11 follow, so the record breaks off
// inside its name. The labels become parts of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Index, DamagedFileIndex,
    ::testing::Values(IndexCase{"PartialTrailingRecord", 1, std::string("\x0cNEW     .ZI")},
                      IndexCase{"NegativeSortedCount", -5, ""},
                      IndexCase{"SortedCountBeyondTheFile", 30000, ""},
                      IndexCase{"OverlongLengthBytesInTail", 1,
                                std::string("\xff") + std::string(20, '\xee')}),
    [](const ::testing::TestParamInfo<IndexCase>& caseInfo) {
      return std::string(caseInfo.param.label);
    });

TEST_F(BadInput, PartialTrailingStoreRecordsAreReplacedByWholeOnes) {
  build(kInstallation);
  FileRecord old;
  old.name = "OLD     .ZIP";
  // OLD.ZIP points at extended record 0, the one whole record written to UTIL.FBE below, so the
  // next free index is 1.
  old.extDescIndex = 0;
  std::array<std::uint8_t, FileRecord::kSize> bytes = {};
  encodeFileRecord(old, bytes);
  std::string oldRecord(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string oldExt(ExtDescRecord::kSize, '\0');
  writeFile("DATA/UTIL.FB", oldRecord + std::string(60, '\x7f'));
  writeFile("DATA/UTIL.FBE", oldExt + std::string(100, '\x7f'));
  ChildRunResult result = run({});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  std::string fb = readFile("DATA/UTIL.FB");
  // The three are OLD, FOO and NEW. Had the 60 stray bytes been kept, the size would not come out
  // even and the new records would be shifted.
  ASSERT_EQ(fb.size(), 3 * FileRecord::kSize);
  EXPECT_EQ(fb.substr(0, FileRecord::kSize), oldRecord);
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  EXPECT_EQ(records[1].name, "FOO     .ZIP");
  EXPECT_EQ(records[2].name, "NEW     .ZIP");
  // Index 1 is right only if the 100 stray bytes were not counted as a record. FOO.ZIP has a
  // single line and takes no extended record, so NEW.ZIP's directly follows the old one.
  EXPECT_EQ(records[2].extDescIndex, 1);
  std::vector<ExtDescRecord> chain = extDescRecords("DATA/UTIL.FBE");
  ASSERT_EQ(readFile("DATA/UTIL.FBE").size(), 2 * ExtDescRecord::kSize);
  EXPECT_EQ(chain[1].name, "NEW     .ZIP");
  EXPECT_EQ(chain[1].lines[0], "with a second line");
}

// Lists of random bytes: some lines look like entries, most do not; NULs, Ctrl-Z, bytes
// above 127 and lines far longer than a list line are all in there.
std::string randomList(std::mt19937& random) {
  // The target may be 0, which gives an empty list. The last piece may overshoot it: with a target
  // of 10 and 8 bytes so far, "NAME200.ZIP  " adds 13 and makes 21.
  std::uniform_int_distribution<int> lengthOf(0, 6000);
  std::uniform_int_distribution<int> byteOf(0, 255);
  std::uniform_int_distribution<int> kindOf(0, 9);
  std::string out;
  int length = lengthOf(random);
  while (static_cast<int>(out.size()) < length) {
    // Kinds 4 to 9 fall to the default, so about six pieces in ten are a single random byte.
    switch (kindOf(random)) {
      case 0: out += "\r\n"; break;
      case 1: out += "NAME" + std::to_string(byteOf(random)) + ".ZIP  "; break;
      case 2: out += "             | "; break;
      case 3: out += '\n'; break;
      default: out += static_cast<char>(byteOf(random)); break;
    }
  }
  return out;
}

TEST_F(BadInput, ListsOfRandomBytesAreReadToTheirEnd) {
  build(kInstallation);
  // The seed is fixed so that a failure can be repeated. The standard fixes the engine's numbers
  // but not those of the distributions, so another standard library may produce other lists.
  std::mt19937 random(20240607);
  for (const char* area : {"UTIL", "GAMES", "DOCS", "MISC"}) {
    for (const char* list : {"FILES.BBS", "FILES.BB1", "FILES.BB9"}) {
      writeFile(std::string("FILES/") + area + "/" + list, randomList(random));
    }
  }
  ChildRunResult result = run({"-T"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  // The only lines on standard error are hints on lists kept for entry lines that were
  // not taken; every other used list is deleted.
  std::vector<std::string> keptLists;
  std::istringstream hints(result.standardError);
  for (std::string hint; std::getline(hints, hint);) {
    // regex_match must cover the whole line, so any other message on standard error fails the
    // test. The first group captures the list's DOS path.
    static const std::regex kKept(
        "MELDITOR: hint: (C:.*) is kept: [0-9]+ of its entry lines? (names? no file|w(as|ere) not "
        "taken).*");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(hint, match, kKept)) << hint;
    keptLists.push_back(match[1]);
  }
  EXPECT_NE(result.standardOutput.find("Number of file records written: "), std::string::npos);
  std::vector<std::string> shown = rows(result);
  std::size_t entries = static_cast<std::size_t>(std::count_if(
      shown.begin(), shown.end(), [](const std::string& row) { return row.rfind("File: ", 0) == 0; }));
  // Guards against an empty success: without enough entries the checks on stores and lists would
  // prove little.
  EXPECT_GT(entries, 20u) << "the lists hold entries among the noise";
  expectWholeStores();
  for (const char* area : {"UTIL", "GAMES", "DOCS", "MISC"}) {
    for (const char* list : {"FILES.BBS", "FILES.BB1", "FILES.BB9"}) {
      std::string dosPath = std::string("C:\\FILES\\") + area + "\\" + list;
      // Checked both ways for all twelve lists: one named in a hint must still exist, and one
      // without a hint must be gone. The hints give DOS paths, so the path is built in that form
      // to compare.
      bool kept = std::find(keptLists.begin(), keptLists.end(), dosPath) != keptLists.end();
      EXPECT_EQ(exists(std::string("FILES/") + area + "/" + list), kept) << dosPath;
    }
  }
}

}  // namespace
