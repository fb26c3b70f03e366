// mldfix reindex of a damaged FILES.IDX with one fault at each file-system call in turn:
// the call fails, a write is short, or the process stops just before the call or in the
// middle of a write (the disk then holds what it held at that moment). Whatever happens,
// FILES.IDX holds the old index or the new one whole, FILES.BAK (when there is one) the
// old one whole, and the installation's lock is free again once the command is over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/program.h"
#include "fix/reindex_command.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "records/file_index_record.h"
#include "testkit/sample_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecord = FileIndexRecord::kSize;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

enum class Fault { kFails, kShortWrite, kStops, kStopsInWrite };

class ReindexRun : public ::testing::Test {
 protected:
  ReindexRun() {
    tree_ = buildSampleTree(readAll(MELDITOR_SOURCE_DIR "/tests/fixtures/sample.txt"), bbs());
    EXPECT_TRUE(tree_.ok) << tree_.error;
    fs::create_directories(bbs() / "TEMP");
    fs::create_directories(bbs() / "DUPES");
    host_.environment.variables = {{"QUORVANE", tree_.quorvane},
                                   {"TEMP", (bbs() / "TEMP").string() + "/"},
                                   {"MLDDUPE", "C:\\DUPES\\"},
                                   {"MLDLOCKWAIT", "0"}};
    host_.setDrives(tree_.mlddrives);
    host_.runUntilExit([&] { runProgram(host_.host()); });
    fresh_ = readAll(index());
    EXPECT_GE(fresh_.size(), 4 * kRecord);
    // Sorted count 3 over records out of order, the last one gone, one twice.
    std::string header = fresh_.substr(0, kRecord);
    header[13] = 3;
    damaged_ = header + fresh_.substr(2 * kRecord, kRecord) + fresh_.substr(kRecord, kRecord) +
               fresh_.substr(kRecord, fresh_.size() - 2 * kRecord);
    writeAll(index(), damaged_);
    fs::copy(bbs(), pristine(), fs::copy_options::recursive);
  }

  fs::path pristine() const { return host_.root() / "pristine"; }
  fs::path bbs() const { return host_.root() / "bbs"; }
  fs::path index() const { return bbs() / "DATA" / "FILES.IDX"; }
  fs::path backup() const { return bbs() / "DATA" / "FILES.BAK"; }

  // One reindex with the fault at the nth counted call; whether the fault struck, and
  // whether the run was stopped (the disk is then as the stop found it).
  int reindex(Fault fault, int n, bool* fired, bool* stopped) {
    fs::remove_all(bbs());
    fs::copy(pristine(), bbs(), fs::copy_options::recursive);
    host_.environment.params = {"reindex"};
    FaultingFileSystem files(host_.host().files);
    *stopped = false;
    auto keepDisk = [&] {
      fs::remove_all(host_.root() / "stopped");
      fs::copy(bbs(), host_.root() / "stopped", fs::copy_options::recursive);
      *stopped = true;
    };
    switch (fault) {
      case Fault::kFails: files.arm({.kind = FaultKind::kFail, .atCall = n}); break;
      case Fault::kShortWrite:
        files.arm({.kind = FaultKind::kShortWrite, .calls = FileCall::kWrite, .atCall = n});
        break;
      case Fault::kStops: files.arm({.kind = FaultKind::kStop, .atCall = n, .onStop = keepDisk}); break;
      case Fault::kStopsInWrite:
        files.arm({.kind = FaultKind::kStopInWrite, .calls = FileCall::kWrite, .atCall = n,
                   .onStop = keepDisk});
        break;
    }
    Host host = host_.hostWith(files);
    int code = runFixProgram(host);
    *fired = files.fired;
    if (*stopped) {
      fs::remove_all(bbs());
      fs::rename(host_.root() / "stopped", bbs());
    }
    return code;
  }

  TestHost host_;
  SampleTreeResult tree_ = {};
  std::string fresh_;
  std::string damaged_;
};

class ReindexFaultSweep : public ReindexRun, public ::testing::WithParamInterface<Fault> {};

TEST_P(ReindexFaultSweep, TheOldIndexOrTheNewOneIsWholeAtEveryCall) {
  bool fired = true;
  int n = 0;
  while (fired && n < 400) {
    ++n;
    bool stopped = false;
    int code = reindex(GetParam(), n, &fired, &stopped);
    SCOPED_TRACE("call " + std::to_string(n) + ", exit " + std::to_string(code));
    const std::string now = readAll(index());
    EXPECT_TRUE(now == damaged_ || now == fresh_);
    if (!stopped && code == FixExit::kDone) {
      EXPECT_EQ(now, fresh_);
    }
    if (fs::exists(backup())) {
      EXPECT_EQ(readAll(backup()), damaged_);
    }
    if (!stopped) {
      std::unique_ptr<FileLock> lock;
      ASSERT_TRUE(host_.host().files.lockFile((bbs() / "DATA" / "MELDITOR.LCK").string(), 0, &lock).ok());
      EXPECT_NE(lock, nullptr) << "the lock is still held";
    }
    if (GetParam() == Fault::kShortWrite) {
      // A short write is carried on: the command still goes through.
      EXPECT_EQ(code, FixExit::kDone);
      for (const auto& entry : fs::directory_iterator(bbs() / "DATA")) {
        EXPECT_NE(entry.path().filename().string().rfind("~MLD", 0), 0u) << entry.path();
      }
    }
  }
  EXPECT_FALSE(fired) << "the sweep never reached a run without a fault";
  // Every call counts, or the writes alone: FILES.BAK's and FILES.IDX's.
  const bool writesOnly = GetParam() == Fault::kShortWrite || GetParam() == Fault::kStopsInWrite;
  EXPECT_GT(n, writesOnly ? 2 : 10);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReindexFaultSweep,
                         ::testing::Values(Fault::kFails, Fault::kShortWrite, Fault::kStops,
                                           Fault::kStopsInWrite));

}  // namespace

namespace {

// Another program (the BBS) appends to FILES.IDX while the index is rebuilt: the command
// sees it at its last look before the rename and leaves the index as the other program
// left it.
TEST_F(ReindexRun, AnIndexWrittenMeanwhileIsLeftAsItIs) {
  fs::remove_all(bbs());
  fs::copy(pristine(), bbs(), fs::copy_options::recursive);
  host_.environment.params = {"reindex"};
  FaultingFileSystem files(host_.host().files);
  Host host = host_.hostWith(files);
  ASSERT_EQ(runFixProgram(host), FixExit::kDone);
  const int looks = files.count("facts", "");

  fs::remove_all(bbs());
  fs::copy(pristine(), bbs(), fs::copy_options::recursive);
  const std::string appended = damaged_ + fresh_.substr(kRecord, kRecord);
  FaultingFileSystem watched(host_.host().files);
  watched.arm({.kind = FaultKind::kStop, .calls = FileCall::kFacts, .atCall = looks,
               .onStop = [&] { writeAll(index(), appended); }});
  Host watchedHost = host_.hostWith(watched);
  EXPECT_EQ(runFixProgram(watchedHost), FixExit::kFailed);
  ASSERT_FALSE(host_.screen.errors.empty());
  EXPECT_EQ(host_.screen.errors.back().rfind("mldfix: FILES.IDX changed while it was rebuilt", 0), 0u)
      << host_.screen.errors.back();
  EXPECT_EQ(readAll(index()), appended);
  EXPECT_EQ(readAll(backup()), damaged_);
}

}  // namespace
