// The entry writer against failing hosts: every write, open and create is made to fail in
// turn, writes are cut short and the disk runs full, and after each run the three store
// files must hold whole records only, with no file record pointing past its .FBE.
#include "toss/entry_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "filebase/store_file.h"
#include "testkit/fake_host.h"
#include "tests/record_bytes.h"
#include "testkit/faulting_file_system.h"

namespace fs = std::filesystem;

namespace {

// The steps where the test expects them to go through: no DOS error to end the run with.
// The entry added to its block and the block written, as the end of its list writes it.
Status writeEntryNow(TossState& state) {
  Status status = writeEntry(state);
  if (status.ok()) status = writeHeldRecords(state);
  return status;
}

// The five description lines an extended record holds.
std::vector<std::string> linesOf(const ExtDescRecord& record) {
  std::vector<std::string> lines;
  for (const PString<45>& line : record.lines) lines.push_back(line.str());
  return lines;
}

void expectWritten(TossState& state) { EXPECT_EQ(writeEntryNow(state).code, DosError::kNone); }

void expectEnsured(const Context& context, const std::string& path) {
  EXPECT_EQ(ensureStoreFile(context, path, "note").code, DosError::kNone);
}

// A record of some other entry. Its tail is filled with one byte value, so a record that was
// changed or mixed up with another shows in a byte comparison.
FileRecord oldRecord(const std::string& name, std::int32_t extDescIndex, std::uint8_t tail) {
  FileRecord record;
  record.name = name;
  record.description = "an older entry";
  record.extDescIndex = extDescIndex;
  record.size = 1234;
  record.flags = 40;
  record.uploader = "Someone Else";
  record.reservedTail.fill(tail);
  return record;
}

// Holds a store directory, an entry ready to write and the checks on what is left afterwards. The
// writer reaches the disk through spy, which can be told to fail a chosen call.
class EntryWriterTest : public ::testing::Test {
 protected:
  EntryWriterTest() {
    fs::create_directories(testHost.path("DATA"));
    fs::create_directories(testHost.path("FILES"));
    config.dataDir = Text(testHost.path("DATA") + "/");
    config.logDir = Text(testHost.path("DATA") + "/");
    options.uploaderName = "MLD 1.10";
  }

  // Two .FB records (the second with a two-record chain), three .FBE records, an index
  // with its header and two entries.
  void layOutStore() {
    // ONE has no chain. TWO's chain starts at .FBE record 1, goes on to record 2 and ends there
    // with -1; record 0 belongs to a name that the .FB does not hold.
    FileRecord first = oldRecord("ONE     .ZIP", -1, 0x11);
    FileRecord second = oldRecord("TWO     .ZIP", 1, 0x22);
    testHost.writeFile("DATA/UTIL.FB", fileRecordBytes(first) + fileRecordBytes(second));
    std::string ext;
    for (std::int32_t i = 0; i < 3; ++i) {
      ExtDescRecord record;
      record.name = i == 0 ? "GONE    .ZIP" : "TWO     .ZIP";
      record.lines[0] = "old line";
      record.next = i == 1 ? 2 : -1;
      ext += encodedRecord<ExtDescRecord::kSize>(record, encodeExtDescRecord);
    }
    testHost.writeFile("DATA/UTIL.FBE", ext);
    std::string index;
    // The nameless first record is the header, and its 1 must survive an append. The area value 2
    // is area number 3 less one, as the writer stores it.
    for (const auto& [name, area] : std::vector<std::pair<std::string, std::int16_t>>{
             {"", 1}, {"ONE     .ZIP", 2}, {"TWO     .ZIP", 2}}) {
      FileIndexRecord record;
      record.name = name;
      record.areaIndex = area;
      index += encodedRecord<FileIndexRecord::kSize>(record, encodeFileIndexRecord);
    }
    testHost.writeFile("DATA/FILES.IDX", index);
  }

  // Needed before each round that starts without a store, since the round before may have created
  // some of the files. Removing a file that is not there is no error.
  void removeStore() {
    for (const char* name : {"DATA/UTIL.FB", "DATA/UTIL.FBE", "DATA/FILES.IDX"}) {
      fs::remove(testHost.path(name));
    }
  }

  // An entry of eight description lines, the third empty: two extended records.
  void prepareEntry(TossState& state, EntryRoute route) {
    state.area.baseDir = config.dataDir;
    state.area.baseName = "UTIL";
    state.area.fileDir = Text(testHost.path("FILES") + "/");
    // Area numbers count from 1 and index records from 0, so FILES.IDX must get 2 for this entry.
    state.areaNo = 3;
    state.entryName = "FOO.ZIP";
    state.targetRecord = route;
    FileRecord& r = state.fileRec;
    r = FileRecord{};
    r.name = "FOO     .ZIP";
    r.description = "line one";
    r.extDescIndex = -1;
    r.size = 2000;
    r.flags = 40;
    r.uploader = "MLD 1.10";
    r.reservedTail.fill(0x5A);  // what a refresh scan may have left
    state.descCount = 9;
    for (std::size_t i = 1; i <= 8; ++i) {
      state.descLines[i] = i == 3 ? "" : "line " + std::to_string(i);
    }
  }

  std::string store(const char* name) const { return testHost.readFile(std::string("DATA/") + name); }

  // Whole records only, and every chain of the .FB inside the .FBE.
  void expectNoTornRecord(const std::string& where) const {
    std::string fb = store("UTIL.FB");
    std::string fbe = store("UTIL.FBE");
    std::string idx = store("FILES.IDX");
    EXPECT_EQ(fb.size() % FileRecord::kSize, 0u) << where;
    EXPECT_EQ(fbe.size() % ExtDescRecord::kSize, 0u) << where;
    EXPECT_EQ(idx.size() % FileIndexRecord::kSize, 0u) << where;
    auto ext = decodedRecords<ExtDescRecord>(fbe, ExtDescRecord::kSize, decodeExtDescRecord);
    for (const FileRecord& record : decodedRecords<FileRecord>(fb, FileRecord::kSize, decodeFileRecord)) {
      std::int32_t at = record.extDescIndex;
      // A chain without a loop visits each .FBE record at most once, so the step limit is reached
      // only by a chain that runs in a circle; the check after the loop then reports it, as the
      // index is still not -1.
      for (std::size_t steps = 0; at != -1 && steps <= ext.size(); ++steps) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(at >= 0 && static_cast<std::size_t>(at) < ext.size())
            << where << ": " << record.name.str() << " points at .FBE record " << at;
        at = ext[static_cast<std::size_t>(at)].next;
      }
      EXPECT_EQ(at, -1) << where << ": chain of " << record.name.str() << " does not end";
    }
  }

  TestHost testHost;
  // Declaration order matters: spy wraps the file system of testHost, host is built around spy,
  // and context around host. Built any other way, the writer's calls would not meet the armed
  // faults.
  FaultingFileSystem spy{testHost.host().files};
  Host host = testHost.hostWith(spy);
  RunOptions options;
  HostConfig config;
  Context context{host, options, config};
};

enum class Fault {
  kWriteFails,  // the Nth write takes nothing
  kWriteShort,  // the Nth write takes only part of its bytes
  kDiskFull,    // from the Nth write on, the disk holds only 100 bytes more
  kOpenFails,   // the Nth open or create is refused (a locked file, a passing fault)
};

struct SweepCase {
  const char* label;
  Fault fault;
  bool storeExists;
  EntryRoute route;  // appends, or refreshes the second record
  std::vector<int> allowedExits;  // besides -1, a return
};

// GoogleTest finds this overload by the argument's type and prints the label in its messages
// instead of the bytes of the struct.
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.label; }

class EntryWriterFaultSweep : public EntryWriterTest,
                              public ::testing::WithParamInterface<SweepCase> {
 protected:
  // Arms the fault at the nth call of its kind.
  void arm(Fault fault, int n) {
    switch (fault) {
      case Fault::kWriteFails:
        spy.arm({.kind = FaultKind::kFail, .calls = FileCall::kWrite, .atCall = n});
        return;
      case Fault::kWriteShort:
        spy.arm({.kind = FaultKind::kShortWrite, .calls = FileCall::kWrite, .atCall = n});
        return;
      // The only fault armed to persist: a full disk refuses the later writes too, so trying again
      // does not help.
      case Fault::kDiskFull:
        // The disk has 100 bytes left: less than any record but an index record.
        spy.arm({.kind = FaultKind::kDiskFull, .calls = FileCall::kWrite, .atCall = n,
                 .persist = true, .roomBytes = 100});
        return;
      case Fault::kOpenFails:
        // The mask takes in removes, renames, directory creation and presence checks as well as
        // opens and creates.
        spy.arm({.kind = FaultKind::kFail,
                 .calls = FileCall::kOpen | FileCall::kCreate | FileCall::kRemove |
                          FileCall::kRename | FileCall::kMakeDirectory | FileCall::kPresence,
                 .atCall = n});
        return;
    }
  }
};

TEST_P(EntryWriterFaultSweep, EndsWithSuccessOrTheIoErrorAndNeverATornRecord) {
  const SweepCase& c = GetParam();
  bool reachedEnd = false;
  int faultsMet = 0;
  int runsEnded = 0;
  for (int n = 1; n <= 60 && !reachedEnd; ++n) {
    if (c.storeExists) {
      layOutStore();
    } else {
      removeStore();
    }
    std::string oldFb = c.storeExists ? store("UTIL.FB") : "";
    std::string oldFbe = c.storeExists ? store("UTIL.FBE") : "";
    TossState state{context};
    prepareEntry(state, c.route);
    std::optional<std::int32_t> refreshing = c.route.refreshedRecord();
    arm(c.fault, n);
    Status status = writeEntryNow(state);
    int exit = status.ok() ? -1 : status.code;
    bool fired = spy.fired;
    spy.disarm();
    std::string at = std::string(c.label) + ", fault at call " + std::to_string(n);

    faultsMet += fired ? 1 : 0;
    if (exit != -1) {
      ++runsEnded;
      EXPECT_TRUE(fired) << at;
      EXPECT_NE(std::find(c.allowedExits.begin(), c.allowedExits.end(), exit), c.allowedExits.end())
          << at << ": exit " << exit;
    }
    expectNoTornRecord(at);
    // Records of other entries are never changed, whatever failed.
    std::string fb = store("UTIL.FB");
    std::string fbe = store("UTIL.FBE");
    if (!refreshing) {
      EXPECT_EQ(fb.substr(0, oldFb.size()), oldFb) << at;
    }
    if (refreshing) {
      // The refreshed record is either its old self or the new one, whole.
      FileRecord refreshed = state.fileRec;
      refreshed.extDescIndex = static_cast<std::int32_t>(oldFbe.size() / ExtDescRecord::kSize);
      std::string second = fb.substr(FileRecord::kSize, FileRecord::kSize);
      EXPECT_EQ(fb.substr(0, FileRecord::kSize), oldFb.substr(0, FileRecord::kSize)) << at;
      EXPECT_TRUE(second == oldFb.substr(FileRecord::kSize, FileRecord::kSize) ||
                  second == fileRecordBytes(refreshed))
          << at;
    }
    EXPECT_EQ(fbe.substr(0, oldFbe.size()), oldFbe) << at;
    if (!refreshing) {
      // A new record stays only with its index record, so that the next run does not
      // write the entry a second time.
      auto names = decodedRecords<FileIndexRecord>(store("FILES.IDX"), FileIndexRecord::kSize,
                                                   decodeFileIndexRecord);
      bool indexed = !names.empty() && names.back().name == "FOO     .ZIP";
      EXPECT_EQ(fb.size() > oldFb.size(), indexed) << at;
    }
    if (exit != -1) continue;

    // Written whole: the record, its chain of two with every line in order, the index.
    auto records = decodedRecords<FileRecord>(fb, FileRecord::kSize, decodeFileRecord);
    auto ext = decodedRecords<ExtDescRecord>(fbe, ExtDescRecord::kSize, decodeExtDescRecord);
    std::size_t oldExt = oldFbe.size() / ExtDescRecord::kSize;
    std::size_t where = refreshing ? static_cast<std::size_t>(*refreshing)
                                   : oldFb.size() / FileRecord::kSize;
    ASSERT_EQ(records.size(), std::max(where + 1, oldFb.size() / FileRecord::kSize)) << at;
    ASSERT_EQ(ext.size(), oldExt + 2) << at;
    const FileRecord& written = records[where];
    EXPECT_EQ(written.name, "FOO     .ZIP") << at;
    EXPECT_EQ(written.extDescIndex, static_cast<std::int32_t>(oldExt)) << at;
    std::array<std::uint8_t, 20> tail = {};
    if (refreshing) tail.fill(0x5A);
    EXPECT_EQ(written.reservedTail, tail) << at;
    EXPECT_EQ(ext[oldExt].next, static_cast<std::int32_t>(oldExt + 1)) << at;
    EXPECT_EQ(ext[oldExt + 1].next, -1) << at;
    // Lines 2 to 6 in the first record of the chain, 7 and 8 in the second.
    EXPECT_EQ(linesOf(ext[oldExt]),
              (std::vector<std::string>{"line 2", "", "line 4", "line 5", "line 6"}))
        << at;
    EXPECT_EQ(linesOf(ext[oldExt + 1]), (std::vector<std::string>{"line 7", "line 8", "", "", ""}))
        << at;
    auto index = decodedRecords<FileIndexRecord>(store("FILES.IDX"), FileIndexRecord::kSize,
                                            decodeFileIndexRecord);
    ASSERT_FALSE(index.empty()) << at;
    EXPECT_EQ(index.front().areaIndex, 1) << at << ": the header's sortedCount";
    EXPECT_EQ(index.back().name, "FOO     .ZIP") << at;
    EXPECT_EQ(index.back().areaIndex, 2) << at;
    EXPECT_EQ(state.entriesWritten, 1) << at;
    reachedEnd = !fired;  // the run made fewer host calls than n: every call was swept
  }
  EXPECT_TRUE(reachedEnd) << c.label << ": the sweep never got past the last host call";
  EXPECT_GT(faultsMet, 2) << c.label;
  if (!c.allowedExits.empty()) {
    EXPECT_GT(runsEnded, 0) << c.label;
  }
}

// Failed writes and a full disk may end a run only with 101, a refused open only with 5. The
// refreshes aim at record 1, the last of the two laid out, so a record that ran past its place
// would lengthen the file.
INSTANTIATE_TEST_SUITE_P(
    Store, EntryWriterFaultSweep,
    ::testing::Values(
        SweepCase{"AppendWriteFails", Fault::kWriteFails, true, EntryRoute::append(), {101}},
        SweepCase{"AppendWriteShort", Fault::kWriteShort, true, EntryRoute::append(), {}},
        SweepCase{"AppendDiskFull", Fault::kDiskFull, true, EntryRoute::append(), {101}},
        SweepCase{"AppendOpenFails", Fault::kOpenFails, true, EntryRoute::append(), {5}},
        SweepCase{"RefreshWriteFails", Fault::kWriteFails, true, EntryRoute::refresh(1), {101}},
        SweepCase{"RefreshWriteShort", Fault::kWriteShort, true, EntryRoute::refresh(1), {}},
        SweepCase{"RefreshDiskFull", Fault::kDiskFull, true, EntryRoute::refresh(1), {101}},
        SweepCase{"RefreshOpenFails", Fault::kOpenFails, true, EntryRoute::refresh(1), {5}},
        SweepCase{"NewStoreWriteFails", Fault::kWriteFails, false, EntryRoute::append(), {101}},
        SweepCase{"NewStoreDiskFull", Fault::kDiskFull, false, EntryRoute::append(), {101}},
        SweepCase{"NewStoreOpenFails", Fault::kOpenFails, false, EntryRoute::append(), {5}}),
    [](const ::testing::TestParamInfo<SweepCase>& caseInfo) {
      // The label becomes part of the test's name, so it has to be unique and made of letters,
      // digits or underscores.
      return std::string(caseInfo.param.label);
    });

// Where the route sends the record, and which tail bytes it then carries.
struct TargetCase {
  EntryRoute route;
  // The record's index in the .FB after the write, which differs from the route's own index when
  // that lies outside the file.
  std::size_t landsAt;
  bool keepsTail;
};

class EntryWriterTarget : public EntryWriterTest,
                          public ::testing::WithParamInterface<TargetCase> {};

TEST_P(EntryWriterTarget, NewRecordsGetZeroTailRefreshedOnesKeepTheirs) {
  const TargetCase& c = GetParam();
  layOutStore();
  std::string oldFb = store("UTIL.FB");
  TossState state{context};
  prepareEntry(state, c.route);
  state.descCount = 2;  // one line: no chain
  expectWritten(state);
  std::string fb = store("UTIL.FB");
  std::size_t records = fb.size() / FileRecord::kSize;
  ASSERT_EQ(fb.size() % FileRecord::kSize, 0u);
  // keepsTail also tells a rewrite from an append: the two records stay two, or become three.
  EXPECT_EQ(records, c.keepsTail ? 2u : 3u);
  FileRecord expected = state.fileRec;
  // States the zero tail outright, so that the expectation does not depend on the writer having
  // cleared the one in the state.
  if (!c.keepsTail) expected.reservedTail = {};
  EXPECT_EQ(fb.substr(c.landsAt * FileRecord::kSize, FileRecord::kSize), fileRecordBytes(expected));
  for (std::size_t i = 0; i < 2; ++i) {
    // Only the slot written to may differ. For a record landing at 2, both old records are
    // compared.
    if (i == c.landsAt) continue;
    EXPECT_EQ(fb.substr(i * FileRecord::kSize, FileRecord::kSize),
              oldFb.substr(i * FileRecord::kSize, FileRecord::kSize));
  }
}

// Two records are laid out, so 0 and 1 are rewritten in place, while 2, 3 and 77 lie outside the
// file and land at 2 without a gap. The offline routes must land where the routes they came from
// would.
INSTANTIATE_TEST_SUITE_P(Store, EntryWriterTarget,
                         ::testing::Values(TargetCase{EntryRoute::append(), 2, false},
                                           TargetCase{EntryRoute::refresh(0), 0, true},
                                           TargetCase{EntryRoute::refresh(1), 1, true},
                                           TargetCase{EntryRoute::refresh(2), 2, false},
                                           TargetCase{EntryRoute::refresh(3), 2, false},
                                           TargetCase{EntryRoute::refresh(77), 2, false},
                                           TargetCase{EntryRoute::append().offline(), 2, false},
                                           TargetCase{EntryRoute::refresh(1).offline(), 1,
                                                      true}));

TEST_F(EntryWriterTest, ReadOnlyFileRecordsEndTheRunUntouched) {
  layOutStore();
  std::string before = store("UTIL.FB");
  fs::permissions(testHost.path("DATA/UTIL.FB"), fs::perms(0444));
  TossState state{context};
  prepareEntry(state, EntryRoute::append());
  Status written = writeEntryNow(state);
  EXPECT_EQ(written.code, DosError::kAccessDenied);
  EXPECT_NE(written.path.find("UTIL.FB"), std::string::npos) << written.path;
  EXPECT_EQ(store("UTIL.FB"), before);
  EXPECT_EQ(state.entriesWritten, 0);
}

// The area's .FBE is opened with its first entry; an entry without extended lines leaves
// it alone, and the next chain is measured before it goes down, so that a record another
// program appended in between is not written over.
TEST_F(EntryWriterTest, OnlyAChainMeasuresTheOpenFbeAndLandsAfterAnotherProgramsRecord) {
  layOutStore();
  TossState state{context};
  prepareEntry(state, EntryRoute::append());
  state.descCount = 2;  // one line: no chain
  expectWritten(state);
  spy.calls.clear();
  prepareEntry(state, EntryRoute::append());
  state.descCount = 2;
  expectWritten(state);
  EXPECT_EQ(spy.count("facts", "UTIL.FBE") + spy.count("open", "UTIL.FBE") +
                spy.count("write", "UTIL.FBE"),
            0);

  ExtDescRecord foreign;
  foreign.name = "ELSE    .ZIP";
  std::string foreignBytes = encodedRecord<ExtDescRecord::kSize>(foreign, encodeExtDescRecord);
  std::string before = store("UTIL.FBE") + foreignBytes;
  testHost.writeFile("DATA/UTIL.FBE", before);
  prepareEntry(state, EntryRoute::append());  // eight lines: a chain of two
  expectWritten(state);
  std::string fbe = store("UTIL.FBE");
  EXPECT_EQ(fbe.substr(0, before.size()), before);
  EXPECT_EQ(fbe.size(), before.size() + 2 * ExtDescRecord::kSize);
  auto records = decodedRecords<FileRecord>(store("UTIL.FB"), FileRecord::kSize, decodeFileRecord);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records.back().extDescIndex, 4);
  EXPECT_EQ(records[2].extDescIndex, -1);
  EXPECT_EQ(state.entriesWritten, 3);
  expectNoTornRecord("after the chain");
}

// Tried with a filled file and an empty one: a file that cannot be opened for writing must be
// reported, not replaced, and length zero must not pass for missing.
TEST_F(EntryWriterTest, EnsureStoreFileLeavesAnUnwritableFileAsItIs) {
  for (const char* name : {"UTIL.FB", "EMPTY.FB"}) {
    std::string relative = std::string("DATA/") + name;
    std::string bytes = std::string(name) == "UTIL.FB" ? std::string(290, 'r') : "";
    testHost.writeFile(relative, bytes);
    fs::permissions(testHost.path(relative), fs::perms(0444));
    EXPECT_EQ(ensureStoreFile(context, testHost.path(relative), "note").code,
              DosError::kAccessDenied)
        << name;
    EXPECT_EQ(store(name), bytes) << name;
  }
}

TEST_F(EntryWriterTest, EnsureStoreFileNeitherRecreatesNorLogsAZeroLengthFile) {
  // Logging is switched on so that the absence of a log file at the end means something.
  options.loggingOn = 1;
  testHost.writeFile("DATA/UTIL.FB", "");
  expectEnsured(context, testHost.path("DATA/UTIL.FB"));
  EXPECT_EQ(store("UTIL.FB"), "");
  // The content alone could not show a write of no bytes or a file created anew, so the calls are
  // counted as well.
  EXPECT_EQ(spy.count("write", "UTIL.FB"), 0);
  EXPECT_FALSE(testHost.exists("DATA/MELDITOR.LOG"));
}

}  // namespace
