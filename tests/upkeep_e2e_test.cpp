// Looking after a file base between tosses with mldview: the files an area holds that no
// record names come out as a list that a real toss imports whole, and files stored twice
// under different names are found by their contents.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/file_record.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

// The tree both upkeep tests start from: OLD.ZIP listed and tossed; beside it files that
// no list names, among them an archive whose FILE_ID.DIZ is to become the description.
constexpr char kDroppedFiles[] = R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : C:\UTIL\PKUNZIP.EXE -o -e~-a
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file OLD.ZIP "old bytes" date=2010-12-15T19:57:00
file readme "read me first" date=2010-12-15T19:57:00
file Lower.txt "some notes" date=2010-12-15T19:57:00
file my-long-file-name.tar.gz "a tarball" date=2010-12-15T19:57:00
file A+B.ZIP "plus" date=2010-12-15T19:57:00
archive NEW1.ZIP rawzip
member FILE_ID.DIZ
New one 1.0 - from its own description
endmember
endarchive
list FILES.BBS
OLD.ZIP      an old one
endlist
)";

const std::string kPassedOver =
    "mldview: C:\\FILES\\UTIL\\A+B.ZIP: no DOS name (a character DOS names cannot hold): "
    "rename it to A_B.ZIP; not listed\n"
    "mldview: C:\\FILES\\UTIL\\my-long-file-name.tar.gz: too long for DOS: rename it to "
    "MY-LONG-; not listed\n";

// What a toss made of a file: what its record holds but the moment of the upload.
struct Imported {
  std::string name;
  std::vector<std::string> lines;
  std::int32_t size = 0;
  std::uint8_t flags = 0;

  bool operator==(const Imported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Imported& i) {
  out << "[" << i.name << " " << i.size << " flags " << int{i.flags} << "]";
  for (const auto& line : i.lines) out << " |" << line << "|";
  return out;
}

class UpkeepTest : public InstallationTest {
 protected:
  std::vector<Imported> imported(const std::string& base) const {
    std::vector<Imported> out;
    std::vector<ExtDescRecord> exts = extDescRecords("DATA/" + base + ".FBE");
    for (const FileRecord& r : fileRecords("DATA/" + base + ".FB")) {
      Imported i{r.name.str(), {r.description.str()}, r.size, r.flags};
      for (std::int32_t at = r.extDescIndex; at >= 0 && static_cast<std::size_t>(at) < exts.size();
           at = exts[static_cast<std::size_t>(at)].next) {
        for (const auto& line : exts[static_cast<std::size_t>(at)].lines) i.lines.push_back(line.str());
      }
      while (i.lines.size() > 1 && i.lines.back().empty()) i.lines.pop_back();
      out.push_back(i);
    }
    return out;
  }

  // The dropped-files tree, OLD.ZIP tossed, with what only some hosts have besides.
  void buildDroppedFiles() {
    build(kDroppedFiles);
    ChildRunResult toss = run({});
    ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
    fs::create_directories(path("FILES/UTIL/SUBDIR"));
#if !defined(_WIN32)
    writeFile("FILES/UTIL/.hidden", "not for download");
#endif
  }
};

TEST_F(UpkeepTest, UnlistedFilesTossedFromTheWrittenListAreImportedAsAHandWrittenListWould) {
  buildDroppedFiles();
  // A list the next toss reads is no download either.
  writeFile("FILES/UTIL/FILES.BB2", "");

  ChildRunResult unlisted = runView({"unlisted", "util", "-o", path("FILES/UTIL/FILES.BBS").string()});
  EXPECT_EQ(unlisted.exitCode, 1) << unlisted.standardError;
  EXPECT_EQ(unlisted.standardError, kPassedOver);
  EXPECT_EQ(unlisted.standardOutput, "");
  EXPECT_EQ(readFile("FILES/UTIL/FILES.BBS"), "LOWER.TXT\r\nNEW1.ZIP\r\nREADME\r\n");
  fs::remove(path("FILES/UTIL/FILES.BB2"));

  ChildRunResult toss = run({});
  ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
  ChildRunResult again = runView({"unlisted", "UTIL"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.standardOutput, "");
  EXPECT_EQ(again.standardError, kPassedOver);
  std::vector<Imported> fromUnlisted = imported("UTIL");

  // The same files, listed by hand as a sysop writes them.
  for (const fs::directory_entry& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
  buildDroppedFiles();
  writeFile("FILES/UTIL/FILES.BBS", "readme\r\nnew1.zip\r\nLower.txt\r\n");
  ChildRunResult byHand = run({});
  ASSERT_EQ(byHand.exitCode, 0) << byHand.standardError;
  std::vector<Imported> fromHand = imported("UTIL");

  std::sort(fromUnlisted.begin(), fromUnlisted.end(),
            [](const Imported& a, const Imported& b) { return a.name < b.name; });
  std::sort(fromHand.begin(), fromHand.end(),
            [](const Imported& a, const Imported& b) { return a.name < b.name; });
  EXPECT_EQ(fromUnlisted, fromHand);
  const std::vector<Imported> expected = {
      {"LOWER   .TXT", {""}, 10, 40},
      {"NEW1    .ZIP", {"New one 1.0 - from its own description"}, 0, 40},
      {"OLD     .ZIP", {"an old one"}, 9, 40},
      {"README  ", {""}, 13, 40},
  };
  ASSERT_EQ(fromUnlisted.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fromUnlisted[i].name, expected[i].name);
    EXPECT_EQ(fromUnlisted[i].lines, expected[i].lines);
    EXPECT_EQ(fromUnlisted[i].flags, expected[i].flags);
    if (expected[i].size != 0) {
      EXPECT_EQ(fromUnlisted[i].size, expected[i].size);
    }
  }
}

TEST_F(UpkeepTest, UnlistedRefusesAnUnknownAreaAndAnUnreadableRecordFile) {
  build(kDroppedFiles);
  ChildRunResult unknown = runView({"unlisted", "NOSUCH"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_EQ(unknown.standardError,
            "mldview: no area NOSUCH: name it by its number, its FAREAS.IDX name or the base "
            "name of its .FB, as mldview areas shows them\n");
  fs::create_directories(path("DATA/UTIL.FB"));
  ChildRunResult unreadable = runView({"unlisted", "UTIL"});
  EXPECT_EQ(unreadable.exitCode, 2);
  EXPECT_EQ(unreadable.standardOutput, "");
  EXPECT_EQ(unreadable.standardError, "mldview: cannot read UTIL.FB (a directory, not a file)\n");
  ChildRunResult same = runView({"samefiles"});
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_EQ(same.standardError, "mldview: cannot read UTIL.FB (a directory, not a file)\n");
}

constexpr char kTwoAreas[] = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file PKZIP.EXE "the same bytes"
file TOOLS.ZIP "twelve bytes"
file GONE.ZIP "soon gone"
list FILES.BBS
PKZIP.EXE    the archiver
TOOLS.ZIP    some tools
GONE.ZIP     taken away after the toss
LOST.ZIP     never there
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
file PKZ204.EXE "the same bytes"
file GAMES.ZIP "twelve BYTES"
file GONE2.ZIP "soon gone"
list FILES.BBS
PKZ204.EXE   the archiver again
GAMES.ZIP    some games
GONE2.ZIP    the same as GONE.ZIP
endlist
)";

TEST_F(UpkeepTest, SameFilesGroupsEqualContentsAcrossAreasAndPassesOverTheRest) {
  build(kTwoAreas);
  ChildRunResult toss = run({});
  ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
  fs::remove(path("FILES/UTIL/GONE.ZIP"));

  ChildRunResult all = runView({"samefiles"});
  EXPECT_EQ(all.exitCode, 0) << all.standardError;
  EXPECT_EQ(all.standardError, "");
  // PKZIP.EXE and PKZ204.EXE hold the same bytes; TOOLS.ZIP and GAMES.ZIP only the same
  // size; GONE2.ZIP's twin is gone, and LOST.ZIP is an offline record.
  const std::string block = all.standardOutput.substr(0, all.standardOutput.find("\n\n") + 2);
  EXPECT_EQ(block.substr(0, block.find('\n')), "Same contents, 14 bytes:");
  EXPECT_NE(block.find("      1 UTIL     PKZIP.EXE            14  up "), std::string::npos) << block;
  EXPECT_NE(block.find("      2 GAMES    PKZ204.EXE           14  up "), std::string::npos) << block;
  EXPECT_EQ(all.standardOutput.find("TOOLS.ZIP"), std::string::npos) << all.standardOutput;
  EXPECT_EQ(all.standardOutput.find("GONE2.ZIP"), std::string::npos) << all.standardOutput;
  EXPECT_EQ(all.standardOutput.substr(block.size()),
            "1 group of files with the same contents: 1 extra copy taking 14 bytes (passed "
            "over: 1 offline record, 1 missing file)\n");

  // Within one area there is no second copy.
  ChildRunResult games = runView({"samefiles", "games"});
  EXPECT_EQ(games.exitCode, 0) << games.standardError;
  EXPECT_EQ(games.standardOutput, "mldview samefiles: no two files with the same contents\n");
  ChildRunResult unknown = runView({"samefiles", "NOSUCH"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.standardError.find("mldview: no area NOSUCH: "), std::string::npos);
}

}  // namespace
