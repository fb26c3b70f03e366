#include "toss/area_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "records/file_index_record.h"
#include "records/file_record.h"

#include "host/fake_host.h"
#include "support/run_end.h"
#include "host/faulting_file_system.h"
#include "tools/sample_tree.h"

namespace {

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
  RunOptions options;
  options.loggingOn = 1;
  options.uploaderName = "MLD 1.10";
  HostConfig config;
  config.dataDir = t.path("DATA") + "/";
  config.logDir = t.path("LOGS") + "/";
  Context context{host, options, config};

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
      // A clock tick after the run's own delete of B in that directory: a host that
      // stamps coarse times gives changes within one tick one time.
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      t.writeFile("FILES/UTIL/c.zip", "late arrival");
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
