#include "filebase/file_index_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/file_index_record.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"

namespace {

// The lookup and the append where the test expects no failed file operation.
std::int32_t lookUpOrEnd(const Context& context, FileIndexTable& table, std::string_view key) {
  std::int32_t area = -1;
  EXPECT_EQ(lookUpFileIndex(context, table, key, &area).code, DosError::kNone);
  return area;
}

void appendOrEnd(const Context& context, FileIndexTable& table, const FileIndexRecord& record) {
  EXPECT_EQ(appendToFileIndex(context, table, record).code, DosError::kNone);
}

struct IndexEntry {
  std::string name;  // stored as given (tests use padded names)
  std::int16_t area = 0;
};

// FILES.IDX bytes: the header with sortedCount, the entries, then any trailing bytes.
std::string indexBytes(std::int16_t sortedCount, const std::vector<IndexEntry>& entries,
                       const std::string& trailing = {}, const std::string& headerName = {}) {
  std::string out;
  auto add = [&out](const std::string& name, std::int16_t area) {
    FileIndexRecord record;
    record.name = name;
    record.areaIndex = area;
    std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
    encodeFileIndexRecord(record, bytes);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  add(headerName, sortedCount);
  for (const IndexEntry& entry : entries) add(entry.name, entry.area);
  return out + trailing;
}

class FileIndexLookupTest : public ::testing::Test {
 protected:
  FileIndexLookupTest() {
    std::filesystem::create_directories(testHost.path("DATA"));
    std::filesystem::create_directories(testHost.path("LOGS"));
    config.dataDir = Text(testHost.path("DATA") + "/");
    config.logDir = Text(testHost.path("LOGS") + "/");
  }

  void writeIndex(const std::string& bytes) { testHost.writeFile("DATA/FILES.IDX", bytes); }
  std::string index() const { return testHost.readFile("DATA/FILES.IDX"); }
  std::int32_t lookUp(const std::string& key) { return lookUpOrEnd(context, table, key); }

  TestHost testHost;
  RunOptions options;
  HostConfig config;
  Context context{testHost.host(), options, config};
  FileIndexTable table;
};

// Index names, padded as FILES.IDX keeps them.
const std::string kAaa = "AAA     .ZIP";
const std::string kCcc = "CCC     .ZIP";
const std::string kEee = "EEE     .ZIP";
const std::string kBbb = "BBB     .ZIP";  // sorts between AAA and CCC
const std::string kZzz = "ZZZ     .ZIP";
const std::string kMissing = "MMM     .ZIP";

struct LookupCase {
  const char* label;
  std::int16_t sortedCount;
  std::vector<IndexEntry> entries;
  std::string trailing;
  std::string headerName;
  std::string key;
  std::int32_t expected;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.label; }

// Records 1-3 sorted, 4-5 appended in no order, as the header of sortedCount 4 says.
const std::vector<IndexEntry> kMixed = {{kAaa, 11}, {kCcc, 12}, {kEee, 13}, {kBbb, 14}, {kZzz, 15}};

class FileIndexLookupCases : public FileIndexLookupTest,
                             public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FileIndexLookupCases, FindsTheRecordTheSearchMeetsFirst) {
  const LookupCase& c = GetParam();
  writeIndex(indexBytes(c.sortedCount, c.entries, c.trailing, c.headerName));
  std::string before = index();
  EXPECT_EQ(lookUp(c.key), c.expected);
  EXPECT_EQ(index(), before) << "a lookup never changes an existing index";
}

INSTANTIATE_TEST_SUITE_P(
    Index, FileIndexLookupCases,
    ::testing::Values(
        LookupCase{"SortedPartByBinarySearch", 4, kMixed, "", "", kCcc, 12},
        LookupCase{"FirstSortedRecord", 4, kMixed, "", "", kAaa, 11},
        LookupCase{"LastSortedRecord", 4, kMixed, "", "", kEee, 13},
        LookupCase{"TailRecord", 4, kMixed, "", "", kZzz, 15},
        LookupCase{"SortsInsideSortedPartButStandsInTail", 4, kMixed, "", "", kBbb, 14},
        LookupCase{"UnknownName", 4, kMixed, "", "", kMissing, -1},
        LookupCase{"SortedCountOneIsAllTail", 1, kMixed, "", "", kCcc, 12},
        LookupCase{"SortedCountZeroPutsHeaderInTail", 0, {{kAaa, 3}}, "", kZzz, kZzz, 0},
        LookupCase{"SortedCountZeroStillFindsEntries", 0, {{kAaa, 3}}, "", kZzz, kAaa, 3},
        LookupCase{"NegativeSortedCountScansEverything", -5, kMixed, "", "", kCcc, 12},
        LookupCase{"NegativeSortedCountHeaderIsARecord", -5, kMixed, "", kZzz, kZzz, -5},
        // Records past the end read as absent: the search goes on in the lower half.
        LookupCase{"SortedCountBeyondFileStillFindsSorted", 30000, {{kAaa, 1}, {kCcc, 2}}, "", "",
                   kCcc, 2},
        LookupCase{"SortedCountBeyondFileFirstRecord", 30000, {{kAaa, 1}, {kCcc, 2}}, "", "",
                   kAaa, 1},
        LookupCase{"SortedCountBeyondFileUnknown", 30000, {{kAaa, 1}, {kCcc, 2}}, "", "", kZzz, -1},
        // A partial trailing record is no record, neither in the tail nor mid-search.
        LookupCase{"PartialTrailingRecordInTail", 1, {{kAaa, 1}},
                   std::string("\x0c") + kZzz + "\x07", "", kZzz, -1},
        LookupCase{"PartialTrailingRecordInsideSortedPart", 4, {{kAaa, 1}, {kCcc, 2}},
                   std::string("\x0c") + kZzz + "\x07", "", kZzz, -1},
        LookupCase{"PartialTrailingRecordLeavesWholeOnes", 1, {{kAaa, 1}},
                   std::string("\x0c") + kZzz, "", kAaa, 1},
        // The same name twice: the first record met decides.
        LookupCase{"NameTwiceInTail", 1, {{kAaa, 3}, {kAaa, 7}}, "", "", kAaa, 3},
        LookupCase{"NameInSortedPartAndTail", 2, {{kAaa, 3}, {kAaa, 7}}, "", "", kAaa, 3},
        // Length bytes larger than the name field are cut to it.
        LookupCase{"OverlongLengthByteIsClamped", 1, {}, std::string("\xff") + kAaa + "\x09" +
                   std::string(7, '\0'), "", kAaa, 9}),
    [](const ::testing::TestParamInfo<LookupCase>& caseInfo) {
      return std::string(caseInfo.param.label);
    });

TEST_F(FileIndexLookupTest, ZeroLengthIndexHoldsNothingAndIsNotRecreated) {
  options.loggingOn = 1;
  writeIndex("");
  EXPECT_EQ(lookUp(kAaa), -1);
  EXPECT_EQ(index(), "");
  EXPECT_FALSE(testHost.exists("LOGS/MELDITOR.LOG"));
}

TEST_F(FileIndexLookupTest, MissingIndexIsCreatedWithItsHeader) {
  options.loggingOn = 1;
  EXPECT_EQ(lookUp(kAaa), -1);
  EXPECT_EQ(index(), indexBytes(1, {}));
  EXPECT_EQ(testHost.readFile("LOGS/MELDITOR.LOG"),
            "?  14:03:27  FILES.IDX data file missing; new one created.\r\n");
}

// Another program changes the index between two lookups: the second lookup reads what
// the file holds then.
struct ChangedIndexCase {
  const char* label;
  std::int16_t sortedCount;
  std::vector<IndexEntry> entries;
  std::string firstKey;
  std::int32_t firstFound;
  std::int16_t changedSortedCount;
  std::vector<IndexEntry> changedEntries;
  std::vector<std::pair<std::string, std::int32_t>> laterLookups;
};

void PrintTo(const ChangedIndexCase& c, std::ostream* out) { *out << c.label; }

class FileIndexChangedBetweenLookups : public FileIndexLookupTest,
                                       public ::testing::WithParamInterface<ChangedIndexCase> {};

TEST_P(FileIndexChangedBetweenLookups, IsReadAfresh) {
  const ChangedIndexCase& c = GetParam();
  writeIndex(indexBytes(c.sortedCount, c.entries));
  EXPECT_EQ(lookUp(c.firstKey), c.firstFound);
  writeIndex(indexBytes(c.changedSortedCount, c.changedEntries));
  for (const auto& [key, area] : c.laterLookups) EXPECT_EQ(lookUp(key), area) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Index, FileIndexChangedBetweenLookups,
    ::testing::Values(
        ChangedIndexCase{"RecordAppendedBetweenLookupsIsFound", 1, {{kAaa, 1}}, kBbb, -1,
                         1, {{kAaa, 1}, {kBbb, 2}}, {{kBbb, 2}, {kAaa, 1}}},
        // Same size, another header: what the cache holds no longer stands.
        ChangedIndexCase{"ChangedSortedCountReadsTheTailAfresh", 1, {{kBbb, 2}, {kCcc, 3}}, kBbb,
                         2, 2, {{kAaa, 1}, {kBbb, 9}}, {{kBbb, 9}, {kCcc, -1}}},
        ChangedIndexCase{"ShrunkIndexIsReadAfresh", 1, {{kBbb, 2}, {kCcc, 3}}, kCcc, 3, 1,
                         {{kCcc, 4}}, {{kCcc, 4}, {kBbb, -1}}}),
    [](const ::testing::TestParamInfo<ChangedIndexCase>& caseInfo) {
      return std::string(caseInfo.param.label);
    });

// The duplicate checks of one block share one look at the file: another program's record
// is found from the next block on, or after kLookupsPerLook lookups of a long one.
TEST_F(FileIndexLookupTest, BlockLooksAtTheFileOnceAndTheNextBlockSeesAnotherProgramsRecord) {
  writeIndex(indexBytes(1, {{kAaa, 1}}));
  FaultingFileSystem spy(testHost.host().files);
  Host host = testHost.hostWith(spy);
  Context spied{host, options, config};
  auto lookUpInBlock = [&](const std::string& key) {
    std::int32_t area = -1;
    EXPECT_EQ(lookUpFileIndexInBlock(spied, table, key, &area).code, DosError::kNone);
    return area;
  };
  EXPECT_EQ(lookUpInBlock(kAaa), 1);
  spy.calls.clear();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lookUpInBlock(kAaa), 1);
  EXPECT_EQ(spy.calls.size(), 0u) << "one look serves the block";

  writeIndex(indexBytes(1, {{kAaa, 1}, {kBbb, 2}}));
  EXPECT_EQ(lookUpInBlock(kBbb), -1) << "the block's look stands until the block ends";
  endFileIndexBlock(table);
  EXPECT_EQ(lookUpInBlock(kBbb), 2);

  writeIndex(indexBytes(1, {{kAaa, 1}, {kBbb, 2}, {kCcc, 3}}));
  for (std::uint32_t i = 1; i < kLookupsPerLook; ++i) EXPECT_EQ(lookUpInBlock(kAaa), 1);
  EXPECT_EQ(lookUpInBlock(kCcc), 3) << "a long block looks again";
}

TEST_F(FileIndexLookupTest, LaterLookupsReadOnlyTheNewTailRecords) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 500; ++i) {
    entries.push_back({"N" + std::to_string(1000 + i) + "   .ZIP", static_cast<std::int16_t>(i % 9)});
  }
  writeIndex(indexBytes(1, entries));
  FaultingFileSystem spy(testHost.host().files);
  Host host = testHost.hostWith(spy);
  Context spied{host, options, config};
  EXPECT_EQ(lookUpOrEnd(spied, table, kMissing), -1);
  int firstReads = spy.count("read", "FILES.IDX");
  EXPECT_LE(firstReads, 4) << "the tail is read in blocks, not record by record";
  spy.calls.clear();
  EXPECT_EQ(lookUpOrEnd(spied, table, "N1499   .ZIP"), 499 % 9);
  EXPECT_LE(spy.count("read", "FILES.IDX"), 2) << "only the header and nothing new";
}

// An index whose last change lies in the past, as a sysop's FILES.IDX does; each one a
// whole second further back, so that two in a row never share a time on a host whose
// file times the run-time library sets in whole seconds.
void settle(const std::string& path) {
  static int settled = 0;
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(10 + ++settled));
}

TEST_F(FileIndexLookupTest, SettledIndexIsReadOnceAndTheRunsOwnAppendsGoIntoTheTable) {
  writeIndex(indexBytes(2, {{kAaa, 1}, {kCcc, 2}}));
  settle(testHost.path("DATA/FILES.IDX"));
  FaultingFileSystem spy(testHost.host().files);
  Host host = testHost.hostWith(spy);
  Context spied{host, options, config};
  EXPECT_EQ(lookUpOrEnd(spied, table, kAaa), 1);
  FileIndexRecord record;
  record.name = kZzz;
  record.areaIndex = 7;
  appendOrEnd(spied, table, record);
  EXPECT_EQ(lookUpOrEnd(spied, table, kZzz), 7);
  EXPECT_EQ(lookUpOrEnd(spied, table, kCcc), 2);  // the tail, behind the sorted AAA
  EXPECT_EQ(spy.count("read", "FILES.IDX"), 1);
  EXPECT_EQ(index(), indexBytes(2, {{kAaa, 1}, {kCcc, 2}, {kZzz, 7}}));

  // Another program appends and rewrites: the next lookup reads the file again.
  writeIndex(indexBytes(2, {{kAaa, 1}, {kCcc, 2}, {kZzz, 7}, {kEee, 9}}));
  EXPECT_EQ(lookUpOrEnd(spied, table, kEee), 9);
  writeIndex(indexBytes(2, {{kAaa, 1}, {kCcc, 2}, {kZzz, 8}, {kEee, 9}}));
  EXPECT_EQ(lookUpOrEnd(spied, table, kZzz), 8);
}

// Another program rewrites a record between the run's lookup and its append, keeping the
// size: the append sees the changed file and the table takes the change in.
TEST_F(FileIndexLookupTest, RecordRewrittenBeforeAnAppendIsSeen) {
  writeIndex(indexBytes(2, {{kAaa, 1}, {kCcc, 2}}));
  settle(testHost.path("DATA/FILES.IDX"));
  EXPECT_EQ(lookUp(kCcc), 2);
  writeIndex(indexBytes(2, {{kAaa, 1}, {kCcc, 5}}));
  settle(testHost.path("DATA/FILES.IDX"));
  FileIndexRecord record;
  record.name = kZzz;
  record.areaIndex = 7;
  appendOrEnd(context, table, record);
  EXPECT_EQ(index(), indexBytes(2, {{kAaa, 1}, {kCcc, 5}, {kZzz, 7}}));
  EXPECT_EQ(lookUp(kCcc), 5);
  EXPECT_EQ(lookUp(kZzz), 7);
}

// The first record appended to a FILES.IDX of no bytes is the file's header: a search of
// the file takes its area for sortedCount and finds no entry, and neither does the run.
TEST_F(FileIndexLookupTest, RecordAppendedToAZeroLengthIndexFollowsANewHeader) {
  // A FILES.IDX left with no record at all (a run stopped between creating it and writing
  // its header): the first entry must not become the header, where no search finds it.
  writeIndex("");
  settle(testHost.path("DATA/FILES.IDX"));
  EXPECT_EQ(lookUp(kAaa), -1);
  EXPECT_EQ(index(), "") << "a lookup leaves the file as it is";
  FileIndexRecord record;
  record.name = kAaa;
  record.areaIndex = 3;
  appendOrEnd(context, table, record);
  EXPECT_EQ(index(), indexBytes(1, {{kAaa, 3}}));
  EXPECT_EQ(lookUp(kAaa), 3);
  record.name = kBbb;
  record.areaIndex = 2;
  appendOrEnd(context, table, record);
  EXPECT_EQ(lookUp(kBbb), 2);
  EXPECT_EQ(lookUp(kAaa), 3);
}

TEST_F(FileIndexLookupTest, ReplacedIndexIsReadAndWrittenAfresh) {
  writeIndex(indexBytes(1, {{kAaa, 1}}));
  FileIndexRecord record;
  record.name = kBbb;
  record.areaIndex = 2;
  appendOrEnd(context, table, record);
  // Replaced by another file (another inode): appends go to the new one.
#if defined(_WIN32)
  // Windows renames nothing onto a file that is open: another program moves it aside.
  std::filesystem::rename(testHost.path("DATA/FILES.IDX"), testHost.path("DATA/FILES.OLD"));
#else
  std::filesystem::remove(testHost.path("DATA/FILES.IDX"));
#endif
  writeIndex(indexBytes(1, {{kCcc, 3}}));
  EXPECT_EQ(lookUp(kBbb), -1);
  EXPECT_EQ(lookUp(kCcc), 3);
  record.name = kEee;
  appendOrEnd(context, table, record);
  EXPECT_EQ(index(), indexBytes(1, {{kCcc, 3}, {kEee, 2}}));
  EXPECT_EQ(lookUp(kEee), 2);
}

}  // namespace
