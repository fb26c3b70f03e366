#include "toss/area_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "records/file_index_record.h"
#include "records/file_record.h"

#include "testkit/fake_host.h"
#include "testkit/fake_screen.h"
#include "support/run_end.h"
#include "testkit/faulting_file_system.h"
#include "testkit/sample_tree.h"

namespace {

// The run's options and the installation's directories, as the tests here toss with:
// the log on, the uploader's name set.
struct WalkSetup {
  RunOptions options;
  HostConfig config;
};

WalkSetup walkSetup(TestHost& t) {
  WalkSetup setup;
  setup.options.loggingOn = 1;
  setup.options.uploaderName = "MLD 1.10";
  setup.config.dataDir = t.path("DATA") + "/";
  setup.config.logDir = t.path("LOGS") + "/";
  return setup;
}

// A block of records that cannot go down, in whichever of its three files: the run ends
// with the write error, each record of the block is reported as not written (and none as
// written) on the console and in the log, the .FB and FILES.IDX hold none of them, and the
// list stays for the next run.
TEST(AreaWalk, ABlockThatCannotBeWrittenIsReportedEntryByEntryAndKeepsItsList) {
  for (const char* failing : {"UTIL.FBE", "UTIL.FB", "FILES.IDX"}) {
    SCOPED_TRACE(failing);
    TestHost t;
    SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.ZIP 10
file B.ZIP 20
list FILES.BBS
A.ZIP  first
       and its second line
B.ZIP  second
C.ZIP  third, not uploaded
endlist
)",
                                            t.root());
    ASSERT_TRUE(tree.ok) << tree.error;
    FaultingFileSystem spy(t.host().files);
    const std::string name = failing;
    // FILES.IDX is made with its header first; its records are what fails.
    spy.failWrite = [&](const std::string& path, std::uint64_t offset) {
      bool struck = path.size() > name.size() && path.substr(path.size() - name.size()) == name &&
                    (path[path.size() - name.size() - 1] == '/' ||
                     path[path.size() - name.size() - 1] == '\\') &&
                    (name != "FILES.IDX" || offset > 0);
      return struck ? Status::failure(DosError::kDiskWrite, "write", path) : Status::success();
    };
    Host host = t.hostWith(spy);
    WalkSetup setup = walkSetup(t);
    setup.options.useArchiveDesc = 0;
    Context context{host, setup.options, setup.config};

    RunStop stop = tossAreas(context);
    ASSERT_TRUE(stop.stopped);
    EXPECT_EQ(stop.failure.code, DosError::kDiskWrite);

    EXPECT_TRUE(t.exists("FILES/UTIL/FILES.BBS"));
    EXPECT_EQ(t.exists("DATA/UTIL.FB") ? t.readFile("DATA/UTIL.FB") : "", "");
    std::string index = t.exists("DATA/FILES.IDX") ? t.readFile("DATA/FILES.IDX") : "";
    EXPECT_LE(index.size(), FileIndexRecord::kSize) << "only the header";
    std::string shown = t.screen.text();
    std::size_t rows = 0;
    for (std::size_t at = shown.find("not written; the list is kept"); at != std::string::npos;
         at = shown.find("not written; the list is kept", at + 1)) {
      ++rows;
    }
    EXPECT_EQ(rows, 3u) << shown;
    EXPECT_EQ(shown.find("<n/v>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("<ext>"), std::string::npos) << shown;
    std::string log = t.readFile("LOGS/MELDITOR.LOG");
    EXPECT_EQ(log.find("Wrote entry"), std::string::npos) << log;
    for (const char* entry : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
      std::string line = "  Entry not written: " + t.path("FILES/UTIL/") + entry + "; list kept\r\n";
      std::size_t at = log.find(line);
      ASSERT_NE(at, std::string::npos) << log;
      EXPECT_EQ(log.substr(at - 11, 3), "!  ");
    }
  }
}

// Counts the rows that show a written entry, and checks at each that the .FB holds as
// many records as rows have been shown.
class RecordWatchingConsole : public FakeScreen {
 public:
  explicit RecordWatchingConsole(TestHost& t) : t_(t) {}
  void write(std::string_view bytes) override {
    if (bytes.find("<n/v>") != std::string_view::npos || bytes.find("<ext>") != std::string_view::npos) {
      ++rows;
      std::size_t records = t_.exists("DATA/UTIL.FB") ? t_.readFile("DATA/UTIL.FB").size() / FileRecord::kSize : 0;
      if (records < rows) ++early;
    }
    FakeScreen::write(bytes);
  }
  std::size_t rows = 0;
  std::size_t early = 0;

 private:
  TestHost& t_;
};

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The console row and the log line of a written entry come out only once its record is
// on disk: rows and lines are held with the block, and let out after it, before a
// duplicate leaves its area and at the list's end.
TEST(AreaWalk, AnEntryIsShownAndLoggedOnlyOnceItsRecordIsOnDisk) {
  TestHost t;
  SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.ZIP 10
file B.ZIP 20
file DUP.ZIP 5
file D.ZIP 30
list FILES.BBS
A.ZIP  first
       with a second line
B.ZIP  second
DUP.ZIP  another area's
C.ZIP  not uploaded
D.ZIP  last
endlist
index DUP.ZIP 4
)",
                                          t.root());
  ASSERT_TRUE(tree.ok) << tree.error;
  FaultingFileSystem spy(t.host().files);
  std::size_t earlyLines = 0;
  spy.failWrite = [&](const std::string& path, std::uint64_t) {
    if (path.ends_with("MELDITOR.LOG") && t.exists("LOGS/MELDITOR.LOG")) {
      std::size_t lines = countOf(t.readFile("LOGS/MELDITOR.LOG"), "Wrote entry");
      std::size_t records = t.exists("DATA/UTIL.FB") ? t.readFile("DATA/UTIL.FB").size() / FileRecord::kSize : 0;
      if (records < lines) ++earlyLines;
    }
    return Status::success();
  };
  RecordWatchingConsole console(t);
  const Host& real = t.host();
  Host host{spy, real.clock, real.environment, console, real.probes, real.spawner, real.process};
  WalkSetup setup = walkSetup(t);
  setup.options.useArchiveDesc = 0;
  setup.options.moveDupes = 0;  // -V: the duplicate is purged
  Context context{host, setup.options, setup.config};

  RunStop stop = tossAreas(context);
  EXPECT_FALSE(stop.stopped) << "DOS error " << stop.failure.code;
  EXPECT_EQ(console.rows, 4u) << console.text();
  EXPECT_EQ(console.early, 0u);
  EXPECT_EQ(earlyLines, 0u);
  EXPECT_EQ(countOf(t.readFile("LOGS/MELDITOR.LOG"), "Wrote entry"), 4u);
  EXPECT_EQ(t.readFile("DATA/UTIL.FB").size(), 4 * FileRecord::kSize);
  EXPECT_FALSE(t.exists("FILES/UTIL/DUP.ZIP"));
}

// A list the host will not let go of (locked by the BBS, say) stays where it is, and only
// the activity log says so.
TEST(AreaWalk, AListThatCannotBeDeletedIsLoggedAndKept) {
  TestHost t;
  SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FOO.ZIP 10
list FILES.BBS
FOO.ZIP  A file
endlist
)",
                                          t.root());
  ASSERT_TRUE(tree.ok) << tree.error;
  FaultingFileSystem spy(t.host().files);
  spy.failOpen = [](const std::string& operation, std::string_view path) {
    bool list = path.size() >= 9 && path.substr(path.size() - 9) == "FILES.BBS";
    return operation == "remove" && list
               ? Status::failure(DosError::kAccessDenied, "delete", std::string(path))
               : Status::success();
  };
  Host host = t.hostWith(spy);
  WalkSetup setup = walkSetup(t);
  Context context{host, setup.options, setup.config};

  RunStop stop = tossAreas(context);
  EXPECT_FALSE(stop.stopped) << "DOS error " << stop.failure.code;

  EXPECT_TRUE(t.exists("FILES/UTIL/FILES.BBS"));
  std::string log = t.readFile("LOGS/MELDITOR.LOG");
  std::string expected = "  Error purging: " + t.path("FILES/UTIL/") + "FILES.BBS\r\n";
  std::size_t at = log.find(expected);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.substr(at - 11, 3), "?  ");
  EXPECT_EQ(log.find("Purged:"), std::string::npos);
  EXPECT_NE(t.screen.text().find("Removing: " + t.path("FILES/UTIL/") + "FILES.BBS"),
            std::string::npos);
}

// A duplicate copied to the duplicate directory whose source the host will not remove is
// not moved: the copy goes again, the file stays in its area, its list is kept, and the
// run ends with the code that says so.
TEST(AreaWalk, ADuplicateWhoseSourceCannotBeRemovedIsNotMovedAndKeepsItsList) {
  TestHost t;
  // Short directory names: an area's directory in FAREAS.DAT holds 45 characters.
  SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/U/ base=UTIL
file ARJ.EXE 10
list FILES.BBS
ARJ.EXE  the archiver
endlist
area GAMES "Games" dir=FILES/G/ base=GAMES
file ARJ.EXE 10
list FILES.BBS
ARJ.EXE  again
endlist
)",
                                          t.root());
  ASSERT_TRUE(tree.ok) << tree.error;
  std::filesystem::create_directories(t.path("DUPES"));
  FaultingFileSystem spy(t.host().files);
  const std::string source = t.path("FILES/G/") + "ARJ.EXE";
  spy.failOpen = [&](const std::string& operation, std::string_view path) {
    return operation == "remove" && path == source
               ? Status::failure(DosError::kAccessDenied, "delete", std::string(path))
               : Status::success();
  };
  Host host = t.hostWith(spy);
  RunOptions options;
  options.uploaderName = "MLD 1.10";
  options.dupeDir = t.path("DUPES") + "/";
  HostConfig config;
  config.dataDir = t.path("DATA") + "/";
  config.logDir = t.path("LOGS") + "/";
  Context context{host, options, config};

  RunStop stop = tossAreas(context);
  EXPECT_FALSE(stop.stopped) << "DOS error " << stop.failure.code;
  EXPECT_EQ(stop.code, ExitCode::kDuplicatesNotMoved) << t.screen.text();
  EXPECT_TRUE(t.exists("FILES/G/ARJ.EXE"));
  EXPECT_TRUE(std::filesystem::is_empty(t.path("DUPES")));
  EXPECT_FALSE(t.exists("FILES/U/FILES.BBS"));
  EXPECT_TRUE(t.exists("FILES/G/FILES.BBS"));
  std::string shown = t.screen.text();
  std::erase(shown, '\n');
  EXPECT_NE(shown.find("Error while moving file... access denied removing " + source),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("not moved: the file stays, the list is kept"), std::string::npos);
  ASSERT_FALSE(t.screen.errors.empty());
  EXPECT_NE(t.screen.errors.back().find("1 names a duplicate that could not be moved"),
            std::string::npos)
      << t.screen.errors.back();
}

}  // namespace

namespace {

std::string indexRecordBytes(const std::string& name, std::int16_t area) {
  FileIndexRecord record;
  record.name = name;
  record.areaIndex = area;
  std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
  encodeFileIndexRecord(record, bytes);
  return std::string(bytes.begin(), bytes.end());
}

void settle(const std::filesystem::path& path) {
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
}

// Another program changes FILES.IDX, the .FB and the area's directory while the run is
// between two entries: the run reads what it holds afresh and sees every change.
TEST(AreaWalk, ChangesMadeByAnotherProgramBetweenEntriesAreSeen) {
  TestHost t;
  SampleTreeResult tree = buildSampleTree(R"(
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.ZIP 10
file B.ZIP 20
list FILES.BBS
A.ZIP  first
B.ZIP  second
C.ZIP  third
endlist
index OLD.ZIP 0
)",
                                          t.root());
  ASSERT_TRUE(tree.ok) << tree.error;
  // As a sysop's files are: last changed well before the run.
  settle(t.path("DATA/FILES.IDX"));
#if !defined(_WIN32)
  // The POSIX host keeps an index of a directory's names, read again by the directory's
  // time; Windows looks each name up in any letter case itself and keeps no index (and its
  // C++ library cannot set a directory's time).
  settle(t.path("FILES/UTIL"));
#endif
  FaultingFileSystem spy(t.host().files);
  int presenceChecks = 0;
  spy.failOpen = [&](const std::string& operation, std::string_view path) {
    bool listed = operation == "open" && path.size() > 5 &&
                  path.substr(path.size() - 5) == "A.ZIP";
    if (listed && ++presenceChecks == 1) {
      // Between A's lookup and its record: FILES.IDX gains B in area 5, which makes B a
      // duplicate of another area.
      std::ofstream(t.path("DATA/FILES.IDX"), std::ios::binary | std::ios::app)
          << indexRecordBytes("B       .ZIP", 5);
    }
    bool second = operation == "open" && path.size() > 5 &&
                  path.substr(path.size() - 5) == "B.ZIP";
    if (second && t.exists("DATA/UTIL.FB") && !t.exists("FILES/UTIL/c.zip")) {
      // Before C: a foreign record lands in the .FB, and C's file appears in lower case.
      std::ofstream(t.path("DATA/UTIL.FB"), std::ios::binary | std::ios::app)
          << std::string(FileRecord::kSize, 'F');
#if defined(_WIN32)
      t.writeFile("FILES/UTIL/c.zip", "late arrival");
#else
      // Stamped a clock tick after the run's own delete of B in that directory: a host
      // that stamps coarse times gives changes within one tick one time.
      const std::filesystem::path dir = t.path("FILES/UTIL");
      const std::filesystem::file_time_type ownChange = std::filesystem::last_write_time(dir);
      t.writeFile("FILES/UTIL/c.zip", "late arrival");
      std::filesystem::last_write_time(dir, ownChange + std::chrono::milliseconds(25));
#endif
    }
    return Status::success();
  };
  Host host = t.hostWith(spy);
  RunOptions options;
  options.uploaderName = "MLD 1.10";
  options.moveDupes = 0;  // -V: a duplicate is purged
  HostConfig config;
  config.dataDir = t.path("DATA") + "/";
  config.logDir = t.path("LOGS") + "/";
  Context context{host, options, config};

  RunStop stop = tossAreas(context);
  EXPECT_FALSE(stop.stopped) << "DOS error " << stop.failure.code;

  // B purged as a duplicate of area 5, the foreign record kept, A written after it (its
  // block went down before B's purge, once the other program had appended), C found.
  std::string records = t.readFile("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 3 * FileRecord::kSize);
  EXPECT_EQ(records.substr(0, FileRecord::kSize), std::string(FileRecord::kSize, 'F'));
  EXPECT_EQ(records.substr(FileRecord::kSize + 1, 5), "A    ");
  FileRecord third = decodeFileRecord(std::span(
      reinterpret_cast<const std::uint8_t*>(records.data()) + 2 * FileRecord::kSize,
      FileRecord::kSize));
  EXPECT_EQ(third.name.str(), "C       .ZIP");
  EXPECT_EQ(third.size, 12);  // the file that appeared, not an offline entry
  EXPECT_FALSE(t.exists("FILES/UTIL/B.ZIP"));
  // The index keeps the other program's record, followed by the run's own.
  EXPECT_EQ(t.readFile("DATA/FILES.IDX"),
            indexRecordBytes("", 1) + indexRecordBytes("OLD     .ZIP", 0) +
                indexRecordBytes("B       .ZIP", 5) + indexRecordBytes("A       .ZIP", 0) +
                indexRecordBytes("C       .ZIP", 0));
}

}  // namespace
