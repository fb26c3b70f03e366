/*
 * Runs the presence check and the facts step on files made in a test directory. The fixture sets
 * up one area and one listed entry, FOO.ZIP; a test adds files, sets options, calls
 * checkMissingFile or takeFileFacts, and reads the outcome from the shared TossState (record,
 * route, count of files found) and from the log. Two tables hold the routes of a missing file and
 * the arithmetic of sizes and points. Several tests call takeFileFacts by itself, so it must work
 * without checkMissingFile having run first.
 */
#include "toss/entry_checks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/dos_names.h"
#include "testkit/fake_host.h"

namespace fs = std::filesystem;

namespace {

// The fake clock's 06/07/1996 14:03:27 in Unix seconds without TZ.
constexpr std::int32_t kClockSeconds = 834148800 + 2 * 3600 + 3 * 60 + 27;

// Tests change options and config after the context has been built and expect the calls to see the
// change, so the context has to refer to these members and not hold copies.
class EntryChecksTest : public ::testing::Test {
 protected:
  EntryChecksTest() {
    options.uploaderName = "MLD 1.10";
    config.logDir = Text(testHost.path("LOGS") + "/");
    fs::create_directories(testHost.path("LOGS"));
    fs::create_directories(testHost.path("FILES"));
    // The closing slash is needed: directory and entry name are joined as plain text.
    state.area.fileDir = Text(testHost.path("FILES/"));
    state.entryName = "FOO.ZIP";
    // The description starts at index 1. The record tests expect "Great tool" alone, so the second
    // line must not end up in the record's description.
    state.descLines[1] = "Great tool";
    state.descLines[2] = "second line";
  }

  // Makes a file of exactly sizeBytes bytes in the area's directory and returns its full path,
  // which the date and permission tests go on to use.
  std::string addFile(const std::string& name, std::size_t sizeBytes) {
    return testHost.writeFile("FILES/" + name, std::string(sizeBytes, 'x'));
  }
  std::string filePath(const std::string& name) const { return testHost.path("FILES/" + name); }
  std::string log() const { return testHost.readFile("LOGS/MELDITOR.LOG"); }

  // Fills fileRec with values no check would give.
  void scribbleRecord() {
    FileRecord& r = state.fileRec;
    r.name = "OLD.ARJ";
    r.description = "old description";
    r.extDescIndex = 77;
    r.size = 999;
    r.uploadDate = 11;
    r.fileDate = 22;
    r.reservedA = 33;
    // With each of these bits set, a step that merely adds its flags to the old ones would fail
    // the exact comparisons below.
    r.flags = 0xFF;
    r.points = 44;
    r.reservedB = 55;
    r.uploader = "Someone";
    r.reservedC = 66;
    // Unlike the other fields, the tail is expected to survive both steps, so its pattern is
    // looked for again afterwards.
    r.reservedTail.fill(0x5A);
  }

  // The order of these members matters: they are built from top to bottom, the context needs the
  // three above it and the state needs the context.
  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  TossState state{context};
};

// Encodes a record to its stored bytes, so that one comparison covers the encoded fields together,
// the reserved ones included.
std::array<std::uint8_t, FileRecord::kSize> bytesOf(const FileRecord& record) {
  std::array<std::uint8_t, FileRecord::kSize> bytes = {};
  encodeFileRecord(record, bytes);
  return bytes;
}

TEST_F(EntryChecksTest, PresentFileIsNotMissingAndRecordIsUntouched) {
  addFile("FOO.ZIP", 10);
  scribbleRecord();
  FileRecord before = state.fileRec;
  EXPECT_FALSE(checkMissingFile(state));
  EXPECT_EQ(bytesOf(state.fileRec), bytesOf(before));
  // A present file leaves the route as it was, here still unset because no duplicate check has run
  // in this test.
  EXPECT_EQ(state.targetRecord, EntryRoute());
}

TEST_F(EntryChecksTest, MissingFileBecomesOfflineEntry) {
  options.loggingOn = 1;
  options.defaultFlagN = 1;
  scribbleRecord();
  EXPECT_TRUE(checkMissingFile(state));

  const FileRecord& r = state.fileRec;
  // The name is padded to eight characters before the dot: "FOO", five blanks, then ".ZIP", twelve
  // in all.
  EXPECT_EQ(r.name, "FOO     .ZIP");
  EXPECT_EQ(r.description, "Great tool");
  EXPECT_EQ(r.uploader, "MLD 1.10");
  // The 2 comes from defaultFlagN, on top of the 56 of an offline entry. The sum is 58, so nothing
  // of the scribbled 0xFF is left.
  EXPECT_EQ(r.flags, 56 + 2);
  EXPECT_EQ(r.extDescIndex, -1);
  EXPECT_EQ(r.size, 0);
  // With no file to take a date from, fileDate is zero, while the upload date still comes from the
  // clock.
  EXPECT_EQ(r.fileDate, 0);
  EXPECT_EQ(r.uploadDate, kClockSeconds);
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.reservedA, 0);
  EXPECT_EQ(r.reservedB, 0);
  EXPECT_EQ(r.reservedC, 0);
  for (std::uint8_t b : r.reservedTail) EXPECT_EQ(b, 0x5A);
  // The counter stands for files that are present, so an offline entry leaves it alone.
  EXPECT_EQ(state.filesFound, 0);
  // Two events in this order: first the missing file with its full path, then what becomes of the
  // entry. The log gives the name as listed, without padding.
  EXPECT_EQ(log(), "?  14:03:27  file does not exist: " + filePath("FOO.ZIP") +
                       "\r\n-  14:03:27  Making offline entry for: FOO.ZIP\r\n");
}

TEST_F(EntryChecksTest, WithoutOfflineEntriesTheRecordIsUntouchedAndTheEntryPassedBy) {
  options.importMissing = 0;
  options.loggingOn = 1;
  scribbleRecord();
  FileRecord before = state.fileRec;
  // Starting from a refresh shows that the record index is dropped too: skipMissing carries none.
  state.targetRecord = EntryRoute::refresh(4);
  EXPECT_TRUE(checkMissingFile(state));
  EXPECT_EQ(bytesOf(state.fileRec), bytesOf(before));
  EXPECT_EQ(state.targetRecord, EntryRoute::skipMissing());
  EXPECT_EQ(log(), "?  14:03:27  file does not exist: " + filePath("FOO.ZIP") +
                       "\r\n-  14:03:27  Skipping entry: FOO.ZIP\r\n");
}

// What a missing file makes of each route the duplicate check can give: with offline
// entries (no -L) the route turns offline and the record is an offline one; without them
// the entry is passed by. A read-only file counts as missing.
enum class ListedFile { kAbsent, kReadOnly };

// One row of the route table: the route on entry, the file's condition and the option, and the
// route expected after checkMissingFile.
struct RouteCase {
  const char* name;
  ListedFile file;
  std::uint8_t importMissing;
  EntryRoute before;
  EntryRoute after;
};

// GoogleTest finds this through the type of its argument, so it has to stay in the namespace of
// RouteCase. A failing case is then printed by its name instead of as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the fixture's.
class MissingFileRoutes : public EntryChecksTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(MissingFileRoutes, FollowTheOfflineOption) {
  const RouteCase& c = GetParam();
  // The file is written first and loses its write permission afterwards, since it could not be
  // filled the other way round.
  if (c.file == ListedFile::kReadOnly) fs::permissions(addFile("FOO.ZIP", 10), fs::perms(0444));
  options.importMissing = c.importMissing;
  state.targetRecord = c.before;
  EXPECT_TRUE(checkMissingFile(state));
  EXPECT_EQ(state.targetRecord, c.after);
  // The record becomes an offline one even for a duplicate whose route stays a skip. With offline
  // entries off it is not filled, so there is nothing to look at here.
  if (c.importMissing != 0) {
    EXPECT_EQ(state.fileRec.flags & FileFlag::kOffline, FileFlag::kOffline);
    EXPECT_EQ(state.fileRec.size, 0);
  }
}

// With importMissing at 1 the result is what EntryRoute::offline() gives: refresh(3) turns offline
// and keeps record 3, and a duplicate stays as it is. At 0 each route in the table, a duplicate's
// as well, becomes skipMissing.
INSTANTIATE_TEST_SUITE_P(
    Routes, MissingFileRoutes,
    ::testing::Values(
        RouteCase{"AppendGoesOffline", ListedFile::kAbsent, 1, EntryRoute::append(),
                  EntryRoute::append().offline()},
        RouteCase{"RefreshGoesOffline", ListedFile::kAbsent, 1, EntryRoute::refresh(3),
                  EntryRoute::refresh(3).offline()},
        RouteCase{"SkipSameAreaStays", ListedFile::kAbsent, 1, EntryRoute::skipSameArea(),
                  EntryRoute::skipSameArea()},
        RouteCase{"SkipDuplicateStays", ListedFile::kAbsent, 1, EntryRoute::skipDuplicate(),
                  EntryRoute::skipDuplicate()},
        RouteCase{"ReadOnlyFileCountsAsMissing", ListedFile::kReadOnly, 1, EntryRoute(),
                  EntryRoute().offline()},
        RouteCase{"AppendIsSkippedUnderL", ListedFile::kAbsent, 0, EntryRoute::append(),
                  EntryRoute::skipMissing()},
        RouteCase{"RefreshIsSkippedUnderL", ListedFile::kAbsent, 0, EntryRoute::refresh(3),
                  EntryRoute::skipMissing()},
        RouteCase{"SkipSameAreaIsSkippedUnderL", ListedFile::kAbsent, 0,
                  EntryRoute::skipSameArea(), EntryRoute::skipMissing()},
        RouteCase{"SkipDuplicateIsSkippedUnderL", ListedFile::kAbsent, 0,
                  EntryRoute::skipDuplicate(), EntryRoute::skipMissing()},
        RouteCase{"ReadOnlyFileIsSkippedWithoutOfflineEntries", ListedFile::kReadOnly, 0,
                  EntryRoute(), EntryRoute::skipMissing()}),
    [](const ::testing::TestParamInfo<RouteCase>& caseInfo) {
      // GoogleTest makes this part of the test's name, so the case names must be unique and hold
      // no blanks or punctuation.
      return std::string(caseInfo.param.name);
    });

// loggingOn keeps its default here; even the log file itself must not be created.
TEST_F(EntryChecksTest, NothingIsLoggedWithoutLogging) {
  checkMissingFile(state);
  EXPECT_FALSE(testHost.exists("LOGS/MELDITOR.LOG"));
}

TEST_F(EntryChecksTest, PresentFileFacts) {
  addFile("FOO.ZIP", 25 * 1024);
  options.defaultFlagF = 1;
  options.defaultFlagV = 1;
  config.pointMode = 2;
  config.kbPerPointBlock = 10;
  config.pointsPerBlock = 3;
  scribbleRecord();
  takeFileFacts(state);

  const FileRecord& r = state.fileRec;
  EXPECT_EQ(r.name, "FOO     .ZIP");
  EXPECT_EQ(r.description, "Great tool");
  EXPECT_EQ(r.uploader, "MLD 1.10");
  // 40 for a present file, and 1 and 4 for the two default flags switched on above, 45 in all.
  EXPECT_EQ(r.flags, 40 + 1 + 4);
  EXPECT_EQ(r.flags & FileFlag::kOffline, 0);
  EXPECT_EQ(r.extDescIndex, -1);
  EXPECT_EQ(r.size, 25 * 1024);
  // 25 KB hold two whole blocks of 10 KB, and 2 * 3 gives 6 points; the 5 KB left over earn
  // nothing.
  EXPECT_EQ(r.points, 6);
  EXPECT_EQ(r.uploadDate, kClockSeconds);
  EXPECT_EQ(r.reservedA, 0);
  EXPECT_EQ(r.reservedB, 0);
  EXPECT_EQ(r.reservedC, 0);
  for (std::uint8_t b : r.reservedTail) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(state.filesFound, 1);
}

// A 16-bit counter would go from 65535 back to 0.
TEST_F(EntryChecksTest, FilesFoundCountsPast16Bits) {
  addFile("FOO.ZIP", 1);
  state.filesFound = 65535;
  takeFileFacts(state);
  EXPECT_EQ(state.filesFound, 65536);
}

// The moment of a local date and time on this host, whatever its time zone.
std::time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm local = {};
  // std::tm counts years from 1900 and months from 0, so June 1996 is stored as 96 and 5.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value leaves it to mktime to find out whether summer time applies on that date; a
  // fixed 0 or 1 could shift the result by an hour.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

void setModified(const std::string& path, std::time_t mtime) {
  using namespace std::chrono;
  // last_write_time takes the file clock, whose epoch may differ from the Unix one, so the moment
  // has to be converted and not merely cast.
  fs::last_write_time(path, file_clock::from_sys(system_clock::from_time_t(mtime)));
}

TEST_F(EntryChecksTest, FileDateIsLocalStampThroughTz) {
  std::string path = addFile("FOO.ZIP", 10);
  // DOS time stamps count seconds in steps of two, so 12:00:01 cannot be kept.
  setModified(path, localMoment(1996, 6, 7, 12, 0, 1));  // an odd second
  takeFileFacts(state);
  // Without TZ the local wall-clock time is stored as if it were UTC. The value is therefore the
  // same on a host in any time zone.
  EXPECT_EQ(state.fileRec.fileDate, 834148800);  // 06/07/1996 12:00:00, the second made even

  testHost.environment.variables["TZ"] = "EST005";
  // Clears what the first call may have kept of the time zone, so that the second call works from
  // the changed variable.
  state.tzCache = {};
  takeFileFacts(state);
  // EST005 puts local time five hours behind UTC, so both dates move on by 5 * 3600 = 18000
  // seconds.
  EXPECT_EQ(state.fileRec.fileDate, 834148800 + 5 * 3600);
  EXPECT_EQ(state.fileRec.uploadDate, kClockSeconds + 5 * 3600);
}

TEST_F(EntryChecksTest, FileDatedAfter2038KeepsUploadDate) {
  std::string path = addFile("FOO.ZIP", 10);
  // This is above 2147483647, the largest signed 32-bit value, so it cannot be stored as a date;
  // the upload date takes its place.
  setModified(path, 2240611200);  // 01/01/2041
  takeFileFacts(state);
  EXPECT_EQ(state.fileRec.fileDate, state.fileRec.uploadDate);
  EXPECT_EQ(state.fileRec.fileDate, kClockSeconds);
}

TEST_F(EntryChecksTest, HiddenFileIsPresentWithTheUploadDateAndItsPaddedName) {
  // A leading dot hides a file; a list line can start with one.
  addFile(".HID", 5000);
  state.entryName = ".HID";
  EXPECT_FALSE(checkMissingFile(state));
  takeFileFacts(state);
  EXPECT_EQ(state.fileRec.fileDate, state.fileRec.uploadDate);
  // Nothing stands before the dot, so the padding is eight blanks followed by ".HID".
  EXPECT_EQ(state.fileRec.name, "        .HID");
}

struct ListedFileOnDisk {
  std::string name = {};
  std::uint64_t sizeBytes = 0;
};

// The size the record stores and the points it gives, for the files in the area's
// directory and the entry's name.
struct PointsCase {
  const char* name = "";
  std::uint8_t pointMode = 2;
  std::uint16_t kbPerPointBlock = 0;
  std::uint16_t pointsPerBlock = 0;
  std::uint64_t sizeBytes = 0;
  // The size as the record holds it, signed and 32 bits wide, which for a large file is not
  // sizeBytes.
  std::int32_t storedSize = 0;
  std::uint16_t points = 0;
  std::string entryName = "FOO.ZIP";
  std::vector<ListedFileOnDisk> files = {};  // else FOO.ZIP of sizeBytes
};

void PrintTo(const PointsCase& c, std::ostream* out) { *out << c.name; }

class EntryPoints : public EntryChecksTest, public ::testing::WithParamInterface<PointsCase> {};

TEST_P(EntryPoints, CountWholeBlocks) {
  const PointsCase& c = GetParam();
  std::vector<ListedFileOnDisk> files = c.files;
  // A case without its own files gets a single FOO.ZIP of sizeBytes, which matches the default
  // entry name.
  if (files.empty()) files.push_back({"FOO.ZIP", c.sizeBytes});
  for (const ListedFileOnDisk& file : files) {
    fs::resize_file(addFile(file.name, 0), file.sizeBytes);  // sparse: large sizes cost no disk
  }
  state.entryName = c.entryName;
  config.pointMode = c.pointMode;
  config.kbPerPointBlock = c.kbPerPointBlock;
  config.pointsPerBlock = c.pointsPerBlock;
  takeFileFacts(state);
  EXPECT_EQ(state.fileRec.size, c.storedSize);
  EXPECT_EQ(state.fileRec.points, c.points);
}

// Blocks and points both wrap at 65536. Two blocks of 65535 points make 131070, stored as 65534;
// 65541 blocks count as 5. Three GiB are 3145728 KB, or 49152 blocks of 64 KB. A block size of 0
// gives no points and must not lead to a division. "?.ZIP" matches A.ZIP and B.ZIP, and the 20 KB
// of B.ZIP count.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryPoints,
    ::testing::Values(
        PointsCase{"TwentyFiveKilobytes", 2, 10, 3, 25 * 1024, 25 * 1024, 6},
        PointsCase{"OneByteShortOfABlock", 2, 10, 3, 10 * 1024 - 1, 10 * 1024 - 1, 0},
        PointsCase{"ThreeWholeBlocks", 2, 64, 1, 200 * 1024, 200 * 1024, 3},
        PointsCase{"OtherPointMode", 1, 10, 3, 25 * 1024, 25 * 1024, 0},
        PointsCase{"NoBlockSize", 2, 0, 3, 25 * 1024, 25 * 1024, 0},
        PointsCase{"PointsWrapAt16Bits", 2, 1, 65535, 2048, 2048, 65534},
        PointsCase{"BlocksWrapAt16Bits", 2, 1, 1, (65536ull + 5) * 1024, (65536 + 5) * 1024, 5},
        // Beyond 2 GiB the record keeps the low 32 bits of the size; the points still
        // count the file's real blocks.
        PointsCase{"ThreeGibibytes", 2, 64, 1, 3ull << 30, static_cast<std::int32_t>(0xC0000000u),
                   49152},
        PointsCase{"FourGibibytesAndMore", 2, 0, 0, (4ull << 30) + 100, 100, 0},
        // A hidden file is not measured: its record keeps 145 bytes and no points.
        PointsCase{"HiddenFileIsNotMeasured", 2, 1, 1, 0, 145, 0, ".HID", {{".HID", 5000}}},
        PointsCase{"LastWildcardMatchWins", 2, 1, 1, 0, 20 * 1024, 20, "?.ZIP",
                   {{"A.ZIP", 10 * 1024}, {"B.ZIP", 20 * 1024}}}),
    [](const ::testing::TestParamInfo<PointsCase>& param_info) { return std::string(param_info.param.name); });

// The padded name needs twelve characters and the text holds ten, so the last two are dropped
// instead of being written past its end.
TEST(PadFileNameCapacity, ResultIsCutToTheTextsCapacity) {
  PString<10> text("FOO.ZIP");
  padFileName(text);
  EXPECT_EQ(text, "FOO     .Z");
}

}  // namespace
