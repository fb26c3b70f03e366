// Every way a DOS archiver's command is carried out (libarchive in the process, unzip and
// unar after it, unar for ZOO, arj, nomarch for ARC/PAK), each with real archives that
// hold an encrypted description file, one whose CRC does not match, one that no
// extractor reads and two of one name: the archive's first description or the list's
// with the box and one hint, and nothing the archivers say on the console.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/console_rows.h"
#include "tests/installation_fixture.h"
#include "testkit/raw_archives.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::string>;

// The routes by their ARCHIVE.DAT records: the archive's extension picks the command, and
// the command's first word the way it is carried out, whatever format the archive has.
const std::string kTreeHead = R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : PKUNZIP -o~
archiver SEV : 7ZA~
archiver RAR : RAR e -y~
archiver LZH : LHA e~
archiver ZOO : ZOO e~
archiver ARJ : ARJ e -y~
archiver ARC : PAK e~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
)";

struct RouteCase {
  std::string name = {};      // the entry's file, whose extension names the route
  std::string archive = {};   // the sample tool's writer and options, then its members
  std::string taken = {};     // the description the entry gets; empty: the list's
  std::string hint = {};      // the hint's words after the archive's path; empty: none
  bool anyHost = false;       // written by the sample tool and read in the process alone
};

std::string member(const std::string& name, const std::string& text,
                   const std::string& options = "") {
  return "member " + name + (options.empty() ? "" : " " + options) + "\n" + text +
         "\nendmember\n";
}

std::string described(const std::string& what) {
  return " could not be read (" + what + "); the list's description stays";
}

std::string twoOfOneName(const std::string& options = "") {
  return member("FILE_ID.DIZ", "The first of the name", options) + member("README.TXT", "r") +
         member("FILE_ID.DIZ", "The second of the name", options);
}

// 7z keeps paths: the two members are written apart and renamed alike.
std::string twoRenamed() {
  return "dir A\ndir B\n" + member("A/FILE_ID.DIZ", "The first of the name", "rename=FILE_ID.DIZ") +
         member("B/FILE_ID.DIZ", "The second of the name", "rename=FILE_ID.DIZ");
}

const std::string kEncrypted = member("FILE_ID.DIZ", "Encrypted words") + member("README.TXT", "r");
const std::string kDamaged = member("FILE_ID.DIZ", "Damaged on the way", "wrongcrc");

const std::string kFirst = "The first of the name";

// What the hint adds of unar, which reads again what the library did not.
#if defined(_WIN32)
const std::string kUnarRetry = "unar is not installed";
#else
const std::string kUnarRetry = "unar could not read it either";
#endif

const RouteCase kCases[] = {
    // libarchive in the process
    {"LENC.ZIP", "zip password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (Passphrase required for this entry) in "},
    {"LENC.SEV", "7z password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (The file content is encrypted, but currently not "
     "supported) in "},
    {"LHDR.SEV", "7z password=pw names=encrypted\n" + kEncrypted, "",
     "the archive |The archive header is encrypted, but currently not supported"},
    {"LCRC.ZIP", "rawzip\n" + kDamaged, "", "the description file FILE_ID.DIZ (ZIP bad CRC", true},
    {"LCRC.RAR", "rar\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (RAR CRC does not match; " + kUnarRetry + ") in ", true},
    {"LCRC.LZH", "lha\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (LHa data CRC error; unar could not read it either) in "},
    {"LCRC.SEV", "7z\n" + kDamaged, "", "the description file FILE_ID.DIZ (7-Zip bad CRC: "},
    {"LTWO.ZIP", "rawzip\n" + twoOfOneName(), kFirst, "", true},
    {"LTWO.RAR", "rar\n" + twoOfOneName(), kFirst, "", true},
    {"LTWO.SEV", "7z\n" + twoRenamed(), kFirst, ""},
    // unzip, for what libarchive does not read of a ZIP
    {"UCRC.ZIP", "rawzip\n" + member("FILE_ID.DIZ", "Shrunk, damaged", "method=shrink wrongcrc"),
     "", "the description file FILE_ID.DIZ (Unsupported ZIP compression method (1: shrinking); "
     "unzip could not read it either) in "},
    {"UTWO.ZIP", "rawzip\n" + twoOfOneName("method=shrink"), kFirst, ""},
    // unar, for what libarchive does not read of the other formats
    {"FTWO.SEV", "7z packing=Deflate64\n" + twoRenamed(), kFirst, ""},
    {"FNON.RAR", "rar\n" + member("FILE_ID.DIZ", "Claims a packing", "method=3"), "",
     "the description file FILE_ID.DIZ (Prefix found; unar could not read it either) in "},
    // unar for ZOO, and for any format unar reads under that name
    {"ZENC.ZOO", "zip password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (unar: encrypted) in "},
    {"ZEN7.ZOO", "7z password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (unar: encrypted) in "},
    {"ZENA.ZOO", "arj password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (unar: encrypted) in "},
    {"ZHDR.ZOO", "7z password=pw names=encrypted\n" + kEncrypted, "",
     "the archive |lsar: encrypted"},
    {"ZCRC.ZOO", "zoo\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZCRZ.ZOO", "rawzip\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZCRA.ZOO", "arj\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZCRL.ZOO", "lha\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZCRR.ZOO", "rar\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZCRC2.ZOO", "rawarc\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (unar: the CRC does not match) in "},
    {"ZNON.ZOO", "rawzip\n" + member("FILE_ID.DIZ", "Nobody reads", "method=77"), "",
     "the description file FILE_ID.DIZ (unar ended with exit status 1) in "},
    {"ZTWO.ZOO", "zoo\n" + twoOfOneName(), kFirst, ""},
    {"ZTWA.ZOO", "rawarj\n" + twoOfOneName(), kFirst, ""},
    // arj
    {"AENC.ARJ", "arj password=pw\n" + kEncrypted, "",
     "the description file FILE_ID.DIZ (arj: encrypted) in "},
    // A word of the archive's name is not read as the reason: arj names the archive.
    {"PASSWORD.ARJ", "rawarj\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (arj: the CRC does not match) in "},
    {"ACRD.ARJ", "arj\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (arj: the CRC does not match) in "},
    {"ANON.ARJ", "rawarj\n" + member("FILE_ID.DIZ", "Nobody reads", "method=9"), "",
     "the description file FILE_ID.DIZ (arj ended with exit status 2) in "},
    {"ATWO.ARJ", "rawarj\n" + twoOfOneName(), kFirst, ""},
    // nomarch
    {"CCRC.ARC", "rawarc\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (nomarch: the CRC does not match) in "},
    {"CCRD.ARC", "arc\n" + kDamaged, "",
     "the description file FILE_ID.DIZ (nomarch: the CRC does not match) in "},
    {"CNON.ARC", "rawarc\n" + member("FILE_ID.DIZ", "Nobody reads", "method=12"), "",
     "the description file FILE_ID.DIZ (nomarch ended with exit status 1) in "},
    {"CTWO.ARC", "rawarc\n" + twoOfOneName(), kFirst, ""},
};

class ArchiveRoutesTest : public InstallationTest {};

TEST_F(ArchiveRoutesTest, EveryRouteGivesTheFirstWholeDescriptionOrTheListsWithTheBoxAndOneHint) {
  // On Windows only the archives the sample tool writes and the library reads: Debian's
  // zip, arj, lha, arc and 7z that write the others and unzip, unar, arj and nomarch that
  // read them do not run under Wine.
  std::vector<RouteCase> cases;
  for (const RouteCase& one : kCases) {
#if defined(_WIN32)
    if (!one.anyHost) continue;
#endif
    cases.push_back(one);
  }
  std::string tree = kTreeHead;
  std::string list;
  for (const RouteCase& one : cases) {
    tree += "archive " + one.name + " " + one.archive + "endarchive\n";
    list += one.name + std::string(14 - one.name.size(), ' ') + "list text\n";
  }
  build(tree + "list FILES.BBS\n" + list + "endlist\n");
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;

  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), cases.size());
  // The rows and hint lines of each entry, found by its path.
  std::map<std::string, Rows> rowsOf;
  std::string current;
  for (const std::string& shown : entryRows(result)) {
    if (shown.rfind("File: ", 0) == 0) current = shown.substr(6);
    if (!shown.empty()) rowsOf[current].push_back(shown);
  }
  std::map<std::string, std::vector<std::string>> hintsOf;
  std::size_t hints = 0;
  std::size_t at = 0;
  while (at < result.standardError.size()) {
    std::size_t end = result.standardError.find('\n', at);
    if (end == std::string::npos) end = result.standardError.size();
    std::string line = result.standardError.substr(at, end - at);
    at = end + 1;
    ++hints;
    for (const RouteCase& one : cases) {
      if (line.find("\\" + one.name + " could not") != std::string::npos) hintsOf[one.name].push_back(line);
    }
  }
  std::size_t failing = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RouteCase& one = cases[i];
    SCOPED_TRACE(one.name);
    const std::string path = "C:\\FILES\\UTIL\\" + one.name;
    EXPECT_EQ(records[i].description.str(), one.taken.empty() ? "list text" : one.taken);
    Rows expected = {"File: " + path, kSwapped};
    if (one.taken.empty()) {
      for (const std::string& boxRow : failureBox()) {
        if (!boxRow.empty()) expected.push_back(boxRow);
      }
      expected.insert(expected.end(), {kNoDescFile, entryRow("list text", false)});
    } else {
      expected.insert(expected.end(), {kUsingFileId, entryRow(one.taken, false)});
    }
    EXPECT_EQ(rowsOf[path], expected);
    if (one.hint.empty()) {
      EXPECT_EQ(hintsOf[one.name], std::vector<std::string>{});
      continue;
    }
    ++failing;
    ASSERT_EQ(hintsOf[one.name].size(), 1u);
    const std::string& line = hintsOf[one.name][0];
    std::size_t bar = one.hint.find('|');
    std::string start = "MELDITOR: hint: " +
                        (bar == std::string::npos ? one.hint
                                                  : one.hint.substr(0, bar) + path + described(one.hint.substr(bar + 1)));
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    if (bar == std::string::npos) {
      const std::string tail = path + " could not be read; the list's description stays";
      EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << line;
    }
  }
  // One hint for each case that failed and nothing else: no archiver's own words.
  EXPECT_EQ(hints, failing) << result.standardError;
  EXPECT_EQ(result.standardError.find("/tmp"), std::string::npos) << result.standardError;
  EXPECT_TRUE(fs::is_empty(path("TEMP")));
}

// An archive of many members whose listing passes what is read of one: the hint names
// that limit, not the one of the files an archiver writes.
TEST_F(ArchiveRoutesTest, AListingBeyondItsLimitGetsAHintNamingThatLimit) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: lsar and arj list these archives, and neither runs under Wine";
#endif
  std::vector<RawMember> members;
  for (int i = 0; i < 40000; ++i) {
    members.push_back(RawMember{"MEMBER" + std::to_string(100000 + i) + "_OF_A_LONG_LISTING.TXT", "x"});
  }
  members.push_back(RawMember{"FILE_ID.DIZ", "Behind the long listing"});
  build(kTreeHead + "list FILES.BBS\nLONG.ZOO      list text\nLONG.ARJ      list text\nendlist\n");
  {
    std::ofstream(path("FILES/UTIL/LONG.ZOO"), std::ios::binary)
        << rawArchive(RawFormat::kZoo, {}, members);
    members.resize(16000);
    members.push_back(RawMember{"FILE_ID.DIZ", "Behind the long listing"});
    std::ofstream(path("FILES/UTIL/LONG.ARJ"), std::ios::binary)
        << rawArchive(RawFormat::kArj, {}, members);
  }
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: the archive C:\\FILES\\UTIL\\LONG.ZOO" +
                described("lsar: its listing passed 1024 KiB, the most that is read of one") +
                "\nMELDITOR: hint: the archive C:\\FILES\\UTIL\\LONG.ARJ" +
                described("arj: its listing passed 1024 KiB, the most that is read of one") +
                "\n");
  for (const FileRecord& record : fileRecords("DATA/UTIL.FB")) {
    EXPECT_EQ(record.description.str(), "list text");
  }
  EXPECT_TRUE(fs::is_empty(path("TEMP")));
}

}  // namespace
