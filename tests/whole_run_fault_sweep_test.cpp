// The whole toss of the sample installation with one fault at each file-system call in
// turn: the call fails, a write is short (a full disk), or the process stops just before
// the call (the disk then holds what it held at that moment) or in the middle of a write
// (a third of its bytes down: a torn record, which the next run writes over); then at
// each child the run
// starts (it cannot start, or it is killed) and at each write of the console (it fails,
// which ends the run with 101). After each faulted run the
// store files hold whole records, every chain stays inside its .FBE and no list is gone
// before each of its entries landed (a record in FILES.IDX, or a duplicate whose file left
// the area); a duplicate that a fault kept from moving keeps its list, and the run's exit
// code says so; a second run without faults then leaves the file
// base a run without faults leaves: nothing lost, nothing twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "tests/record_bytes.h"
#include "testkit/sample_tree.h"
#include "host/dos_names.h"

namespace fs = std::filesystem;

namespace {

// The exit code of a run through which a duplicate could not be moved.
constexpr int kDuplicatesNotMoved = 74;

enum class Fault {
  kFails,
  kShortWrite,
  kStops,
  kStopsInWrite,
  kChildCannotStart,
  kChildKilled,
  kConsoleFails
};

// Each fault with the name the failures give it.
struct SweptFault {
  Fault fault;
  const char* name;
};
constexpr SweptFault kSweptFaults[] = {
    {Fault::kFails, "failing call"},
    {Fault::kShortWrite, "short write"},
    {Fault::kStops, "stopped call"},
    {Fault::kStopsInWrite, "write stopped part-way"},
    {Fault::kChildCannotStart, "child that cannot start"},
    {Fault::kChildKilled, "killed child"},
    {Fault::kConsoleFails, "failing console write"},
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename Record, typename Decode>
std::vector<Record> recordsOf(const fs::path& path, std::size_t size, Decode decode) {
  return decodedRecords<Record>(readAll(path), size, decode);
}

// The file base as a run leaves it, in a form two runs compare by.
struct FileBase {
  std::map<std::string, std::multiset<std::string>> namesByStore;  // .FB names by file
  std::multiset<std::string> index;                               // "NAME@area", header left out
  std::set<std::string> lists;                                    // the lists still there
  std::set<std::string> dupes;                                    // names in DUPES/
};

// The run's options: archive descriptions taken (an archiver's run ends each block), or
// the lists' own (-F), so that each list's records go down in one block.
struct SweepOptions {
  const char* name;
  std::vector<std::string> params;
};

class WholeRunFaultSweep : public ::testing::TestWithParam<SweepOptions> {
 protected:
  WholeRunFaultSweep() {
    tree_ = buildSampleTree(readAll(MELDITOR_SOURCE_DIR "/tests/fixtures/sample.txt"), pristine());
    EXPECT_TRUE(tree_.ok) << tree_.error;
    fs::create_directories(pristine() / "TEMP");
    fs::create_directories(pristine() / "DUPES");
    // Each list's names, upper case as the records hold them; a list's lines end in CR LF
    // or, as GAMES's second one, in LF alone.
    for (const char* list : {"FILES/UTIL/FILES.BBS", "FILES/GAMES/FILES.BBS", "FILES/GAMES/FILES.BB1"}) {
      std::istringstream lines(readAll(pristine() / list));
      std::string line;
      while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ' ') continue;
        std::string name = line.substr(0, line.find(' '));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        listed_[list].push_back(paddedFileName(name));
      }
    }
  }

  fs::path pristine() const { return host_.root() / "pristine"; }
  fs::path bbs() const { return host_.root() / "bbs"; }

  void resetTree() {
    fs::remove_all(bbs());
    fs::copy(pristine(), bbs(), fs::copy_options::recursive);
  }

  std::string inBbs(const std::string& pristineText) const {
    std::string text = pristineText;
    std::string from = pristine().string();
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), bbs().string());
      at += bbs().string().size();
    }
    return text;
  }

  // One toss of the tree with -T, the fault armed at the nth call of its kind (none for
  // n = 0); *calls tells how many calls of that kind the run made. The exit code, or -1
  // when the run was stopped.
  int toss(Fault fault, int n, int* calls) {
    host_.environment.variables = {{"QUORVANE", inBbs(tree_.quorvane)},
                                   {"TEMP", bbs().string() + "/TEMP/"},
                                   {"MLDDUPE", "C:\\DUPES\\"}};
    host_.environment.params = GetParam().params;
    host_.setDrives(inBbs(tree_.mlddrives));
    FaultingFileSystem files(host_.host().files);
    // A count that never comes when there is no fault.
    int at = n > 0 ? n : std::numeric_limits<int>::max();
    // A stop takes a copy of the disk as it is before the call, which stands for the disk
    // after the run afterwards.
    bool stopped = false;
    auto keepDisk = [&] {
      fs::remove_all(host_.root() / "stopped");
      fs::copy(bbs(), host_.root() / "stopped", fs::copy_options::recursive);
      stopped = true;
    };
    switch (fault) {
      case Fault::kFails:
        files.arm({.kind = FaultKind::kFail, .atCall = at});
        break;
      case Fault::kShortWrite:
        files.arm({.kind = FaultKind::kShortWrite, .calls = FileCall::kWrite, .atCall = at});
        break;
      case Fault::kStops:
        files.arm({.kind = FaultKind::kStop, .atCall = at, .onStop = keepDisk});
        break;
      case Fault::kStopsInWrite:
        files.arm({.kind = FaultKind::kStopInWrite, .calls = FileCall::kWrite, .atCall = at,
                   .onStop = keepDisk});
        break;
      case Fault::kChildCannotStart:
        host_.spawner.failChild(RecordingSpawner::ChildFault::kCannotStart, at);
        break;
      case Fault::kChildKilled:
        host_.spawner.failChild(RecordingSpawner::ChildFault::kKilled, at);
        break;
      case Fault::kConsoleFails:
        host_.screen.failWrite(at);
        break;
    }
    Host host = host_.hostWith(files);
    int exit = host_.runUntilExit([&] { runProgram(host); });
    bool childFault = fault == Fault::kChildCannotStart || fault == Fault::kChildKilled;
    *calls = fault == Fault::kConsoleFails ? host_.screen.writes
             : childFault                  ? host_.spawner.children
                                           : files.counted;
    host_.spawner.failChild(RecordingSpawner::ChildFault::kNone, 0);
    host_.screen.failWrite(0);
    if (!stopped) return exit;
    fs::remove_all(bbs());
    fs::rename(host_.root() / "stopped", bbs());
    return -1;
  }

  FileBase fileBase() const {
    FileBase base;
    for (const auto& entry : fs::directory_iterator(bbs() / "DATA")) {
      if (entry.path().extension() != ".FB") continue;
      auto& names = base.namesByStore[entry.path().filename().string()];
      for (const FileRecord& record :
           recordsOf<FileRecord>(entry.path(), FileRecord::kSize, decodeFileRecord)) {
        names.insert(record.name.str());
      }
    }
    auto index = recordsOf<FileIndexRecord>(bbs() / "DATA/FILES.IDX", FileIndexRecord::kSize,
                                            decodeFileIndexRecord);
    for (std::size_t i = 1; i < index.size(); ++i) {
      base.index.insert(index[i].name.str() + "@" + std::to_string(index[i].areaIndex));
    }
    for (const auto& [list, names] : listed_) {
      if (fs::exists(bbs() / list)) base.lists.insert(list);
    }
    // A copy that a stop cut short keeps a name of its own ("~MLD0001.TMP"), never the
    // duplicate's.
    for (const auto& entry : fs::directory_iterator(bbs() / "DUPES")) {
      std::string name = entry.path().filename().string();
      if (!name.starts_with("~MLD")) base.dupes.insert(name);
    }
    return base;
  }

  // The records of the .FB files whose names FILES.IDX does not hold: a block whose
  // index records a stop kept from going down.
  std::size_t unindexedRecords() const {
    FileBase base = fileBase();
    std::set<std::string> indexed;
    for (const std::string& entry : base.index) indexed.insert(entry.substr(0, entry.find('@')));
    std::size_t unindexed = 0;
    for (const auto& [store, names] : base.namesByStore) {
      for (const std::string& name : names) unindexed += indexed.count(name) == 0 ? 1 : 0;
    }
    return unindexed;
  }

  // The store files that end in a part of a record.
  std::vector<std::string> tornStores() const {
    std::vector<std::string> torn;
    for (const auto& entry : fs::directory_iterator(bbs() / "DATA")) {
      std::string name = entry.path().filename().string();
      std::string kind = entry.path().extension().string();
      std::size_t size = name == "FILES.IDX" ? FileIndexRecord::kSize
                         : kind == ".FB"     ? FileRecord::kSize
                         : kind == ".FBE"    ? ExtDescRecord::kSize
                                             : 0;
      if (size != 0 && fs::file_size(entry.path()) % size != 0) torn.push_back(name);
    }
    return torn;
  }

  // What must hold after any run, however it ended; a run killed in the middle of a write
  // (tornTail) may leave a part of a record at the end of the file it wrote.
  void expectSound(const std::string& at, bool tornTail = false) const {
    if (!tornTail) {
      for (const std::string& name : tornStores()) {
        ADD_FAILURE() << at << ": " << name << " holds a part of a record";
      }
    }
    for (const auto& entry : fs::directory_iterator(bbs() / "DATA")) {
      if (entry.path().extension() != ".FB") continue;
      fs::path chains = entry.path();
      chains.replace_extension(".FBE");
      auto ext = recordsOf<ExtDescRecord>(chains, ExtDescRecord::kSize, decodeExtDescRecord);
      for (const FileRecord& record :
           recordsOf<FileRecord>(entry.path(), FileRecord::kSize, decodeFileRecord)) {
        std::int64_t next = record.extDescIndex;
        for (std::size_t steps = 0; next != -1; ++steps) {
          ASSERT_TRUE(next >= 0 && next < static_cast<std::int64_t>(ext.size()) &&
                      steps < ext.size())
              << at << ": " << record.name.str() << "'s chain leaves its .FBE at " << next;
          next = ext[static_cast<std::size_t>(next)].next;
        }
      }
    }
    FileBase base = fileBase();
    std::set<std::string> indexed;
    for (const std::string& entry : base.index) indexed.insert(entry.substr(0, entry.find('@')));
    // FILES.IDX never names a record its area's .FB does not hold.
    for (const std::string& entry : base.index) {
      std::string name = entry.substr(0, entry.find('@'));
      std::string store = entry.ends_with("@0") ? "UTIL.FB" : "GAMES.FB";
      EXPECT_NE(base.namesByStore[store].count(name), 0u)
          << at << ": FILES.IDX names " << entry << ", which " << store << " does not hold";
    }
    // A list is gone only when each of its entries landed: a record of its own area, or
    // a duplicate of another area's record whose file left this area (moved or purged).
    for (const auto& [list, names] : listed_) {
      if (base.lists.count(list) != 0) continue;
      const std::string area = std::to_string(areaOfList(list));
      for (const std::string& name : names) {
        EXPECT_EQ(indexed.count(name), 1u) << at << ": " << list << " is gone before "
                                           << name << " was written or passed over";
        if (base.index.count(name + "@" + area) != 0) continue;
        EXPECT_FALSE(areaHolds(list, name))
            << at << ": " << list << " is gone, yet its duplicate " << name
            << " stayed in the area, listed nowhere";
      }
    }
  }

  // The area index (from 0) of a list's area, as FILES.IDX records it.
  static int areaOfList(const std::string& list) {
    return list.rfind("FILES/UTIL/", 0) == 0 ? 0 : 1;
  }

  // Whether the list's directory holds a file of that padded 8.3 name, in any letter case.
  bool areaHolds(const std::string& list, const std::string& paddedName) const {
    fs::path dir = (bbs() / list).parent_path();
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (paddedFileName(name) == paddedName) return true;
    }
    return false;
  }

  // After the second run: every listed file is a record once, in one area's .FB, with one
  // FILES.IDX record naming that area; no list is left; every file of the areas is still
  // there or in DUPES. Which of two copies of a duplicate counts as the first may differ
  // from a run without faults (a list whose presence test failed waits for the next run).
  void expectComplete(const FileBase& expected, const std::string& at) const {
    FileBase base = fileBase();
    EXPECT_EQ(base.lists, std::set<std::string>{}) << at;
    std::map<std::string, std::vector<std::string>> holders;
    std::size_t records = 0;
    for (const auto& [store, names] : base.namesByStore) {
      for (const std::string& name : names) holders[name].push_back(store);
      records += names.size();
    }
    std::size_t expectedRecords = 0;
    for (const auto& [store, names] : expected.namesByStore) expectedRecords += names.size();
    EXPECT_EQ(records, expectedRecords) << at;
    EXPECT_EQ(base.index.size(), expected.index.size()) << at;
    for (const auto& [list, names] : listed_) {
      for (const std::string& name : names) {
        EXPECT_EQ(holders[name].size(), 1u) << at << ": " << name << " in " << holders[name].size()
                                            << " file bases";
      }
    }
    std::map<std::string, int> indexed;
    for (const std::string& entry : base.index) ++indexed[entry.substr(0, entry.find('@'))];
    for (const auto& [name, count] : indexed) EXPECT_EQ(count, 1) << at << ": " << name;
    for (const auto& entry : fs::recursive_directory_iterator(pristine() / "FILES")) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with("FILES.BB")) {
        continue;
      }
      fs::path kept = bbs() / fs::relative(entry.path(), pristine());
      fs::path moved = bbs() / "DUPES" / entry.path().filename();
      EXPECT_TRUE(fs::exists(kept) || fs::exists(moved)) << at << ": " << entry.path() << " lost";
    }
  }

  TestHost host_ = {};
  SampleTreeResult tree_ = {};
  std::map<std::string, std::vector<std::string>> listed_ = {};
};

TEST_P(WholeRunFaultSweep, EveryCallFailingShortOrStoppedLeavesAFileBaseTheNextRunCompletes) {
  resetTree();
  int calls = 0;
  ASSERT_EQ(toss(Fault::kFails, 0, &calls), 0);
  const FileBase expected = fileBase();
  ASSERT_GT(calls, 50);
  ASSERT_EQ(expected.lists.size(), 0u);

  int notMovedRuns = 0;
  int tornRuns = 0;
  int blockTailRuns = 0;
  for (const auto& [fault, name] : kSweptFaults) {
    resetTree();
    int callsOfARun = 0;
    ASSERT_EQ(toss(fault, 0, &callsOfARun), 0) << name;
    // With -F no archiver runs.
    bool childFault = fault == Fault::kChildCannotStart || fault == Fault::kChildKilled;
    if (childFault && GetParam().params.size() > 1) continue;
    ASSERT_GT(callsOfARun, 0) << name << ": the run makes no such call";
    int faultsMet = 0;
    for (int n = 1; n <= callsOfARun; ++n) {
      std::string at = std::string(name) + " " + std::to_string(n);
      resetTree();
      int made = 0;
      int exit = toss(fault, n, &made);
      faultsMet += made >= n ? 1 : 0;
      // A child's fault costs that entry its description from the archive, never the run;
      // a console that cannot show the run ends it as a failed write does.
      if (fault == Fault::kChildCannotStart || fault == Fault::kChildKilled) {
        EXPECT_EQ(exit, 0) << at;
      }
      if (fault == Fault::kConsoleFails) {
        EXPECT_EQ(exit, DosError::kDiskWrite) << at;
        ASSERT_FALSE(host_.screen.errors.empty()) << at;
        EXPECT_EQ(host_.screen.errors.back(), lostOutputReport()) << at;
      }
      if (exit == kDuplicatesNotMoved) {
        ++notMovedRuns;
        EXPECT_EQ(fileBase().lists.count("FILES/GAMES/FILES.BBS"), 1u)
            << at << ": the duplicate was not moved, yet its list is gone";
      }
      if (fault == Fault::kStopsInWrite && !tornStores().empty()) ++tornRuns;
      if (exit == -1 && unindexedRecords() >= 2) ++blockTailRuns;
      expectSound(at, fault == Fault::kStopsInWrite);
      int again = 0;
      EXPECT_EQ(toss(fault, 0, &again), 0) << at << ": the second run";
      expectSound(at + ", then a second run");
      expectComplete(expected, at);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(faultsMet, callsOfARun) << name;
  }
  // A write that takes nothing or a third, at the duplicate's copy, keeps it from moving.
  EXPECT_GT(notMovedRuns, 0);
  // Runs stopped inside a write left torn records, which the next runs wrote over.
  EXPECT_GT(tornRuns, 0);
  // With the lists' descriptions a list's records are one block: runs stopped between its
  // .FB and FILES.IDX writes, or inside the .FB's, left several records without their
  // index records, which the next runs took over.
  if (GetParam().params.size() > 1) {
    EXPECT_GT(blockTailRuns, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Toss, WholeRunFaultSweep,
                         ::testing::Values(SweepOptions{"ArchiveDescriptions", {"-T"}},
                                           SweepOptions{"ListDescriptionsInBlocks", {"-T", "-F"}}),
                         [](const ::testing::TestParamInfo<SweepOptions>& options) {
                           return std::string(options.param.name);
                         });

}  // namespace
