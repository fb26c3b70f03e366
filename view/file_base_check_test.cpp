// mldview's views and check over one small area, UTIL, laid out on disk record by record:
// each kind of damage is a change to the clean base and the exact lines check gives.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "records/area_index_record.h"
#include "records/area_record.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "view/file_base_view.h"

namespace {

// N has to be named in the call, as neither argument gives it. Bytes the encoder leaves alone are
// 0.
template <std::size_t N, typename Record, typename Encode>
std::string bytesOf(const Record& record, Encode encode) {
  std::array<std::uint8_t, N> bytes = {};
  encode(record, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Two entries: A.ZIP with a description chain of one .FBE record, B.ZIP without one;
// both indexed, FILES.IDX unsorted.
struct Base {
  std::vector<FileRecord> records = {};
  std::vector<ExtDescRecord> exts = {};
  // The count includes the header record, so 1 means that no name belongs to the sorted part.
  std::int16_t sortedCount = 1;
  std::vector<FileIndexRecord> index = {};
  // Raw bytes put after the last whole record of a file, to give it a size that is no multiple of
  // its record size.
  std::string fbTail = {}, fbeTail = {}, indexTail = {}, areasTail = {}, areaIndexTail = {};

  Base() {
    FileRecord a;
    a.name = "A       .ZIP";
    a.description = "First line";
    a.extDescIndex = 0;
    a.size = 1234;
    a.uploader = "Sysop";
    // B takes over A's description, size and uploader; only its name and the missing chain differ.
    FileRecord b = a;
    b.name = "B       .ZIP";
    b.extDescIndex = -1;
    records = {a, b};
    ExtDescRecord ext;
    ext.name = a.name;
    ext.lines[0] = "Second line";
    exts = {ext};
    index = {FileIndexRecord{"A       .ZIP", 0, 0, {}}, FileIndexRecord{"B       .ZIP", 0, 0, {}}};
  }
};

class FileBaseCheckTest : public ::testing::Test {
 protected:
  // Writes all five store files anew, so damage from an earlier case does not carry over into the
  // next.
  void lay(const Base& base) {
    // The separator at the end is needed because the check appends file names directly to the
    // directory.
    dataDir = t.path("DATA") + "/";
    AreaRecord area;
    area.areaName = "Utilities";
    area.baseName = "UTIL";
    area.baseDir = dataDir;
    area.fileDir = "C:\\FILES\\UTIL\\";
    t.writeFile("DATA/FAREAS.DAT",
                bytesOf<AreaRecord::kSize>(area, encodeAreaRecord) + base.areasTail);
    t.writeFile("DATA/FAREAS.IDX",
                bytesOf<AreaIndexRecord::kSize>(AreaIndexRecord{"UTIL", 0}, encodeAreaIndexRecord) +
                    base.areaIndexTail);
    std::string fb, fbe, index;
    for (const FileRecord& r : base.records) fb += bytesOf<FileRecord::kSize>(r, encodeFileRecord);
    for (const ExtDescRecord& r : base.exts) fbe += bytesOf<ExtDescRecord::kSize>(r, encodeExtDescRecord);
    // The header record: its area field carries the sorted count, and its name is empty.
    index = bytesOf<FileIndexRecord::kSize>(FileIndexRecord{"", base.sortedCount, 0, {}},
                                            encodeFileIndexRecord);
    for (const FileIndexRecord& r : base.index) {
      index += bytesOf<FileIndexRecord::kSize>(r, encodeFileIndexRecord);
    }
    t.writeFile("DATA/UTIL.FB", fb + base.fbTail);
    t.writeFile("DATA/UTIL.FBE", fbe + base.fbeTail);
    t.writeFile("DATA/FILES.IDX", index + base.indexTail);
  }

  TestHost t;
  std::string dataDir;
};

TEST_F(FileBaseCheckTest, EachViewOfACleanBase) {
  lay(Base{});
  ViewOutput check = checkFileBase(t.host().files, dataDir);
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.text, "mldview check: no problems found\n");

  // The area is asked for in small letters and is still found as UTIL.
  ViewOutput list = viewArea(t.host().files, dataDir, "util");
  EXPECT_EQ(list.exitCode, 0) << list.errors;
  // Area 0 is shown as base 1, while the entries are numbered from 0. The padded name "A
  // .ZIP" appears without its blanks, and the line from the .FBE chain follows A's own description
  // but not B's.
  EXPECT_EQ(list.text,
            "Base 1: Utilities (2 records)\n"
            "    0  A.ZIP              1234  up -                        0 pts\n"
            "       file -                    flags -  by Sysop\n"
            "       First line\n"
            "       Second line\n"
            "    1  B.ZIP              1234  up -                        0 pts\n"
            "       file -                    flags -  by Sysop\n"
            "       First line\n");

  ViewOutput index = viewIndex(t.host().files, dataDir);
  EXPECT_EQ(index.exitCode, 0) << index.errors;
  // The count of 3 includes the header, which is not listed itself.
  EXPECT_EQ(index.text,
            "FILES.IDX: 3 records, sortedCount 1\n"
            "      1  A.ZIP            0 UTIL     \n"
            "      2  B.ZIP            0 UTIL     \n");

  ViewOutput areas = viewAreas(t.host().files, dataDir);
  EXPECT_EQ(areas.exitCode, 0) << areas.errors;
  EXPECT_NE(areas.text.find("\n1     UTIL     Utilities                                no"
                            "           2        1\n"
                            "      files C:\\FILES\\UTIL\\\n"),
            std::string::npos)
      << areas.text;
  // The base directory is the test's own, as long as it comes: each of its lines fits.
  EXPECT_NE(areas.text.find("\n      base  " + dataDir.substr(0, 8)), std::string::npos)
      << areas.text;
}

TEST_F(FileBaseCheckTest, EveryProblemIsNamedWithItsFileAndRecord) {
  struct Case {
    const char* what;
    std::function<void(Base&)> damage;
    std::vector<std::string> lines;
  };
  // Each element of lines is one problem, even where it holds a line feed. An index record of no
  // area gives two, as it is dropped and B.ZIP then has no entry. The sizes are whole records plus
  // the tail: 412 is 411 + 1, 13 is 11 + 2, 64 is 3 * 21 + 1 with the header counted, 293 is 2 *
  // 145 + 3, and 260 is 257 + 3.
  const std::vector<Case> cases = {
      {"a chain that loops", [](Base& b) { b.exts[0].next = 0; },
       {"UTIL.FB record 0: its chain comes back to UTIL.FBE record 0"}},
      {"a chain past the end", [](Base& b) { b.records[0].extDescIndex = 5; },
       {"UTIL.FB record 0: its chain reaches record 5, outside UTIL.FBE (1 records)"}},
      {"a chain before the start", [](Base& b) { b.exts[0].next = -7; },
       {"UTIL.FB record 0: its chain reaches record -7, outside UTIL.FBE (1 records)"}},
      {"a shared chain", [](Base& b) { b.records[1].extDescIndex = 0; },
       {"UTIL.FBE record 0: in the chains of UTIL.FB records 0 and 1"}},
      {"an index record of no area", [](Base& b) { b.index[1].areaIndex = 3; },
       {"FILES.IDX record 2: B       .ZIP names area 3, which FAREAS.DAT does not hold",
        "UTIL.FB record 1: B       .ZIP is not in FILES.IDX"}},
      {"a name missing from the index", [](Base& b) { b.index.pop_back(); },
       {"UTIL.FB record 1: B       .ZIP is not in FILES.IDX"}},
      {"an index name with no record",
       [](Base& b) { b.index.push_back(FileIndexRecord{"GHOST   .ZIP", 0, 0, {}}); },
       {"FILES.IDX record 3: GHOST   .ZIP is not in UTIL.FB"}},
      {"a sorted part out of order",
       [](Base& b) {
         // Puts B.ZIP in record 1 and A.ZIP in record 2.
         std::swap(b.index[0], b.index[1]);
         // With the header counted, 3 brings both names into the sorted part, so record 2 is
         // compared with record 1.
         b.sortedCount = 3;
       },
       {"FILES.IDX record 2:\n"
        "  A       .ZIP sorts before record 1 (B       .ZIP) inside the sorted part"}},
      {"a cut FAREAS.DAT", [](Base& b) { b.areasTail = "x"; },
       {"FAREAS.DAT:\n"
        "  412 bytes, not a whole number of 411-byte records (1 bytes after record 1)"}},
      {"a cut FAREAS.IDX", [](Base& b) { b.areaIndexTail = "xy"; },
       {"FAREAS.IDX:\n"
        "  13 bytes, not a whole number of 11-byte records (2 bytes after record 1)"}},
      {"a cut FILES.IDX", [](Base& b) { b.indexTail = "x"; },
       {"FILES.IDX:\n"
        "  64 bytes, not a whole number of 21-byte records (1 bytes after record 3)"}},
      {"a cut .FB", [](Base& b) { b.fbTail = "xyz"; },
       {"UTIL.FB:\n"
        "  293 bytes, not a whole number of 145-byte records (3 bytes after record 2)"}},
      {"a cut .FBE", [](Base& b) { b.fbeTail = "xyz"; },
       {"UTIL.FBE:\n"
        "  260 bytes, not a whole number of 257-byte records (3 bytes after record 1)"}},
  };
  for (const Case& c : cases) {
    // A fresh base for each case keeps the damage to a single change.
    Base base;
    c.damage(base);
    lay(base);
    ViewOutput check = checkFileBase(t.host().files, dataDir);
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    // Counts the elements, not the printed lines, so a problem broken over two lines still counts
    // once.
    expected += "mldview check: " + std::to_string(c.lines.size()) +
                (c.lines.size() == 1 ? " problem\n" : " problems\n");
    EXPECT_EQ(check.exitCode, 1) << c.what;
    EXPECT_EQ(check.text, expected) << c.what;
    // Problems found in the base belong to the text; the error output is for a check that could
    // not be made.
    EXPECT_EQ(check.errors, "") << c.what;
  }
}

// Without FAREAS.DAT or FILES.IDX there is nothing to check against: one line, exit 2.
TEST_F(FileBaseCheckTest, AMissingAreaFileOrIndexIsOneLine) {
  for (const char* file : {"FAREAS.DAT", "FILES.IDX"}) {
    // Laid again on each pass, because the pass before removed one of the files.
    lay(Base{});
    std::filesystem::remove(t.path(std::string("DATA/") + file));
    ViewOutput check = checkFileBase(t.host().files, dataDir);
    EXPECT_EQ(check.exitCode, 2) << file;
    // Not even the summary line is given, since the check stops before it.
    EXPECT_EQ(check.text, "") << file;
    EXPECT_EQ(check.errors, std::string("mldview: cannot read ") + file + " (DOS error 2)\n");
  }
}

// Output handed over in blocks is the same output.
TEST_F(FileBaseCheckTest, OutputInBlocksIsTheWholeOutput) {
  Base base;
  // A copy of B.ZIP, so it has no chain and gives just one problem, the name missing from
  // FILES.IDX.
  FileRecord unindexed = base.records[1];
  unindexed.name = "NEW     .ZIP";
  // Each of these records gives a line of at least 51 bytes with its line feed, so the output
  // passes 150,000 bytes.
  for (int i = 0; i < 3000; ++i) base.records.push_back(unindexed);
  lay(base);
  std::string sent;
  ViewOptions options;
  options.sendText = [&sent](std::string_view text) { sent += text; };
  ViewOutput whole = checkFileBase(t.host().files, dataDir);
  ViewOutput blocks = checkFileBase(t.host().files, dataDir, options);
  // Text handed to sendText is not kept in the result as well.
  EXPECT_EQ(blocks.text, "");
  EXPECT_EQ(sent, whole.text);
  // Guards the test itself: a short output would say little about handing it over in parts.
  EXPECT_GT(whole.text.size(), 64u * 1024);
}

// A store file that will not open or fails part way is named with the error and the
// record, and what it holds is not taken for missing: no FILES.IDX name is reported
// absent from a .FB that could not be read.
TEST_F(FileBaseCheckTest, AFailedOpenOrReadIsNamedNotTakenForEmpty) {
  Base base;
  // The copies carry a name that is indexed and have no chain, so they add no problems. They bring
  // the .FB to 602 records, or 87,290 bytes, which is more than one block of 65,536.
  for (int i = 0; i < 600; ++i) base.records.push_back(base.records[1]);
  lay(base);
  struct Case {
    const char* what;
    std::function<void(FaultingFileSystem&)> fault;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"the .FB will not open",
       [](FaultingFileSystem& files) {
         files.failOpen = [](const std::string&, std::string_view path) {
           // The whole ending is compared, so UTIL.FBE still opens.
           return path.ends_with("UTIL.FB") ? Status::failure(5, "open", std::string(path))
                                            : Status::success();
         };
       },
       "UTIL.FB: cannot be read (DOS error 5)"},
      {"a .FB read fails past the first block",
       [](FaultingFileSystem& files) {
         files.failRead = [](const std::string& path, std::uint64_t offset) {
           // Offset 0 is let through, so the first block is read. It holds 451 whole records of
           // 145 bytes, numbered 0 to 450, and the failure is named at record 451.
           return path.ends_with("UTIL.FB") && offset > 0;
         };
       },
       "UTIL.FB: cannot be read at record " + std::to_string(65536 / FileRecord::kSize) +
           " (DOS error 100)"},
      {"a .FBE read fails",
       [](FaultingFileSystem& files) {
         files.failRead = [](const std::string& path, std::uint64_t) {
           // All reads of the .FBE fail, yet only one problem follows, because A.ZIP alone has a
           // chain.
           return path.ends_with("UTIL.FBE");
         };
       },
       "UTIL.FBE record 0: cannot be read (DOS error 100)"},
  };
  for (const Case& c : cases) {
    // A new wrapper for each case, so that the fault of one is not active in the next.
    FaultingFileSystem files(t.host().files);
    c.fault(files);
    ViewOutput check = checkFileBase(files, dataDir);
    EXPECT_EQ(check.exitCode, 1) << c.what;
    // Comparing the whole text also shows that no FILES.IDX name was reported as absent because of
    // the fault.
    EXPECT_EQ(check.text, c.line + "\nmldview check: 1 problem\n") << c.what;
  }
}

}  // namespace
