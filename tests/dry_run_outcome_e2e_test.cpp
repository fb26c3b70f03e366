// The dry run ends as the real run would where the disk decides: a full disk, a data
// directory that takes no lock file, a lock file that is a dangling link, a FIFO where a
// duplicate is to go. And it moves a large duplicate without holding its bytes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

constexpr const char* kNotice = "Dry run: nothing will be changed.";

class DryRunOutcomeTest : public InstallationTest {
 protected:
  ~DryRunOutcomeTest() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) shell("umount '" + *it + "'");
  }

  static bool shell(const std::string& command) {
    ChildRunResult result =
        runChild(ChildRunRequest{"/bin/sh", {"-c", command}, {{"PATH", "/usr/bin:/bin"}}, {}});
    return result.exitCode == 0;
  }

  // Puts the directory on a small filesystem of its own, with what it held; false when
  // this host lets no test mount one.
  bool onSmallFilesystem(const std::string& relative, const std::string& options) {
#if defined(_WIN32)
    static_cast<void>(relative);  // Windows mounts no tmpfs
    static_cast<void>(options);
    return false;
#else
    const fs::path dir = path(relative);
    const fs::path aside = path(relative + ".aside");
    fs::rename(dir, aside);
    fs::create_directory(dir);
    if (!shell("mount -t tmpfs -o " + options + " tmpfs '" + dir.string() + "'")) {
      fs::remove(dir);
      fs::rename(aside, dir);
      return false;
    }
    mounts_.push_back(dir.string());
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
      fs::copy(entry.path(), dir / entry.path().filename());
    }
    fs::remove_all(aside);
    return true;
#endif
  }

  // The dry run first, then the real one: both end with the exit code, the same error
  // line and the same console lines.
  void expectBothEndWith(int exitCode) {
    ChildRunResult dry = run({"-N", "-T"}, {}, 120);
    ChildRunResult real = run({"-T"}, {}, 120);
    EXPECT_EQ(real.exitCode, exitCode) << real.standardError;
    EXPECT_EQ(dry.exitCode, exitCode) << dry.standardError;
    EXPECT_EQ(dry.standardError, real.standardError);
    std::vector<std::string> dryRows = rows(dry);
    std::erase(dryRows, kNotice);
    EXPECT_EQ(maskTimes(joined(dryRows)),
              maskTimes(joined(rows(real))));
  }

 private:
  std::vector<std::string> mounts_ = {};
};

TEST_F(DryRunOutcomeTest, AFileBaseOnAFullDiskEndsBothRunsWithTheDiskWriteError) {
  build(sampleDescription());
  if (!onSmallFilesystem("DATA", "size=256k")) GTEST_SKIP() << "no tmpfs mount on this host";
  // Fills what is left of the disk, so the first record the run adds finds no room.
  shell("dd if=/dev/zero of='" + path("DATA/FILLER").string() + "' bs=4096 2>/dev/null; true");
  expectBothEndWith(101);
}

TEST_F(DryRunOutcomeTest, AReadOnlyDataDirectoryWithoutALockFileEndsBothRunsWithAccessDenied) {
  build(sampleDescription());
  if (!onSmallFilesystem("DATA", "size=1m")) GTEST_SKIP() << "no tmpfs mount on this host";
  ASSERT_TRUE(shell("mount -o remount,ro '" + path("DATA").string() + "'"));
  expectBothEndWith(5);
}

TEST_F(DryRunOutcomeTest, ALockFileThatIsADanglingLinkEndsBothRunsWithAccessDenied) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: this build's C++ library makes no links on Windows";
#endif
  build(sampleDescription());
  fs::create_symlink(path("DATA/NOWHERE"), path("DATA/MELDITOR.LCK"));
  expectBothEndWith(5);
  EXPECT_FALSE(fs::exists(path("DATA/NOWHERE")));
}

TEST_F(DryRunOutcomeTest, AFifoWhereADuplicateGoesEndsBothRunsWithAccessDenied) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: Windows has no FIFOs";
#endif
  build(sampleDescription());
  ASSERT_TRUE(shell("mkfifo '" + path("DUPES/ARJ241.EXE").string() + "'"));
  expectBothEndWith(5);
  EXPECT_TRUE(fs::is_fifo(path("DUPES/ARJ241.EXE")));
  EXPECT_TRUE(fs::exists(path("FILES/GAMES/ARJ241.EXE"))) << "the duplicate stays in place";
}

TEST_F(DryRunOutcomeTest, ADryRunMovesAGigabyteDuplicateWithoutHoldingItsBytes) {
  build(sampleDescription());
  ChildRunResult small = run({"-N", "-T"}, {}, 120);
  ASSERT_EQ(small.exitCode, 0) << small.standardError;
  // Sparse: it takes no room on the disk, but every one of its bytes would be read.
  fs::resize_file(path("FILES/GAMES/ARJ241.EXE"), std::uint64_t{1} << 30);
  ChildRunResult dry = run({"-N", "-T"}, {}, 120);
  ASSERT_EQ(dry.exitCode, 0) << dry.standardError;
  std::string shown = joined(rows(dry));
  EXPECT_NE(shown.find("ARJ241.EXE    already exists in file area# 0"), std::string::npos) << shown;
  // The real run would write the whole gigabyte to the duplicate directory's disk.
  if (fs::space(path("DUPES")).available >= (std::uint64_t{1} << 30)) {
    EXPECT_EQ(shown.find("Disk may be full"), std::string::npos) << shown;
  }
  ASSERT_GT(small.maxResidentKb, 0u);
  EXPECT_LT(dry.maxResidentKb, small.maxResidentKb + 20u * 1024u);
  // A sanitizer's build takes tens of MB before it starts; a plain one stays well within.
  if (small.maxResidentKb < 25u * 1024u) {
    EXPECT_LT(dry.maxResidentKb, 50u * 1024u);
  }
  EXPECT_FALSE(fs::exists(path("DUPES/ARJ241.EXE")));
}

}  // namespace
