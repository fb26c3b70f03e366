// mldfix reindex on tossed installations: a FILES.IDX with records missing, extra and out
// of order becomes the index a toss into a new index writes, the old one kept as
// FILES.BAK; mldview check then finds nothing wrong and a second toss of the same lists
// finds every file; -n tells what would change and changes nothing.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/native_file_system.h"
#include "testkit/fake_host.h"
#include "records/file_index_record.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecord = FileIndexRecord::kSize;

// The sample's lists, which the toss deletes, to be tossed a second time.
const char* const kLists[] = {"FILES/UTIL/FILES.BBS", "FILES/GAMES/FILES.BBS",
                              "FILES/GAMES/FILES.BB1"};

class ReindexTest : public InstallationTest {
 protected:
  void SetUp() override {
    build(sampleDescription());
    for (const char* list : kLists) lists_[list] = readFile(list);
    ChildRunResult toss = run({"-T"});
    ASSERT_EQ(toss.exitCode, 0) << toss.standardError;
    fresh_ = readFile("DATA/FILES.IDX");
    ASSERT_EQ(fresh_.size(), 9 * kRecord);  // the header and eight records
  }

  // A record as a toss writes it, for the area.
  static std::string indexRecord(const std::string& padded, int area) {
    std::string bytes(kRecord, '\0');
    bytes[0] = static_cast<char>(padded.size());
    bytes.replace(1, padded.size(), padded);
    bytes[13] = static_cast<char>(area & 0xFF);
    bytes[14] = static_cast<char>((area >> 8) & 0xFF);
    return bytes;
  }
  std::string record(std::size_t k) const { return fresh_.substr(k * kRecord, kRecord); }

  std::string fresh_;
  std::map<std::string, std::string> lists_;
};

TEST_F(ReindexTest, ADamagedIndexBecomesTheOneAFreshTossWrote) {
  // Header with a sortedCount of 4 over unsorted records, record 2 (ARJ241.EXE) gone,
  // records 1 and 3 swapped, record 4 named for the wrong area, and a name no .FB holds.
  std::string header = record(0);
  header[13] = 4;
  std::string wrongArea = record(4);
  wrongArea[13] = 1;
  const std::string damaged = header + record(3) + record(1) + wrongArea + record(5) +
                              record(6) + record(7) + record(8) +
                              indexRecord("GONE    .ZIP", 1);
  writeFile("DATA/FILES.IDX", damaged);
  ASSERT_NE(runView({"check"}).exitCode, 0);

  ChildRunResult dry = runFix({"reindex", "-n"});
  EXPECT_EQ(dry.exitCode, 1) << dry.standardError;
  EXPECT_EQ(rows(dry), (std::vector<std::string>{
                           "rebuilt index: 8 records from 3 areas",
                           "added   ARJ241.EXE, area 0 (UTIL.FB)",
                           "removed GONE.ZIP, area 1 (GAMES.FB)",
                           "moved   QEDIT.ZIP from area 1 (GAMES.FB) to area 0 (UTIL.FB)",
                           "mldfix reindex -n: 1 added, 1 removed, 1 moved; FILES.IDX not changed",
                       }));
  EXPECT_EQ(readFile("DATA/FILES.IDX"), damaged);
  EXPECT_FALSE(exists("DATA/FILES.BAK"));

  ChildRunResult fix = runFix({"reindex"});
  EXPECT_EQ(fix.exitCode, 0) << fix.standardError;
  EXPECT_EQ(fix.standardError, "");
  EXPECT_EQ(rows(fix).back(), "mldfix reindex: 1 added, 1 removed, 1 moved; old index kept as FILES.BAK");
  EXPECT_EQ(readFile("DATA/FILES.IDX"), fresh_);
  EXPECT_EQ(readFile("DATA/FILES.BAK"), damaged);
  // No file of the command's own is left in DATA.
  for (const auto& entry : fs::directory_iterator(path("DATA"))) {
    EXPECT_NE(entry.path().filename().string().rfind("~MLD", 0), 0u) << entry.path();
  }

  ChildRunResult check = runView({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.standardOutput;

  // The toss's duplicate check meets every file again: nothing is written twice.
  std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
  std::vector<FileRecord> games = fileRecords("DATA/GAMES.FB");
  for (const auto& [list, bytes] : lists_) writeFile(list, bytes);
  ChildRunResult again = run({"-T"});
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), util.size()) << again.standardOutput;
  EXPECT_EQ(fileRecords("DATA/GAMES.FB").size(), games.size()) << again.standardOutput;
  EXPECT_EQ(readFile("DATA/FILES.IDX"), fresh_);

  // A second reindex finds nothing to change and keeps FILES.BAK as it was.
  ChildRunResult second = runFix({"reindex"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(rows(second).back(), "mldfix reindex: FILES.IDX is as rebuilt; nothing to change");
  EXPECT_EQ(readFile("DATA/FILES.BAK"), damaged);
}

TEST_F(ReindexTest, EachStateOfTheIndexGetsItsAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool removeIndex;
    int exitCode;
    std::string lastRow;
    bool indexIsFresh;
  };
  const Case cases[] = {
      {"as tossed, -n", {"reindex", "-n"}, false, 0,
       "mldfix reindex -n: FILES.IDX is as rebuilt; nothing to change", true},
      {"missing, -n", {"reindex", "-n"}, true, 1, "mldfix reindex -n: no FILES.IDX; none made",
       false},
      {"missing", {"reindex"}, true, 0, "mldfix reindex: FILES.IDX made", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("DATA/FILES.IDX", fresh_);
    if (c.removeIndex) fs::remove(path("DATA/FILES.IDX"));
    ChildRunResult result = runFix(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    ASSERT_FALSE(rows(result).empty());
    EXPECT_EQ(rows(result).back(), c.lastRow);
    EXPECT_EQ(exists("DATA/FILES.IDX"), !c.removeIndex || c.indexIsFresh);
    if (c.indexIsFresh) {
      EXPECT_EQ(readFile("DATA/FILES.IDX"), fresh_);
    }
    EXPECT_FALSE(exists("DATA/FILES.BAK"));
  }
}

// Records no toss writes: a name in another form, a torn record at the end of a .FB.
TEST_F(ReindexTest, RecordsATossWouldNotMeetAreNamed) {
  std::string util = readFile("DATA/UTIL.FB");
  const std::string lower = "\x07" "foo.zip";
  util.replace(0, lower.size(), lower);
  writeFile("DATA/UTIL.FB", util + std::string(40, '\0'));
  ChildRunResult result = runFix({"reindex"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  const std::vector<std::string> shown = rows(result);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "UTIL.FB record 0: \"foo.zip\" is no upper-case 8.3 name; no toss looks it up");
  EXPECT_EQ(shown[1], "UTIL.FB: the 40 bytes after record 5 are no whole record and are not indexed");
  std::vector<FileIndexRecord> index = indexRecords("DATA/FILES.IDX");
  ASSERT_EQ(index.size(), 9u);
  EXPECT_EQ(index[1].name.str(), "foo.zip");
  // Only the torn record is left for check to name.
  ChildRunResult check = runView({"check"});
  EXPECT_EQ(check.standardOutput.find("FILES.IDX"), std::string::npos) << check.standardOutput;
}

// A run killed while it wrote its new index left it under its own name; the next run,
// holding the lock, removes it (-n names it only).
TEST_F(ReindexTest, WhatAKilledRunLeftIsRemoved) {
  writeFile("DATA/~MLD0001.TMP", record(0));
  ChildRunResult dry = runFix({"reindex", "-n"});
  ASSERT_FALSE(rows(dry).empty());
  EXPECT_EQ(rows(dry)[0], "~MLD0001.TMP: left by a run cut short");
  EXPECT_TRUE(exists("DATA/~MLD0001.TMP"));
  ChildRunResult fix = runFix({"reindex"});
  ASSERT_FALSE(rows(fix).empty());
  EXPECT_EQ(rows(fix)[0], "~MLD0001.TMP: left by a run cut short, removed");
  EXPECT_FALSE(exists("DATA/~MLD0001.TMP"));
}

TEST_F(ReindexTest, AnAreaThatCannotBeReadLeavesTheIndexAsItIs) {
  const std::string damaged = record(0) + record(1);
  writeFile("DATA/FILES.IDX", damaged);
  // A directory where GAMES.FB should be: its records cannot be indexed.
  fs::remove(path("DATA/GAMES.FB"));
  fs::create_directory(path("DATA/GAMES.FB"));
  ChildRunResult result = runFix({"reindex"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError,
            "mldfix: cannot read GAMES.FB (a directory, not a file); FILES.IDX left as it is\n");
  EXPECT_EQ(readFile("DATA/FILES.IDX"), damaged);
  EXPECT_FALSE(exists("DATA/FILES.BAK"));
}

// A read-only FILES.IDX (no write bit, also for root) is not replaced.
TEST_F(ReindexTest, AReadOnlyIndexIsLeftAsItIs) {
  const std::string damaged = record(0) + record(1);
  writeFile("DATA/FILES.IDX", damaged);
  fs::permissions(path("DATA/FILES.IDX"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ChildRunResult result = runFix({"reindex"});
  fs::permissions(path("DATA/FILES.IDX"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.standardError, "mldfix: cannot write FILES.IDX (DOS error 5); left as it is\n");
  EXPECT_EQ(readFile("DATA/FILES.IDX"), damaged);
  for (const auto& entry : fs::directory_iterator(path("DATA"))) {
    EXPECT_NE(entry.path().filename().string().rfind("~MLD", 0), 0u) << entry.path();
  }
}

TEST_F(ReindexTest, AHeldInstallationIsGivenUpAsMelditorGivesItUp) {
  // The lock is taken without waiting, so the clock never runs.
  FakeClock unusedClock;
  NativeFileSystem files{DriveMap{}, unusedClock};
  std::unique_ptr<FileLock> holder;
  ASSERT_TRUE(files.lockFile(path("DATA/MELDITOR.LCK").string(), 0, &holder).ok());
  ASSERT_NE(holder, nullptr);
  const std::string damaged = record(0) + record(1);
  writeFile("DATA/FILES.IDX", damaged);
  ChildRunResult result = runFix({"reindex"}, {{"MLDLOCKWAIT", "0"}});
  EXPECT_EQ(result.exitCode, 75);
  EXPECT_EQ(result.standardError,
            "MELDITOR: another run holds the installation (C:\\DATA\\MELDITOR.LCK); gave up "
            "without waiting\n");
  EXPECT_EQ(readFile("DATA/FILES.IDX"), damaged);
}

TEST_F(ReindexTest, AWrongCommandLineGetsTheUsage) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"reindex", "-x"}, {"index"}, {"--data", "", "reindex"}}) {
    ChildRunResult result = runFix(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardError.rfind("usage: mldfix [--data DIR] reindex [-n]\n", 0), 0u)
        << result.standardError;
  }
  EXPECT_EQ(runFix({"--version"}).standardOutput.rfind("mldfix 1.", 0), 0u);
}

}  // namespace
