// The main toss of the built program on small installations: the records it writes into
// the .FB, .FBE and FILES.IDX files, byte for byte, the console rows of the walk, the
// activity log and the last-run note, and the options that change what is imported.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace {

using Rows = std::vector<std::string>;

const std::string kIndent(17, ' ');
// Shown for a present file whose extension ARCHIVE.DAT does not know (the fixtures'
// ARCHIVE.DAT is empty unless a test gives archivers).
const std::string kNoArchiver = "Cannot determine archive type; using files.bb? desc. ";

std::string dots(std::size_t count) { return std::string(count, '\xFA'); }

// --- Record bytes as the BBS stores them, built independently of the program's codecs.

std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}
std::string i32(std::int32_t value) { return le(static_cast<std::uint32_t>(value), 4); }
std::string u16(std::uint16_t value) { return le(value, 2); }

// A string[capacity] field: the length byte, the characters, zeros up to the capacity.
std::string text(std::size_t capacity, const std::string& value) {
  std::string out(1, static_cast<char>(value.size()));
  out += value;
  out.append(capacity - value.size(), '\0');
  return out;
}

struct ExpectedFile {
  std::string name = {};  // padded 8.3 form
  std::string description = {};
  std::int32_t extDescIndex = -1;
  std::int32_t size = 0;
  std::int32_t fileDate = 0;
  std::uint8_t flags = 40;
  std::uint16_t points = 0;
  std::string uploader = "MLD 1.10";
};

// uploadDate is the moment of the run: the caller passes the one the record holds, after
// checking it against the clock.
std::string fileRecordBytes(const ExpectedFile& e, std::int32_t uploadDate) {
  std::string out = text(12, e.name) + text(45, e.description) + i32(e.extDescIndex) +
                    i32(e.size) + i32(uploadDate) + i32(e.fileDate) + i32(0) +
                    std::string(1, static_cast<char>(e.flags)) + u16(e.points) + u16(0) +
                    text(36, e.uploader) + i32(0) + std::string(20, '\0');
  EXPECT_EQ(out.size(), 145u);
  return out;
}

std::string extDescBytes(const std::string& name, const std::vector<std::string>& lines,
                         std::int32_t next) {
  std::string out = text(12, name);
  for (std::size_t k = 0; k < 5; ++k) out += text(45, k < lines.size() ? lines[k] : "");
  out += i32(next) + std::string(10, '\0');
  EXPECT_EQ(out.size(), 257u);
  return out;
}

std::string indexBytes(const std::string& name, std::int16_t area) {
  return text(12, name) + u16(static_cast<std::uint16_t>(area)) + u16(0) + std::string(4, '\0');
}

// The header record 0 of a FILES.IDX the program creates: sortedCount 1.
std::string createdIndexHeader() { return indexBytes("", 1); }

// The local clock as the program stamps records: local date and time counted as if it
// were UTC (no TZ offset).
std::int64_t localClockSeconds() {
  std::time_t now = std::time(nullptr);
  std::tm local = *std::localtime(&now);
  namespace chrono = std::chrono;
  chrono::sys_days date = chrono::year_month_day(
      chrono::year(local.tm_year + 1900), chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
      chrono::day(static_cast<unsigned>(local.tm_mday)));
  return chrono::duration_cast<chrono::seconds>(date.time_since_epoch()).count() +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

class TossTest : public InstallationTest {
 protected:
  ChildRunResult toss(const std::vector<std::string>& parameters,
                      const std::map<std::string, std::string>& environment = {}) {
    clockBefore_ = localClockSeconds();
    ChildRunResult result = run(parameters, environment);
    clockAfter_ = localClockSeconds();
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    return result;
  }

  // The rows of the walk: everything after the run summary's closing blank row.
  static Rows walkRows(const ChildRunResult& result) {
    Rows shown = rows(result);
    auto summaryEnd = std::find(shown.begin(), shown.end(), " ");
    if (summaryEnd == shown.end()) {
      ADD_FAILURE() << "no run summary";
      return shown;
    }
    return Rows(summaryEnd + 1, shown.end());
  }

  // Record i of a store file, as bytes.
  std::string recordAt(const std::string& relative, std::size_t size, std::size_t i) const {
    std::string bytes = readFile(relative);
    if ((i + 1) * size > bytes.size()) return "<no record " + std::to_string(i) + ">";
    return bytes.substr(i * size, size);
  }

  // Checks the .FB record i whole: its upload date must be the run's moment.
  void expectFileRecord(const std::string& relative, std::size_t i, const ExpectedFile& e) const {
    std::vector<FileRecord> records = fileRecords(relative);
    ASSERT_LT(i, records.size()) << relative;
    std::int32_t upload = records[i].uploadDate;
    EXPECT_GE(upload, clockBefore_ - 2) << e.name;
    EXPECT_LE(upload, clockAfter_ + 2) << e.name;
    EXPECT_EQ(recordAt(relative, FileRecord::kSize, i), fileRecordBytes(e, upload)) << e.name;
  }

  // The log with its times masked and the host's own operating-system text replaced.
  static std::string maskedLog(const std::string& log) {
    static const std::regex kSystem("Operating System\\.\\.: [^\\r]{1,9}\\)\\r");
    return std::regex_replace(maskTimes(log), kSystem, "Operating System..: <os>)\r");
  }

  static std::string areaLine(int number, const std::string& name) {
    std::string n = std::to_string(number);
    return "Base #" + dots(5 - n.size()) + n + ": " + name + std::string(40 - name.size(), ' ');
  }
  static std::string entryRow(const std::string& description, bool extended) {
    return kIndent + "- " + description + dots(45 - description.size()) +
           (extended ? "   <ext>" : "   <n/v>");
  }
  static Rows totals(int records, int files) {
    return {"", "Number of FILES.BBS records...: " + std::to_string(records),
            "Number of file records written: " + std::to_string(files)};
  }

  std::int64_t clockBefore_ = 0;
  std::int64_t clockAfter_ = 0;
};

Rows concat(Rows first, const Rows& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// ---------------------------------------------------------------------------------------
// Records byte for byte.

const char* kTwoAreas = R"(config data=DATA/ logs=LOGS/ points=2,10,3
drive C
shortmsg
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file PKZIP204.EXE 25600 date=1996-06-07T12:00:00
file A.ZIP 20479 date=2000-02-29T00:00:00
list FILES.BBS
; a comment before the first entry
PKZIP204.EXE  The ZIP archiver
 | line two
 + line three
 : line four
 > line five
 |line six
  line seven
A.ZIP         One byte short of two blocks
MISSING.ZIP   Listed, never uploaded
endlist
area GAMES "`0EGames" dir=FILES/GAMES/ base=GAMES
file DOOM.ZIP 20480 date=2038-01-19T03:14:06
list FILES.BBS
DOOM    .ZIP  Doom in 8.3 columns
endlist
)";

TEST_F(TossTest, WritesFileRecordsChainsAndIndexByteForByte) {
  build(kTwoAreas);
  ChildRunResult result = toss({});

  expectFileRecord("DATA/UTIL.FB", 0,
                   {"PKZIP204.EXE", "The ZIP archiver", 0, 25600, 834148800, 40, 6});
  expectFileRecord("DATA/UTIL.FB", 1,
                   {"A       .ZIP", "One byte short of two blocks", -1, 20479, 951782400, 40, 3});
  expectFileRecord("DATA/UTIL.FB", 2,
                   {"MISSING .ZIP", "Listed, never uploaded", -1, 0, 0, 56, 0});
  EXPECT_EQ(readFile("DATA/UTIL.FB").size(), 3 * 145u);
  expectFileRecord("DATA/GAMES.FB", 0,
                   {"DOOM    .ZIP", "Doom in 8.3 columns", -1, 20480, 2147483646, 40, 6});
  EXPECT_EQ(readFile("DATA/GAMES.FB").size(), 145u);

  // Seven description lines: six extended ones in two chained records.
  EXPECT_EQ(readFile("DATA/UTIL.FBE"),
            extDescBytes("PKZIP204.EXE",
                         {"line two", "line three", "line four", "line five", "line six"}, 1) +
                extDescBytes("PKZIP204.EXE", {"line seven"}, -1));
  EXPECT_EQ(readFile("DATA/GAMES.FBE"), "");

  // The program created FILES.IDX, header first; one record per written entry.
  EXPECT_EQ(readFile("DATA/FILES.IDX"),
            createdIndexHeader() + indexBytes("PKZIP204.EXE", 0) + indexBytes("A       .ZIP", 0) +
                indexBytes("MISSING .ZIP", 0) + indexBytes("DOOM    .ZIP", 1));

  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
  EXPECT_FALSE(exists("FILES/GAMES/FILES.BBS"));
  EXPECT_FALSE(exists("LOGS/MELDITOR.LOG"));

  EXPECT_EQ(walkRows(result),
            concat(Rows{
                       areaLine(1, "Utilities"),
                       "Found: C:\\FILES\\UTIL\\FILES.BBS",
                       "",
                       "",
                       "File: C:\\FILES\\UTIL\\PKZIP204.EXE",
                       kNoArchiver,
                       entryRow("The ZIP archiver", true),
                       "",
                       "File: C:\\FILES\\UTIL\\A.ZIP",
                       kNoArchiver,
                       entryRow("One byte short of two blocks", false),
                       "",
                       "File: C:\\FILES\\UTIL\\MISSING.ZIP",
                       entryRow("Listed, never uploaded", false),
                       "Removing: C:\\FILES\\UTIL\\FILES.BBS",
                       "",
                       areaLine(2, "Games"),
                       "Found: C:\\FILES\\GAMES\\FILES.BBS",
                       "",
                       "",
                       "File: C:\\FILES\\GAMES\\DOOM.ZIP",
                       kNoArchiver,
                       entryRow("Doom in 8.3 columns", false),
                       "Removing: C:\\FILES\\GAMES\\FILES.BBS",
                       "",
                   },
                   totals(4, 3)));
}

TEST_F(TossTest, ExtendedLinesAfterAnEmptyLineAreStoredAndExistingFilesAreAppendedTo) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file EIGHT.ZIP 10 date=1996-06-07T12:00:00
file TWO.ZIP 20 date=1996-06-07T12:00:00
list FILES.BBS
EIGHT.ZIP  line one
 line two
    
 line four
 line five
 line six
 line seven
 line eight
TWO.ZIP    first
|
endlist
index OLD.ZIP 3
)");
  // One record already in the .FB and the .FBE, and FILES.IDX with its header and one entry.
  const std::string oldRecord(145, '\x11');
  const std::string oldExt(257, '\x22');
  writeFile("DATA/UTIL.FB", oldRecord);
  writeFile("DATA/UTIL.FBE", oldExt);
  const std::string oldIndex = readFile("DATA/FILES.IDX");
  ASSERT_EQ(oldIndex, indexBytes("", 1) + indexBytes("OLD     .ZIP", 3));

  toss({"-T"});

  EXPECT_EQ(recordAt("DATA/UTIL.FB", 145, 0), oldRecord);
  expectFileRecord("DATA/UTIL.FB", 1, {"EIGHT   .ZIP", "line one", 1, 10, 834148800, 40, 0});
  expectFileRecord("DATA/UTIL.FB", 2, {"TWO     .ZIP", "first", 3, 20, 834148800, 40, 0});
  std::string ext = readFile("DATA/UTIL.FBE");
  EXPECT_EQ(ext, oldExt +
                     extDescBytes("EIGHT   .ZIP",
                                  {"line two", "", "line four", "line five", "line six"}, 2) +
                     extDescBytes("EIGHT   .ZIP", {"line seven", "line eight"}, -1) +
                     extDescBytes("TWO     .ZIP", {"|"}, -1));
  EXPECT_EQ(readFile("DATA/FILES.IDX"),
            oldIndex + indexBytes("EIGHT   .ZIP", 0) + indexBytes("TWO     .ZIP", 0));
  // The existing files were used as they were: nothing was created.
  EXPECT_EQ(readFile("LOGS/MELDITOR.LOG").find("created"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Activity log and last-run note.

const char* kLogTree = R"(config data=DATA/ logs=LOGS/ points=2,10,3
drive C
shortmsg
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file GOOD.ZIP 10240
list FILES.BBS
GOOD.ZIP  Present
GONE.ZIP  Missing
endlist
)";

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

struct HeaderFlags {
  std::string cdrom = "No ", casing = "No", purge = "Yes", archive = "Yes", mci = "Yes",
              highAscii = "Yes", ignoreExt = "No ", missing = "Yes", refresh = "No ",
              swap = "Disk", uploader = "MLD 1.10", dupes = {};
};

std::string headerBlock(const std::string& temp, const HeaderFlags& f) {
  std::string uploader = f.uploader + std::string(36 - f.uploader.size(), ' ');
  return crlf({
      "",
      "-----------  <date>,  MELDITOR.EXE 1.10",
      "+  hh:mm:ss  Use cdrom bases...: " + f.cdrom + "     Clean desc casing : " + f.casing,
      "+  hh:mm:ss  Purge files.bb?...: " + f.purge + "     Use FILE_ID.DIZ...: " + f.archive,
      "+  hh:mm:ss  Keep any desc mci : " + f.mci + "     Keep hi-ascii desc: " + f.highAscii,
      "+  hh:mm:ss  Ignore extd  desc : " + f.ignoreExt + "     Upload missing....: " + f.missing,
      "+  hh:mm:ss  Refresh existing..: " + f.refresh + "     Memory swapping...: " + f.swap,
      "+  hh:mm:ss  SHARE.EXE detected: No      Operating System..: <os>)",
      "+  hh:mm:ss  Uploader string...: " + uploader,
      "+  hh:mm:ss  Temporary path....: " + temp,
      "+  hh:mm:ss  Duplicate files to: " + f.dupes,
      "-----------  " + std::string(59, '-'),
  });
}

TEST_F(TossTest, LogHoldsHeaderAndEventsAndTheNextRunAppends) {
  build(kLogTree);
  const std::string temp = path("TEMP").string() + "/";
  HeaderFlags defaults;
  defaults.dupes = path("DUPES").string() + "/";
  toss({"-T"});
  const std::string first = readFile("LOGS/MELDITOR.LOG");
  EXPECT_EQ(maskedLog(first),
            headerBlock(temp, defaults) +
                crlf({
                    "-  hh:mm:ss  Found FILES.BB?: C:\\FILES\\UTIL\\FILES.BBS",
                    "?  hh:mm:ss  FILES.IDX data file missing; new one created.",
                    "?  hh:mm:ss  Cannot determine archive: C:\\FILES\\UTIL\\GOOD.ZIP",
                    "-  hh:mm:ss  Using FILES.BB? description for: GOOD.ZIP",
                    "?  hh:mm:ss  UTIL.FB file-record missing; new one created.",
                    "?  hh:mm:ss  UTIL.FBE file-desc-record missing; new created.",
                    "%  hh:mm:ss  Wrote entry: GOOD.ZIP, 10240 bytes, 3 pts.,",
                    "?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\GONE.ZIP",
                    "-  hh:mm:ss  Making offline entry for: GONE.ZIP",
                    "%  hh:mm:ss  Wrote entry: GONE.ZIP, 0 bytes, 0 pts.,",
                    "$  hh:mm:ss  Purged: C:\\FILES\\UTIL\\FILES.BBS",
                }));

  // The second run appends its own block; every setting shows its option.
  writeFile("FILES/UTIL/FILES.BB5", "LOST.ZIP  not there\r\n");
  toss({"-T", "-C", "-K", "-D", "-F", "-R", "-S", "-I", "-L", "-O", "-V", "-E\"1\"",
        "-U\"Night_Owl\""});
  const std::string both = readFile("LOGS/MELDITOR.LOG");
  ASSERT_EQ(both.substr(0, first.size()), first);
  HeaderFlags changed;
  changed.cdrom = "Yes";
  changed.casing = "Yes";
  changed.purge = "No ";
  changed.archive = "No";
  changed.mci = "No ";
  changed.highAscii = "No";
  changed.ignoreExt = "Yes";
  changed.missing = "No";
  changed.refresh = "Yes";
  changed.swap = "EMS ";
  changed.uploader = "Night Owl";
  changed.dupes = "*dupes will be purged*";
  EXPECT_EQ(maskedLog(both.substr(first.size())),
            headerBlock(temp, changed) +
                crlf({
                    "-  hh:mm:ss  Found FILES.BB?: C:\\FILES\\UTIL\\FILES.BB5",
                    "?  hh:mm:ss  file does not exist: C:\\FILES\\UTIL\\LOST.ZIP",
                    "-  hh:mm:ss  Skipping entry: LOST.ZIP",
                }));
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BB5"));
}

struct SwapCase {
  const char* name;
  std::string option;
  std::string swap;  // as the log's header shows it
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

class TossLogSwapText : public TossTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(TossLogSwapText, FollowsTheSwapLocation) {
  build(kLogTree);
  toss({"-T", "-D", GetParam().option});
  std::string log = readFile("LOGS/MELDITOR.LOG");
  EXPECT_NE(log.find("Memory swapping...: " + GetParam().swap + "\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Options, TossLogSwapText,
    ::testing::Values(SwapCase{"Disk", "-E\"0\"", "Disk"}, SwapCase{"Xms", "-E\"2\"", "XMS "},
                      SwapCase{"EmptyIsDisk", "-E\"\"", "Disk"},
                      SwapCase{"FirstDigitCounts", "-E\"02\"", "XMS "}),
    [](const ::testing::TestParamInfo<SwapCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

TEST_F(TossTest, WithoutLoggingNoLogIsMade) {
  build(kLogTree);
  toss({});
  EXPECT_FALSE(exists("LOGS/MELDITOR.LOG"));
  EXPECT_FALSE(exists("LOGS/MLDDUPE.LOG"));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
}

TEST_F(TossTest, LastRunNoteIsAppendedEachRunAndNotWrittenUnderH) {
  build(kLogTree);
  toss({"-D"});
  std::string notes = readFile("DATA/SHORTMSG.DAT");
  ASSERT_EQ(notes.size(), 165u);
  EXPECT_EQ(notes.substr(0, 5), i32(1) + std::string(1, '\x35'));
  const std::regex kNote("MELDITOR\\.EXE last executed on [0-9]{2}/[0-9]{2}/[0-9]{4} @ "
                         "[0-9]{2}:[0-9]{2}:[0-9]{2}  ");
  EXPECT_TRUE(std::regex_match(notes.substr(5, 53), kNote)) << notes.substr(5, 53);

  toss({"-D", "-H"});
  EXPECT_EQ(readFile("DATA/SHORTMSG.DAT"), notes);

  toss({"-D"});
  std::string both = readFile("DATA/SHORTMSG.DAT");
  ASSERT_EQ(both.size(), 330u);
  EXPECT_EQ(both.substr(0, 165), notes);
  EXPECT_EQ(both.substr(165, 5), i32(1) + std::string(1, '\x35'));
  EXPECT_TRUE(std::regex_match(both.substr(170, 53), kNote));
}

TEST_F(TossTest, NoNoteFileIsCreated) {
  build(R"(config data=DATA/ logs=LOGS/
area UTIL "Utilities" dir=FILES/UTIL/
)");
  toss({});
  EXPECT_FALSE(exists("DATA/SHORTMSG.DAT"));
}

// ---------------------------------------------------------------------------------------
// Options.

const char* kSmallList = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file HERE.ZIP 100 date=1996-06-07T12:00:00
list FILES.BBS
HERE.ZIP   Present file
 second line
 third line
GONE.ZIP   Missing file
 its second line
endlist
)";

TEST_F(TossTest, KeepsTheListUnderD) {
  build(kSmallList);
  ChildRunResult result = toss({"-D"});
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
  Rows shown = walkRows(result);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& row) { return row.rfind("Removing:", 0) == 0; }),
            0);
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), 2u);
}

TEST_F(TossTest, SkipsMissingFilesUnderL) {
  build(kSmallList);
  ChildRunResult result = toss({"-L"});
  EXPECT_EQ(walkRows(result),
            concat(Rows{
                       areaLine(1, "Utilities"),
                       "Found: C:\\FILES\\UTIL\\FILES.BBS",
                       "",
                       "",
                       "File: C:\\FILES\\UTIL\\HERE.ZIP",
                       kNoArchiver,
                       entryRow("Present file", true),
                       "",
                       "File: C:\\FILES\\UTIL\\GONE.ZIP",
                       kIndent + "file does not exist",
                       "Removing: C:\\FILES\\UTIL\\FILES.BBS",
                       "",
                   },
                   totals(1, 1)));
  ASSERT_EQ(fileRecords("DATA/UTIL.FB").size(), 1u);
  expectFileRecord("DATA/UTIL.FB", 0, {"HERE    .ZIP", "Present file", 0, 100, 834148800, 40, 0});
  EXPECT_EQ(readFile("DATA/UTIL.FBE"),
            extDescBytes("HERE    .ZIP", {"second line", "third line"}, -1));
  EXPECT_EQ(readFile("DATA/FILES.IDX"), createdIndexHeader() + indexBytes("HERE    .ZIP", 0));
}

TEST_F(TossTest, FindsFilesWhoseListedNameEndsInBlanks) {
  // "README" and "A.B" are read from their 12 columns with the blanks that follow them;
  // DOS drops those blanks when it looks the name up, and so does the host.
  build(R"(
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file README 300
file a.b 20
list FILES.BBS
README      The read-me file
A.B         Short name
endlist
)");
  toss({});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "README  ");
  EXPECT_EQ(records[0].size, 300);
  EXPECT_EQ(records[0].flags, 40);
  EXPECT_EQ(records[1].name, "A       .B  ");  // the extension keeps its two blanks
  EXPECT_EQ(records[1].size, 20);
  EXPECT_EQ(records[1].flags, 40);
}

TEST_F(TossTest, IgnoresExtendedDescriptionsUnderI) {
  build(kSmallList);
  ChildRunResult result = toss({"-I"});
  Rows shown = walkRows(result);
  EXPECT_NE(std::find(shown.begin(), shown.end(), entryRow("Present file", false)), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), entryRow("Missing file", false)), shown.end());
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].extDescIndex, -1);
  EXPECT_EQ(records[1].extDescIndex, -1);
  EXPECT_TRUE(exists("DATA/UTIL.FBE"));
  EXPECT_EQ(readFile("DATA/UTIL.FBE"), "");
}

struct FlagCase {
  const char* name;
  std::string option;
  std::uint8_t bits;
};

void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }

class TossFlagLetters : public TossTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(TossFlagLetters, AndTheUploaderReachEveryRecord) {
  const FlagCase& c = GetParam();
  build(kSmallList);
  toss({"-D", c.option, "-U\"Night_Owl\""});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  expectFileRecord("DATA/UTIL.FB", 0,
                   {"HERE    .ZIP", "Present file", 0, 100, 834148800,
                    static_cast<std::uint8_t>(40 + c.bits), 0, "Night Owl"});
  expectFileRecord("DATA/UTIL.FB", 1,
                   {"GONE    .ZIP", "Missing file", 1, 0, 0, static_cast<std::uint8_t>(56 + c.bits),
                    0, "Night Owl"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, TossFlagLetters,
    ::testing::Values(FlagCase{"AllThree", "-P\"FNV\"", 7},
                      FlagCase{"LowerCaseWithOthersBetween", "-p\"f:n:s\"", 3},
                      FlagCase{"VAlone", "-P\"v\"", 4}, FlagCase{"NoFlagLetter", "-P\"S\"", 0},
                      FlagCase{"Empty", "-P\"\"", 0}),
    [](const ::testing::TestParamInfo<FlagCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

TEST_F(TossTest, EmptyUploaderOptionGivesAnEmptyUploader) {
  build(kSmallList);
  toss({"-D", "-U\"\""});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.back().uploader, "");
}

TEST_F(TossTest, WrapsLongLinesUnderX) {
  const std::string a43(43, 'a');
  const std::string c50(50, 'c');
  const std::string long91 = std::string(45, 'd') + " " + std::string(45, 'e');
  const std::string at20 = std::string(19, 'f') + " " + std::string(30, 'g');
  const std::string trailing = std::string(43, 'h') + " " + "iiiii   ";
  const std::string short44 = std::string(20, 'j') + " " + std::string(23, 'k');
  build(std::string(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file WRAP.ZIP 1 date=1996-06-07T12:00:00
list FILES.BBS
WRAP.ZIP )") + a43 + " " + std::string(16, 'b') + "\n " + c50 + "\n " + long91 + "\n " + at20 +
        "\n " + trailing + "\n " + short44 + "\nendlist\n");
  ChildRunResult result = toss({"-X"});
  Rows shown = rows(result);
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "Long (90 char/line) description wrapping enabled."),
            shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), entryRow(a43 + " ", true)), shown.end());
  expectFileRecord("DATA/UTIL.FB", 0,
                   {"WRAP    .ZIP", a43 + " ", 0, 1, 834148800, 40, 0});
  EXPECT_EQ(readFile("DATA/UTIL.FBE"),
            extDescBytes("WRAP    .ZIP",
                         {std::string(16, 'b'), std::string(44, 'c'), std::string(6, 'c'),
                          long91.substr(0, 45), std::string(19, 'f') + " "},
                         1) +
                extDescBytes("WRAP    .ZIP",
                             {std::string(30, 'g'), std::string(43, 'h') + " ", "iiiii", short44},
                             -1));
}

TEST_F(TossTest, AlternateDirectoryGivesTheListsOfTheNamedArea) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file OWN.ZIP 10
list FILES.BBS
OWN.ZIP  The area's own list
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
file ONE.ZIP 10
file TWO.ZIP 20
)");
  std::filesystem::create_directories(path("ALT"));
  writeFile("ALT/FILES.BBS", "ONE.ZIP  From the alternate FILES.BBS\r\n");
  writeFile("ALT/FILES.BB3", "TWO.ZIP  From the alternate FILES.BB3\r\n");
  const auto missing = [](const std::string& name) {
    return "ALTERNATE FILES.BB? PATH: Cannot find C:\\ALT\\" + name;
  };
  ChildRunResult result = toss({"-B\"games\"", "-A\"C:\\ALT\""});
  EXPECT_EQ(walkRows(result),
            concat(Rows{
                       areaLine(2, "Games"),
                       "Found: C:\\ALT\\FILES.BBS",
                       "",
                       "",
                       "File: C:\\FILES\\GAMES\\ONE.ZIP",
                       kNoArchiver,
                       entryRow("From the alternate FILES.BBS", false),
                       "Removing: C:\\ALT\\FILES.BBS",
                       "",
                       missing("FILES.BB1"),
                       missing("FILES.BB2"),
                       "Found: C:\\ALT\\FILES.BB3",
                       "",
                       "",
                       "File: C:\\FILES\\GAMES\\TWO.ZIP",
                       kNoArchiver,
                       entryRow("From the alternate FILES.BB3", false),
                       "Removing: C:\\ALT\\FILES.BB3",
                       "",
                       missing("FILES.BB4"),
                       missing("FILES.BB5"),
                       missing("FILES.BB6"),
                       missing("FILES.BB7"),
                       missing("FILES.BB8"),
                       missing("FILES.BB9"),
                   },
                   totals(2, 2)));
  // The files are looked for in the area's directory and indexed under its number.
  EXPECT_EQ(readFile("DATA/FILES.IDX"),
            createdIndexHeader() + indexBytes("ONE     .ZIP", 1) + indexBytes("TWO     .ZIP", 1));
  EXPECT_EQ(fileRecords("DATA/GAMES.FB").size(), 2u);
  EXPECT_FALSE(exists("DATA/UTIL.FB"));
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));

  // With the alternate directory empty now, all ten names are missing there.
  ChildRunResult again = toss({"-B\"GAMES\"", "-A\"C:\\ALT\""});
  Rows expected = {areaLine(2, "Games"), missing("FILES.BBS")};
  for (char digit = '1'; digit <= '9'; ++digit) {
    expected.push_back(missing(std::string("FILES.BB") + digit));
  }
  EXPECT_EQ(walkRows(again), concat(expected, totals(0, 0)));
}

TEST_F(TossTest, ReadsFilesBbsThenTheNumberedListsInOrder) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list FILES.BB9
NINE.ZIP  from nine
endlist
list FILES.BBS
ZERO.ZIP  from bbs
endlist
list FILES.BB2
TWO.ZIP   from two
endlist
)");
  ChildRunResult result = toss({});
  Rows found;
  for (const std::string& row : walkRows(result)) {
    if (row.rfind("Found:", 0) == 0 || row.rfind("Removing:", 0) == 0 ||
        row.rfind("File:", 0) == 0) {
      found.push_back(row);
    }
  }
  EXPECT_EQ(found, (Rows{
                       "Found: C:\\FILES\\UTIL\\FILES.BBS",
                       "File: C:\\FILES\\UTIL\\ZERO.ZIP",
                       "Removing: C:\\FILES\\UTIL\\FILES.BBS",
                       "Found: C:\\FILES\\UTIL\\FILES.BB2",
                       "File: C:\\FILES\\UTIL\\TWO.ZIP",
                       "Removing: C:\\FILES\\UTIL\\FILES.BB2",
                       "Found: C:\\FILES\\UTIL\\FILES.BB9",
                       "File: C:\\FILES\\UTIL\\NINE.ZIP",
                       "Removing: C:\\FILES\\UTIL\\FILES.BB9",
                   }));
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].name, "ZERO    .ZIP");
  EXPECT_EQ(records[1].name, "TWO     .ZIP");
  EXPECT_EQ(records[2].name, "NINE    .ZIP");
  for (const char* list : {"FILES.BBS", "FILES.BB2", "FILES.BB9"}) {
    EXPECT_FALSE(exists(std::string("FILES/UTIL/") + list)) << list;
  }
}

// The lists are found in any letter case, through a link too; a read-only list, a
// directory under a list's name and a name that only looks like one are no lists.
TEST_F(TossTest, ListsAreFoundInAnyLetterCaseAndOnlyWhereAFileOpensForWriting) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list files.bb1
ONE.ZIP  from one
endlist
list Files.Bb3
THREE.ZIP  from three
endlist
list FILES.BB4
FOUR.ZIP  from four
endlist
list FILES.BAK
BAK.ZIP  from a backup
endlist
)");
  std::filesystem::permissions(path("FILES/UTIL/FILES.BB4"),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  std::filesystem::create_directories(path("FILES/UTIL/FILES.BB5"));
  Rows expected = {
      "Found: C:\\FILES\\UTIL\\FILES.BB1",
      "File: C:\\FILES\\UTIL\\ONE.ZIP",
      "Found: C:\\FILES\\UTIL\\FILES.BB3",
      "File: C:\\FILES\\UTIL\\THREE.ZIP",
  };
#if !defined(_WIN32)
  // Windows makes links only for some users; POSIX hosts always.
  writeFile("ELSEWHERE/LIST.TXT", "SIX.ZIP  from six\r\n");
  std::filesystem::create_symlink(path("ELSEWHERE/LIST.TXT"), path("FILES/UTIL/FILES.BB6"));
  expected.push_back("Found: C:\\FILES\\UTIL\\FILES.BB6");
  expected.push_back("File: C:\\FILES\\UTIL\\SIX.ZIP");
#endif
  ChildRunResult result = toss({});
  Rows found;
  for (const std::string& row : walkRows(result)) {
    if (row.rfind("Found:", 0) == 0 || row.rfind("File:", 0) == 0) found.push_back(row);
  }
  EXPECT_EQ(found, expected);
}

// ---------------------------------------------------------------------------------------
// CD-ROM areas.

const char* kCdAreas = R"(config data=DATA/ logs=LOGS/
drive C
area ALPHA "Alpha" dir=FILES/ALPHA/
file A1.ZIP 10
list FILES.BBS
A1.ZIP  alpha file
endlist
area CD1 "`0ECD `0Fone" dir=FILES/CD1/ base=CD1 cdrom label=DISC1
file C1.ZIP 10
list FILES.BBS
C1.ZIP  on disc one
endlist
area BETA "Beta" dir=FILES/BETA/
area CD2 "CD two" dir=FILES/CD2/ base=CD2 cdrom label=GAMESDISK01
file C2.ZIP 10
list FILES.BBS
C2.ZIP  on disc two
endlist
area CD3 "CD `09three" dir=FILES/CD3/ cdrom label=DISC3
)";

TEST_F(TossTest, SkipsCdRomAreasWithoutC) {
  build(kCdAreas);
  ChildRunResult result = toss({"-D"});
  Rows shown = walkRows(result);
  const std::string skipped = "     cd-rom skipped.";
  EXPECT_EQ(shown,
            concat(Rows{
                       areaLine(1, "Alpha"),
                       "Found: C:\\FILES\\ALPHA\\FILES.BBS",
                       "",
                       "",
                       "File: C:\\FILES\\ALPHA\\A1.ZIP",
                       kNoArchiver,
                       entryRow("alpha file", false),
                       areaLine(2, "CD one") + skipped,
                       areaLine(3, "Beta"),
                       areaLine(4, "CD two") + skipped,
                       areaLine(5, "CD three"),
                       "CD media skipped (#5: CD three)",
                   },
                   totals(1, 1)));
  EXPECT_FALSE(exists("DATA/CD1.FB"));
  EXPECT_FALSE(exists("DATA/CD2.FB"));

  // -B naming a CD-ROM area without -C: its area line and the CD-media line only.
  ChildRunResult single = toss({"-B\"CD1\""});
  EXPECT_EQ(walkRows(single),
            concat(Rows{areaLine(2, "CD one"), "CD media skipped (#2: CD one)"}, totals(0, 0)));
  EXPECT_TRUE(exists("FILES/ALPHA/FILES.BBS"));
  EXPECT_TRUE(exists("FILES/CD1/FILES.BBS"));
}

struct LabelCase {
  const char* name;
  std::string driveLabel;
  std::vector<std::string> options;
  bool cd1Written;
  bool cd2Written;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class TossDiscLabels : public TossTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(TossDiscLabels, AreCheckedForCdRomAreasUnderC) {
  const LabelCase& c = GetParam();
  build(kCdAreas);
  const std::string mismatch = kIndent + "read only media volume label mismatch, skipping";
  std::string drives = "C=" + root().string();
  if (!c.driveLabel.empty()) drives += "|" + c.driveLabel;
  // -F: the row after an entry's file row is then the one of the label check.
  std::vector<std::string> options = {"-C", "-D", "-F"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  ChildRunResult result = toss(options, {{"MLDDRIVES", drives}});
  Rows shown = walkRows(result);
  auto after = [&](const std::string& fileRow) {
    auto at = std::find(shown.begin(), shown.end(), fileRow);
    return at == shown.end() || at + 1 == shown.end() ? std::string("<none>") : *(at + 1);
  };
  EXPECT_EQ(after("File: C:\\FILES\\CD1\\C1.ZIP"),
            c.cd1Written ? entryRow("on disc one", false) : mismatch);
  EXPECT_EQ(after("File: C:\\FILES\\CD2\\C2.ZIP"),
            c.cd2Written ? entryRow("on disc two", false) : mismatch);
  EXPECT_EQ(fileRecords("DATA/CD1.FB").size(), c.cd1Written ? 1u : 0u);
  EXPECT_EQ(fileRecords("DATA/CD2.FB").size(), c.cd2Written ? 1u : 0u);
  EXPECT_EQ(shown.back(), "Number of file records written: 3");
  // Every area is walked, the last one too.
  EXPECT_NE(std::find(shown.begin(), shown.end(), areaLine(5, "CD three")), shown.end());
}

INSTANTIATE_TEST_SUITE_P(
    Labels, TossDiscLabels,
    ::testing::Values(LabelCase{"FirstDisc", "DISC1", {}, true, false},
                      // shown by DOS as GAMESDIS.K01
                      LabelCase{"LabelOfMoreThanEightLetters", "GAMESDISK01", {}, false, true},
                      LabelCase{"OtherLetterCase", "disc1", {}, false, false},
                      // a drive without a label never matches
                      LabelCase{"NoLabel", "", {}, false, false},
                      LabelCase{"AnyLabelUnderW", "OTHER", {"-W"}, true, true}),
    [](const ::testing::TestParamInfo<LabelCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

TEST_F(TossTest, NeverDeletesTheListsOfCdRomAreas) {
  build(kCdAreas);
  ChildRunResult result =
      toss({"-C", "-W"}, {{"MLDDRIVES", "C=" + root().string() + "|DISC1"}});
  EXPECT_FALSE(exists("FILES/ALPHA/FILES.BBS"));
  EXPECT_TRUE(exists("FILES/CD1/FILES.BBS"));
  EXPECT_TRUE(exists("FILES/CD2/FILES.BBS"));
  Rows shown = walkRows(result);
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& row) { return row.rfind("Removing:", 0) == 0; }),
            1);
  EXPECT_EQ(shown.back(), "Number of file records written: 3");
  EXPECT_EQ(shown[shown.size() - 2], "Number of FILES.BBS records...: 3");
}

// ---------------------------------------------------------------------------------------
// Lists of any content.

TEST_F(TossTest, ListsWithoutEntriesAreStillDeletedAndTheTotalsAreZero) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list FILES.BBS
endlist
list FILES.BB4
; only a comment
   an indented line
+ and a plus line
endlist
)");
  ChildRunResult result = toss({});
  EXPECT_EQ(walkRows(result), concat(Rows{
                                         areaLine(1, "Utilities"),
                                         "Found: C:\\FILES\\UTIL\\FILES.BBS",
                                         "",
                                         "Removing: C:\\FILES\\UTIL\\FILES.BBS",
                                         "",
                                         "Found: C:\\FILES\\UTIL\\FILES.BB4",
                                         "",
                                         "Removing: C:\\FILES\\UTIL\\FILES.BB4",
                                         "",
                                     },
                                     totals(0, 0)));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BB4"));
  EXPECT_FALSE(exists("DATA/UTIL.FB")) << "no entry, so no store file is made";
}

const char* kListWithLinesWithoutAName = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FIRST.ZIP 10
file LAST.ZIP 10
list FILES.BBS
FIRST.ZIP   before the directory lines
C:\FILES\UT\ a line that starts with a directory
 | and its continuation
SUBDIR\
D:\x09\x01`0E:
LAST.ZIP    after them
endlist
)";

const char* kHintForLinesWithoutAName =
    "MELDITOR: hint: C:\\FILES\\UTIL\\FILES.BBS is kept: 3 of its entry lines name no file (only "
    "a directory or drive before the description); mend those lines and toss the list again\n";

void expectEntriesOfTheListWithLinesWithoutAName(const std::vector<FileRecord>& records) {
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "FIRST   .ZIP");
  EXPECT_EQ(records[0].extDescIndex, -1);
  EXPECT_EQ(records[1].name, "LAST    .ZIP");
  EXPECT_EQ(records[1].description, "after them");
}

// A dry run shows what the run with -D does.
struct NamelessLinesCase {
  const char* name;
  std::vector<std::string> options;
  bool writes;
};

void PrintTo(const NamelessLinesCase& c, std::ostream* out) { *out << c.name; }

class TossEntryLinesWithoutAName : public TossTest,
                                   public ::testing::WithParamInterface<NamelessLinesCase> {};

TEST_P(TossEntryLinesWithoutAName, AreReportedTheRunReadsOnAndKeepsTheList) {
  const NamelessLinesCase& c = GetParam();
  build(kListWithLinesWithoutAName);
  ChildRunResult result = run(c.options);
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, kHintForLinesWithoutAName);
  const std::string kept = "  names no file; the list is kept";
  EXPECT_EQ(walkRows(result), concat(Rows{areaLine(1, "Utilities"),
                                          "Found: C:\\FILES\\UTIL\\FILES.BBS",
                                          "",
                                          "",
                                          "File: C:\\FILES\\UTIL\\FIRST.ZIP",
                                          kNoArchiver,
                                          entryRow("before the directory lines", false),
                                          "",
                                          "Line: \"C:\\FILES\\UT\\\"" + kept,
                                          "",
                                          "Line: \"SUBDIR\\\"" + kept,
                                          "",
                                          "Line: \"D:^I^A`0E:\"" + kept,
                                          "",
                                          "File: C:\\FILES\\UTIL\\LAST.ZIP",
                                          kNoArchiver,
                                          entryRow("after them", false)},
                                     totals(2, 2)));
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
  if (!c.writes) {
    EXPECT_FALSE(exists("DATA/UTIL.FB")) << "a dry run writes no record";
    return;
  }
  std::string log = maskedLog(readFile("LOGS/MELDITOR.LOG"));
  const std::string line = "!  hh:mm:ss  No file name in list line \"";
  const std::string of = "\" of C:\\FILES\\UTIL\\FILES.BBS; list kept\r\n";
  EXPECT_NE(log.find("%  hh:mm:ss  Wrote entry: FIRST.ZIP, 10 bytes, 0 pts.,\r\n" + line +
                     "C:\\FILES\\UT\\" + of + line + "SUBDIR\\" + of + line + "D:^I^A`0E:" + of +
                     "?  hh:mm:ss  Cannot determine archive: C:\\FILES\\UTIL\\LAST.ZIP\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Purged"), std::string::npos);
  expectEntriesOfTheListWithLinesWithoutAName(fileRecords("DATA/UTIL.FB"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TossEntryLinesWithoutAName,
    ::testing::Values(NamelessLinesCase{"DryRun", {"-T", "-N"}, false},
                      NamelessLinesCase{"KeepingTheLists", {"-T", "-D"}, true}),
    [](const ::testing::TestParamInfo<NamelessLinesCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

// The run without -D keeps the list too, and its entries, imported already, are not
// written twice.
TEST_F(TossTest, AListKeptForLinesWithoutANameIsReadAgainWithoutWritingItsEntriesTwice) {
  build(kListWithLinesWithoutAName);
  ChildRunResult first = run({"-T", "-D"});
  ASSERT_EQ(first.exitCode, 0) << first.standardError;
  ChildRunResult result = run({"-T"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, kHintForLinesWithoutAName);
  Rows walk = walkRows(result);
  EXPECT_EQ(std::count(walk.begin(), walk.end(), "Line: \"SUBDIR\\\"  names no file; the list is kept"), 1);
  EXPECT_EQ(std::count_if(walk.begin(), walk.end(), [](const std::string& row) {
              return row.find("already in current area; refresh not active") != std::string::npos;
            }), 2);
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
  expectEntriesOfTheListWithLinesWithoutAName(fileRecords("DATA/UTIL.FB"));
}

TEST_F(TossTest, EntriesNamingAListFileAreNotImported) {
  // FILES.BB1 is listed in FILES.BBS and read as a list of its own after it, which names
  // FILES.BBS in 8.3 columns: neither becomes a record, nor an offline one, and each list
  // is kept for its line that was not taken.
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.TXT 10
list FILES.BBS
files.bb1   the next list
A.TXT       a file
endlist
list FILES.BB1
FILES   .BBS  the first list
FILES.BB0     no list name: an offline entry
endlist
)");
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(walkRows(result),
            concat(Rows{areaLine(1, "Utilities"),
                        "Found: C:\\FILES\\UTIL\\FILES.BBS",
                        "",
                        "",
                        "File: C:\\FILES\\UTIL\\FILES.BB1",
                        "FILES.BB1     is a FILES.BB? list; not imported, the list is kept",
                        "",
                        "File: C:\\FILES\\UTIL\\A.TXT",
                        kNoArchiver,
                        entryRow("a file", false),
                        "Found: C:\\FILES\\UTIL\\FILES.BB1",
                        "",
                        "",
                        "File: C:\\FILES\\UTIL\\FILES.BBS",
                        "FILES.BBS     is a FILES.BB? list; not imported, the list is kept",
                        "",
                        "File: C:\\FILES\\UTIL\\FILES.BB0",
                        entryRow("no list name: an offline entry", false)},
                   totals(2, 1)));
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "A       .TXT");
  EXPECT_EQ(records[1].name, "FILES   .BB0");
  std::string log = maskedLog(readFile("LOGS/MELDITOR.LOG"));
  EXPECT_NE(log.find("!  hh:mm:ss  List file not imported: C:\\FILES\\UTIL\\FILES.BB1; list kept\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("!  hh:mm:ss  List file not imported: C:\\FILES\\UTIL\\FILES.BBS; list kept\r\n"),
            std::string::npos);
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BB1"));
  const std::string hint = " is kept: 1 of its entry lines was not taken: 1 names a list: take it "
                           "out; then toss the list again\n";
  EXPECT_EQ(result.standardError, "MELDITOR: hint: C:\\FILES\\UTIL\\FILES.BBS" + hint +
                                      "MELDITOR: hint: C:\\FILES\\UTIL\\FILES.BB1" + hint);
}

struct SlotCase {
  const char* name;
  std::vector<std::string> options;
  std::string line;                // each of the 61 description lines
  std::vector<std::string> slots;  // what one line fills
  std::size_t storedLines;         // slots 2 and on, in the .FBE
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

class TossDescriptionSlots : public TossTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(TossDescriptionSlots, AreFiftyAtMostAndTheNextEntryIsFound) {
  const SlotCase& c = GetParam();
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
)");
  std::string list = "MANY.ZIP  " + c.line + "\r\n";
  for (int i = 0; i < 60; ++i) list += " " + c.line + "\r\n";
  list += "NEXT.ZIP  the next entry\r\n";
  writeFile("FILES/UTIL/FILES.BBS", list);
  toss(c.options);

  std::vector<std::string> lines;
  while (lines.size() < c.storedLines + 1) {
    for (const std::string& slot : c.slots) lines.push_back(slot);
  }
  lines.resize(c.storedLines + 1);
  std::string expected;
  std::size_t records = (c.storedLines + 4) / 5;
  for (std::size_t r = 0; r < records; ++r) {
    auto first = lines.begin() + 1 + static_cast<std::ptrdiff_t>(r * 5);
    auto last =
        lines.begin() + 1 + static_cast<std::ptrdiff_t>(std::min(c.storedLines, r * 5 + 5));
    std::vector<std::string> five(first, last);
    expected += extDescBytes("MANY    .ZIP", five,
                             r + 1 == records ? -1 : static_cast<std::int32_t>(r + 1));
  }
  EXPECT_EQ(readFile("DATA/UTIL.FBE"), expected);
  std::vector<FileRecord> written = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].description, lines[0]);
  EXPECT_EQ(written[1].name, "NEXT    .ZIP");
  EXPECT_EQ(written[1].extDescIndex, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TossDescriptionSlots,
    ::testing::Values(SlotCase{"SameLine", {}, "same line", {"same line"}, 48},
                      SlotCase{"WrappedUnderX",
                               {"-X"},
                               std::string(43, 'w') + " " + std::string(16, 'z'),
                               {std::string(43, 'w') + " ", std::string(16, 'z')},
                               49}),
    [](const ::testing::TestParamInfo<SlotCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

TEST_F(TossTest, TakesListBytesAsTheyAreCutsLongLinesAndStopsAtCtrlZ) {
  const std::string tail200 = std::string(117, 'L') + "EVIL.ZIP  must not be read" +
                              std::string(200 - 127 - 26, 'x');
  build(R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file HIGH.ZIP 10 date=1996-06-07T12:00:00
list FILES.BBS
HIGH.ZIP  \xB0\xB1\xB2 caf\x82 \x01\x7F\xFF\x00 end
 LF\x0A+inside and a ` grave
LONG.ZIP  )" + tail200 + R"(
 )" + std::string(199, 'C') + R"(
NEXT.ZIP  after the long ones
LAST.ZIP  ends here\x1AHIDDEN.ZIP never read
AFTER.ZIP never read either
endlist
)");
  ASSERT_EQ(readFile("FILES/UTIL/FILES.BBS").find("LONG.ZIP  ") + 200,
            readFile("FILES/UTIL/FILES.BBS").find("\r\n C"));
  ChildRunResult result = toss({});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 4u);
  expectFileRecord("DATA/UTIL.FB", 0,
                   {"HIGH    .ZIP", std::string("\xB0\xB1\xB2 caf\x82 \x01\x7F\xFF", 12) +
                                        std::string(1, '\0') + " end",
                    0, 10, 834148800, 40, 0});
  expectFileRecord("DATA/UTIL.FB", 1,
                   {"LONG    .ZIP", std::string(45, 'L'), 1, 0, 0, 56, 0});
  expectFileRecord("DATA/UTIL.FB", 2,
                   {"NEXT    .ZIP", "after the long ones", -1, 0, 0, 56, 0});
  expectFileRecord("DATA/UTIL.FB", 3, {"LAST    .ZIP", "ends here", -1, 0, 0, 56, 0});
  EXPECT_EQ(readFile("DATA/UTIL.FBE"),
            extDescBytes("HIGH    .ZIP", {"LF", "inside and a ` grave"}, -1) +
                extDescBytes("LONG    .ZIP", {std::string(45, 'C')}, -1));
  Rows files;
  for (const std::string& row : walkRows(result)) {
    if (row.rfind("File:", 0) == 0) files.push_back(row);
  }
  EXPECT_EQ(files, (Rows{"File: C:\\FILES\\UTIL\\HIGH.ZIP", "File: C:\\FILES\\UTIL\\LONG.ZIP",
                         "File: C:\\FILES\\UTIL\\NEXT.ZIP", "File: C:\\FILES\\UTIL\\LAST.ZIP"}));
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
}

}  // namespace
