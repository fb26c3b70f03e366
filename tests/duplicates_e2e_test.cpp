// Duplicates through the built program: a file another area holds is moved to the
// duplicate directory and logged, purged with -V, left alone on a CD-ROM; a file of the
// area in hand is skipped, or refreshed in place with -O.
#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"
#include "tests/record_bytes.h"

namespace {

// Areas 0 to 3; FOO.ZIP lies in area 0's directory and is listed there with three lines.
const std::string kInstallation = R"(config data=DATA/ logs=LOGS/ swap=0
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FOO.ZIP "foo bytes"
list FILES.BBS
FOO.ZIP      Foo tool
             second line
             third line
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
area DOCS "Documents" dir=FILES/DOCS/ base=DOCS
area MISC "Miscellany" dir=FILES/MISC/ base=MISC
)";

// The tests compare the whole duplicate log with this text, byte for byte, so line ends are CR LF
// and the title's frame bytes are given as hex escapes: 19 of \xae before the title and 16 of \xaf
// after it. It stands once at the top of the log, however many runs add blocks below it.
const std::string kLogHeader =
    ";" + std::string(19, '\xae') + " <\xae- MELDITOR.EXE DUPLICATE FILE LOG -\xaf> " +
    std::string(16, '\xaf') + "\r\n" +
    "; This textual file contains a listing of all duplicate files encountered\r\n"
    "; by MELDITOR.EXE during a normal toss process.  Files are considered\r\n"
    "; duplicates when:\r\n"
    ";                  (i) The file exists in another file area\r\n"
    ";                 (ii) The file exists in the current area, but file\r\n"
    ";                      refresh (/O) is not active.\r\n"
    ";\r\n"
    "; You can periodically purge this file.  Lines that begin with a semi-colon\r\n"
    "; are considered \"comments\".\r\n"
    ";\r\n";

// The block as maskTimes leaves it, with date and time replaced. The entry's lines are laid out
// anew and not copied from FILES.BBS: the list starts its text after 13 columns, the block after
// 14, for the continuation lines too.
const std::string kFooBlock =
    ";\r\n"
    "; Duplicate....: FOO.ZIP  encountered on mm/dd/yyyy @ hh:mm:ss\r\n"
    "; File uploader: MLD 1.10\r\n"
    "; File in area# 0 (UTIL), duplicate in area# 3 (MISC).\r\n"
    ";\r\n"
    "; -<* FILES.BB? RECORD FOR DUPLICATE FILE *>- \r\n"
    "FOO.ZIP       Foo tool\r\n"
    "              second line\r\n"
    "              third line\r\n";

// Expected for a file that area 3 holds whether it is then moved, purged, left on its disc or
// fails to move, so this row alone never shows what became of the file.
const std::string kOtherAreaRow = "FOO.ZIP       already exists in file area# 3";



// Builds an old record whose values differ from what a toss of FOO.ZIP would write (size 77
// against 9, another uploader and description), so a rewrite can't pass unnoticed. The index -1
// means no extended description. Tests give neighbouring records different tail bytes, which tells
// afterwards whose tail a record carries.
FileRecord storedRecord(const std::string& name, std::uint8_t tail) {
  FileRecord record;
  record.name = name;
  record.description = "stored long ago";
  record.extDescIndex = -1;
  record.size = 77;
  record.flags = 40;
  record.uploader = "Old Uploader";
  record.reservedTail.fill(tail);
  return record;
}

// Matches a whole row exactly, padding included; a row that merely contains the text doesn't
// count.
bool hasRow(const std::vector<std::string>& shown, const std::string& row) {
  return std::find(shown.begin(), shown.end(), row) != shown.end();
}

class Duplicates : public InstallationTest {
 protected:
  // FILES.IDX: its header (sortedCount 1) and FOO.ZIP in the given area.
  void indexFooIn(std::int16_t area) {
    // The stem is padded to eight columns, as the index stores names. The header is itself a
    // record, so this file reads back as two records, and one appended by a run is found at
    // position 2.
    writeFile("DATA/FILES.IDX", indexFileBytes({{"", 1}, {"FOO     .ZIP", area}}));
  }
  // Masking turns the time of the run into fixed text, which lets a test compare the complete log
  // with ==.
  std::string duplicateLog() const { return maskTimes(readFile("LOGS/MLDDUPE.LOG")); }
  std::string activityLog() const { return maskTimes(readFile("LOGS/MELDITOR.LOG")); }
};

TEST_F(Duplicates, FileOfAnotherAreaIsMovedAndLoggedOnceWithItsHeader) {
  build(kInstallation);
  indexFooIn(3);
  ChildRunResult first = run({"-T"});
  ASSERT_EQ(first.exitCode, 0) << first.standardError;
  EXPECT_TRUE(hasRow(rows(first), kOtherAreaRow));
  EXPECT_EQ(readFile("DUPES/FOO.ZIP"), "foo bytes");
  EXPECT_FALSE(exists("FILES/UTIL/FOO.ZIP"));
  // A UTIL.FB that doesn't exist reads as no records too, so this holds whether or not the run
  // created the file. What matters is that the duplicate was not entered in the area.
  EXPECT_TRUE(fileRecords("DATA/UTIL.FB").empty());
  EXPECT_EQ(duplicateLog(), kLogHeader + kFooBlock);
  std::string log = activityLog();
  // Both lines are searched as one string, so the move has to follow directly on the duplicate's
  // own line. The slash after the directory comes from MLDDUPE, which run() sets with a trailing
  // one.
  EXPECT_NE(log.find("*  hh:mm:ss  Duplicate file: C:\\FILES\\UTIL\\FOO.ZIP\r\n"
                     "$  hh:mm:ss  Moving duplicate file to: " +
                     path("DUPES").string() + "/\r\n"),
            std::string::npos)
      << log;

  // A later run meets BAR.ZIP, which area 2 holds: only its block is added.
  writeFile("DATA/FILES.IDX", indexFileBytes({{"", 1}, {"FOO     .ZIP", 3}, {"BAR     .ZIP", 2}}));
  // The new list replaces the old one and names BAR.ZIP alone, so FOO.ZIP can't add a second
  // block. The index header still counts one sorted record: BAR.ZIP stands after the sorted part,
  // out of order behind FOO.ZIP, and has to be found there.
  writeFile("FILES/UTIL/BAR.ZIP", "bar");
  writeFile("FILES/UTIL/FILES.BBS", "BAR.ZIP      Bar\r\n");
  ChildRunResult second = run({"-T"});
  ASSERT_EQ(second.exitCode, 0) << second.standardError;
  // Comparing the full text shows that the second run appended to the log: the header isn't
  // repeated and the first block is still as it was.
  EXPECT_EQ(duplicateLog(), kLogHeader + kFooBlock +
                                ";\r\n"
                                "; Duplicate....: BAR.ZIP  encountered on mm/dd/yyyy @ hh:mm:ss\r\n"
                                "; File uploader: MLD 1.10\r\n"
                                "; File in area# 0 (UTIL), duplicate in area# 2 (DOCS).\r\n"
                                ";\r\n"
                                "; -<* FILES.BB? RECORD FOR DUPLICATE FILE *>- \r\n"
                                "BAR.ZIP       Bar\r\n");
  EXPECT_EQ(readFile("DUPES/BAR.ZIP"), "bar");
}

TEST_F(Duplicates, PurgeDeletesTheFileAndWritesNoBlock) {
  build(kInstallation);
  indexFooIn(3);
  ChildRunResult result = run({"-T", "-V"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(hasRow(rows(result), kOtherAreaRow));
  EXPECT_FALSE(exists("FILES/UTIL/FOO.ZIP"));
  EXPECT_FALSE(exists("DUPES/FOO.ZIP"));
  // The log is not even created with its header, as the file has to be absent. The purge is told
  // in the activity log instead.
  EXPECT_FALSE(exists("LOGS/MLDDUPE.LOG"));
  EXPECT_NE(activityLog().find("$  hh:mm:ss  Purged duplicate file: C:\\FILES\\UTIL\\FOO.ZIP\r\n"),
            std::string::npos);
}

TEST_F(Duplicates, FileOnACdRomStaysAndGetsNoBlock) {
  build(R"(config data=DATA/ logs=LOGS/ swap=0
drive C
area CDROM "Shareware CD" dir=FILES/CD/ base=CDROM cdrom label=DISC1
file FOO.ZIP "on the disc"
list FILES.BBS
FOO.ZIP      Foo tool
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
area DOCS "Documents" dir=FILES/DOCS/ base=DOCS
area MISC "Miscellany" dir=FILES/MISC/ base=MISC
)");
  // The disc's area is area 0 here, so area 3 is again a different one and the file counts as a
  // duplicate held elsewhere.
  indexFooIn(3);
  ChildRunResult result = run({"-T", "-C"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(hasRow(rows(result), kOtherAreaRow));
  EXPECT_EQ(readFile("FILES/CD/FOO.ZIP"), "on the disc");
  EXPECT_FALSE(exists("DUPES/FOO.ZIP"));
  EXPECT_FALSE(exists("LOGS/MLDDUPE.LOG"));
  EXPECT_TRUE(exists("FILES/CD/FILES.BBS")) << "a disc's list is never deleted";
  std::string log = activityLog();
  EXPECT_NE(log.find("*  hh:mm:ss  Duplicate file: C:\\FILES\\CD\\FOO.ZIP\r\n"), std::string::npos);
  // The duplicate is noted in the activity log, but no move may be announced, since nothing on the
  // disc is touched.
  EXPECT_EQ(log.find("Moving duplicate"), std::string::npos);
}

TEST_F(Duplicates, FileOfTheSameAreaIsSkippedWithoutRefresh) {
  build(kInstallation);
  // Area 0 is the area whose list is being tossed, which makes this a duplicate within the current
  // area.
  indexFooIn(0);
  std::string stored = fileRecordBytes(storedRecord("FOO     .ZIP", 0x22));
  writeFile("DATA/UTIL.FB", stored);
  ChildRunResult result = run({"-T"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(hasRow(rows(result), "FOO.ZIP        already in current area; refresh not active"));
  // The stored record still says 77 bytes and "stored long ago"; byte equality shows that neither
  // its fields nor its tail were touched and that no record was added.
  EXPECT_EQ(readFile("DATA/UTIL.FB"), stored);
  // The header and the one FOO.ZIP entry: a skipped file gets no new index entry.
  EXPECT_EQ(indexRecords("DATA/FILES.IDX").size(), 2u);
  EXPECT_EQ(readFile("FILES/UTIL/FOO.ZIP"), "foo bytes");
  EXPECT_FALSE(exists("LOGS/MLDDUPE.LOG"));
  EXPECT_NE(activityLog().find(
                "*  hh:mm:ss  File exists in current area (#0): FOO.ZIP\r\n"
                "$  hh:mm:ss  Refresh-file-record is inactive; FOO.ZIP not updated.\r\n"),
            std::string::npos);
}

TEST_F(Duplicates, RefreshRewritesTheRecordInPlaceKeepingItsTail) {
  build(kInstallation);
  indexFooIn(0);
  std::string first = fileRecordBytes(storedRecord("ONE     .ZIP", 0x11));
  std::string third = fileRecordBytes(storedRecord("TWO     .ZIP", 0x33));
  // FOO.ZIP sits between two other records, so a write at a wrong offset would damage a neighbour,
  // and an append would change the file's length.
  writeFile("DATA/UTIL.FB", first + fileRecordBytes(storedRecord("FOO     .ZIP", 0x22)) + third);
  // One record already in UTIL.FBE takes index 0. The refreshed description therefore has to start
  // at index 1, which shows that it is appended and doesn't overwrite what is there.
  std::string oldChain(ExtDescRecord::kSize, '\0');
  writeFile("DATA/UTIL.FBE", oldChain);
  ChildRunResult result = run({"-O"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(
      hasRow(rows(result), "FOO.ZIP        already in current area; record will be refreshed"));

  std::string fb = readFile("DATA/UTIL.FB");
  // Three records before and three after: the refresh replaced the middle one and appended
  // nothing.
  ASSERT_EQ(fb.size(), 3 * FileRecord::kSize);
  EXPECT_EQ(fb.substr(0, FileRecord::kSize), first);
  EXPECT_EQ(fb.substr(2 * FileRecord::kSize), third);
  FileRecord refreshed = fileRecords("DATA/UTIL.FB")[1];
  EXPECT_EQ(refreshed.name, "FOO     .ZIP");
  EXPECT_EQ(refreshed.description, "Foo tool");
  // The length of "foo bytes", taken from the file on disk in place of the stored 77.
  EXPECT_EQ(refreshed.size, 9);
  EXPECT_EQ(refreshed.uploader, "MLD 1.10");
  // The list's first line fits in the record itself; the second and third go to the record at
  // index 1 of UTIL.FBE, which this field points to.
  EXPECT_EQ(refreshed.extDescIndex, 1);
  // The tail is carried over from the old record while the fields around it are renewed, so a
  // refresh has to read the record before it writes it.
  std::array<std::uint8_t, 20> kept = {};
  kept.fill(0x22);
  EXPECT_EQ(refreshed.reservedTail, kept);

  std::vector<ExtDescRecord> chain = extDescRecords("DATA/UTIL.FBE");
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(readFile("DATA/UTIL.FBE").substr(0, ExtDescRecord::kSize), oldChain);
  EXPECT_EQ(chain[1].name, "FOO     .ZIP");
  EXPECT_EQ(chain[1].lines[0], "second line");
  EXPECT_EQ(chain[1].lines[1], "third line");
  // -1 ends the chain: two further lines fit in one record.
  EXPECT_EQ(chain[1].next, -1);

  std::vector<FileIndexRecord> index = indexRecords("DATA/FILES.IDX");
  // Unlike the file record, the index entry is not replaced: the header and the old entry stay,
  // and a second FOO.ZIP entry for area 0 follows at position 2.
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[2].name, "FOO     .ZIP");
  EXPECT_EQ(index[2].areaIndex, 0);
}

TEST_F(Duplicates, RefreshFindsARecordWhoseNameIsStoredUnpadded) {
  build(kInstallation);
  indexFooIn(0);
  // The name lacks the padding of "FOO     .ZIP". A search by plain text comparison would miss it
  // and append a second record; the refresh has to find it and store the padded form.
  writeFile("DATA/UTIL.FB", fileRecordBytes(storedRecord("FOO.ZIP", 0x44)));
  ChildRunResult result = run({"-O"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "FOO     .ZIP");
  std::array<std::uint8_t, 20> kept = {};
  kept.fill(0x44);
  EXPECT_EQ(records[0].reservedTail, kept);
}

// The index places FOO.ZIP in area 0 but UTIL.FB has no such record. The refresh then falls back
// to adding one at the end, and with no old record to take a tail from, the tail is zero.
TEST_F(Duplicates, RefreshOfANameTheFileRecordsLackAppendsWithZeroTail) {
  build(kInstallation);
  indexFooIn(0);
  std::string stored =
      fileRecordBytes(storedRecord("ONE     .ZIP", 0x11)) + fileRecordBytes(storedRecord("TWO     .ZIP", 0x33));
  writeFile("DATA/UTIL.FB", stored);
  ChildRunResult result = run({"-O"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  std::string fb = readFile("DATA/UTIL.FB");
  ASSERT_EQ(fb.size(), 3 * FileRecord::kSize);
  EXPECT_EQ(fb.substr(0, stored.size()), stored);
  FileRecord appended = fileRecords("DATA/UTIL.FB")[2];
  EXPECT_EQ(appended.name, "FOO     .ZIP");
  EXPECT_EQ(appended.reservedTail, (std::array<std::uint8_t, 20>{}));
}

TEST_F(Duplicates, DuplicateDirectoryThatIsTheAreaDirectoryLeavesTheFileAlone) {
  build(kInstallation);
  indexFooIn(3);
  // The quotes belong to the argument itself. -M names the directory FOO.ZIP already lies in, so
  // source and target of the move are the same file, and a move that cleared the target first
  // would destroy the only copy.
  ChildRunResult result = run({"-T", "-M\"" + path("FILES/UTIL").string() + "/\""});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(hasRow(rows(result), kOtherAreaRow));
  EXPECT_EQ(readFile("FILES/UTIL/FOO.ZIP"), "foo bytes");
  // The failure must not be reported as a full disk, since the cause is the target directory.
  EXPECT_EQ(result.standardOutput.find("Disk may be full"), std::string::npos);
  EXPECT_EQ(duplicateLog(), kLogHeader + kFooBlock) << "a failed move still gets its block";
  EXPECT_TRUE(fileRecords("DATA/UTIL.FB").empty());
}

// The console rows of FOO.ZIP's entry, the last of its list: after its "File:" row, up to
// the list's "Removing:" row.
std::vector<std::string> fooEntryRows(const std::vector<std::string>& shown) {
  auto at = std::find(shown.begin(), shown.end(), "File: C:\\FILES\\UTIL\\FOO.ZIP");
  if (at == shown.end()) return {};
  auto end = std::find_if(at, shown.end(),
                          [](const std::string& row) { return row.rfind("Removing:", 0) == 0; });
  return std::vector<std::string>(at + 1, end);
}

// A duplicate whose file is gone by the time the entry checks run: moved or purged by the
// duplicate step, or missing from the area, with and without offline entries (-L) and
// refresh (-O). A duplicate is never written; a missing file under -L gets its row.
struct MissingCase {
  const char* label;
  std::int16_t indexedArea;  // FOO.ZIP's area in FILES.IDX
  bool fileThere;
  std::vector<std::string> parameters;
  std::vector<std::string> rows;      // after the "File:" row
  std::vector<std::string> logLines;  // in this order, somewhere in the activity log
  bool fooRewritten;                  // UTIL.FB's FOO record becomes an offline entry
};

const std::string kMissingRow = std::string(17, ' ') + "file does not exist";
const std::string kSameAreaRow = "FOO.ZIP        already in current area; refresh not active";
const std::string kRefreshRow = "FOO.ZIP        already in current area; record will be refreshed";

// In the area 3 cases the file exists at first and the duplicate step takes it away; in the area 0
// cases the test deletes it beforehand. "Making offline entry" in the log doesn't mean a record
// was written: MovedOffline and SameAreaOffline log it and still leave UTIL.FB alone.
// RefreshOffline is the one case that writes; its description row is filled to 45 columns, 8 for
// "Foo tool" and 37 of \xFA.
const MissingCase kMissingCases[] = {
    {"MovedOffline", 3, true, {"-T"}, {kOtherAreaRow},
     {"*  hh:mm:ss  Duplicate file: C:\\FILES\\UTIL\\FOO.ZIP",
      "?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\FOO.ZIP",
      "-  hh:mm:ss  Making offline entry for: FOO.ZIP"},
     false},
    {"MovedUnderL", 3, true, {"-T", "-L"}, {kOtherAreaRow, kMissingRow},
     {"?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\FOO.ZIP",
      "-  hh:mm:ss  Skipping entry: FOO.ZIP"},
     false},
    {"PurgedUnderL", 3, true, {"-T", "-L", "-V"}, {kOtherAreaRow, kMissingRow},
     {"$  hh:mm:ss  Purged duplicate file: C:\\FILES\\UTIL\\FOO.ZIP",
      "?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\FOO.ZIP",
      "-  hh:mm:ss  Skipping entry: FOO.ZIP"},
     false},
    {"SameAreaOffline", 0, false, {"-T"}, {kSameAreaRow},
     {"$  hh:mm:ss  Refresh-file-record is inactive; FOO.ZIP not updated.",
      "?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\FOO.ZIP",
      "-  hh:mm:ss  Making offline entry for: FOO.ZIP"},
     false},
    {"SameAreaUnderL", 0, false, {"-T", "-L"}, {kSameAreaRow, kMissingRow},
     {"-  hh:mm:ss  Skipping entry: FOO.ZIP"}, false},
    {"RefreshOffline", 0, false, {"-T", "-O"},
     {kRefreshRow, std::string(17, ' ') + "- Foo tool" + std::string(37, '\xFA') + "   <ext>"},
     {"-  hh:mm:ss  Making offline entry for: FOO.ZIP",
      "%  hh:mm:ss  Wrote entry: FOO.ZIP, 0 bytes, 0 pts.,"},
     true},
    {"RefreshUnderL", 0, false, {"-T", "-O", "-L"}, {kRefreshRow, kMissingRow},
     {"-  hh:mm:ss  Skipping entry: FOO.ZIP"}, false},
};

// GoogleTest finds this by argument type and prints the label in messages; without it the case
// would appear as a dump of its bytes.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.label; }

class DuplicateOfAMissingFile : public Duplicates,
                                public ::testing::WithParamInterface<MissingCase> {};

TEST_P(DuplicateOfAMissingFile, IsNeverWrittenAndAMissingOneUnderLGetsItsRow) {
  const MissingCase& c = GetParam();
  build(kInstallation);
  indexFooIn(c.indexedArea);
  // Done after build(), which lays the file out. The entry in FILES.BBS stays, so the run still
  // meets the name.
  if (!c.fileThere) std::filesystem::remove(path("FILES/UTIL/FOO.ZIP"));
  std::string one = fileRecordBytes(storedRecord("ONE     .ZIP", 0x11));
  std::string foo = fileRecordBytes(storedRecord("FOO     .ZIP", 0x22));
  // UTIL.FB holds a FOO.ZIP record in each case, also where the index points to area 3, so a
  // wrongly written duplicate would show as a changed or added record.
  writeFile("DATA/UTIL.FB", one + foo);
  ChildRunResult result = run(c.parameters);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;

  EXPECT_EQ(fooEntryRows(rows(result)), c.rows);
  std::string log = activityLog();
  std::size_t from = 0;
  for (const std::string& line : c.logLines) {
    std::size_t at = log.find(line + "\r\n", from);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    // The next search starts behind the line just found, which enforces the order: a line that
    // occurs only earlier in the log isn't accepted.
    from = at + line.size();
  }
  // Checks both directions: the message has to be there when the record is rewritten and absent
  // when it isn't. FOO.ZIP is the list's only entry, so no other file can cause it.
  EXPECT_EQ(log.find("Wrote entry") != std::string::npos, c.fooRewritten) << log;

  std::string fb = readFile("DATA/UTIL.FB");
  // The offline entry too replaces the old record, so the count stays at two in all cases.
  ASSERT_EQ(fb.size(), 2 * FileRecord::kSize);
  EXPECT_EQ(fb.substr(0, FileRecord::kSize), one);
  if (!c.fooRewritten) {
    EXPECT_EQ(fb.substr(FileRecord::kSize), foo);
    return;
  }
  FileRecord offline = fileRecords("DATA/UTIL.FB")[1];
  EXPECT_EQ(offline.name, "FOO     .ZIP");
  EXPECT_EQ(offline.description, "Foo tool");
  // With no file to measure, size and date become 0, and the stored 77 must not survive. The flags
  // change as well, from the stored 40 to 56.
  EXPECT_EQ(offline.size, 0);
  EXPECT_EQ(offline.fileDate, 0);
  EXPECT_EQ(offline.flags, 56);
  std::array<std::uint8_t, 20> kept = {};
  kept.fill(0x22);
  EXPECT_EQ(offline.reservedTail, kept);
}

// The labels become the last part of the test names, so they have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Routes, DuplicateOfAMissingFile, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& caseInfo) {
                           return std::string(caseInfo.param.label);
                         });

}  // namespace
