// The temporary directory as the host names it. On Windows TEMP is always the host's own
// path: a drive MLDDRIVES maps for the BBS does not move it, while the BBS's paths (MLDDUPE
// among them) keep their mapping. On POSIX TEMP is a path like any other, so a DOS form
// of it is read through MLDDRIVES.
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using HostTemp = InstallationTest;

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

#if defined(_WIN32)

// A folder of its own at the top of the real drive C:, removed with all it holds.
class RealDriveFolder {
 public:
  RealDriveFolder() {
    std::random_device seed;
    for (;;) {
      path_ = fs::path("C:\\") / ("mldtemp-" + std::to_string(seed()));
      std::error_code error;
      if (fs::create_directory(path_, error)) return;
    }
  }
  ~RealDriveFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }
  // The folder as a TEMP value: its DOS-style text with the closing separator.
  std::string temp() const { return path_.string() + "\\"; }

 private:
  fs::path path_ = {};
};

// The sample's MLDDRIVES maps C: to the installation's root, which is not the real C:.
void expectCMapped(const SampleTreeResult& tree) {
  ASSERT_EQ(tree.mlddrives.substr(0, 2), "C=") << tree.mlddrives;
  ASSERT_NE(fs::path(tree.mlddrives.substr(2)).root_name().string(), "C:") << tree.mlddrives;
}

TEST_F(HostTemp, TempOnTheRealDriveServesTheDryRunAndTheTossWhileMlddrivesMapsIt) {
  build(sampleDescription());
  expectCMapped(tree());
  RealDriveFolder temp;
  // No MLDDUPE: the duplicate goes to TEMP as well.
  const std::map<std::string, std::string> environment = {{"TEMP", temp.temp()},
                                                           {"MLDDUPE", ""}};

  ChildRunResult dry = run({"-N", "-T"}, environment);
  EXPECT_EQ(dry.exitCode, 0) << dry.standardOutput << dry.standardError;
  EXPECT_EQ(dry.standardError, sampleTossHints()) << "no hint on TEMP";
  EXPECT_TRUE(namesIn(temp.path()).empty()) << "the dry run leaves TEMP as it was";
  EXPECT_TRUE(exists("FILES/GAMES/ARJ241.EXE"));

  ChildRunResult real = run({"-T"}, environment);
  EXPECT_EQ(real.exitCode, 0) << real.standardOutput << real.standardError;
  EXPECT_EQ(real.standardError, sampleTossHints());
  // The extraction worked in the real TEMP, and its private directory is gone again.
  std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(util.size(), 5u);
  EXPECT_EQ(util[3].description, "QEdit Advanced 3.0 - the fast text editor");
  EXPECT_EQ(namesIn(temp.path()), std::set<std::string>{"ARJ241.EXE"});
  EXPECT_FALSE(exists("FILES/GAMES/ARJ241.EXE"));
  EXPECT_FALSE(exists(temp.path().filename().string()))
      << "nothing was made under the mapped drive's folder";
}

TEST_F(HostTemp, MlddupeOnAMappedDriveKeepsItsMappingBesideTheRealTemp) {
  build(sampleDescription());
  expectCMapped(tree());
  RealDriveFolder temp;
  ChildRunResult real = run({"-T"}, {{"TEMP", temp.temp()}, {"MLDDUPE", "C:\\DUPES\\"}});
  EXPECT_EQ(real.exitCode, 0) << real.standardOutput << real.standardError;
  EXPECT_EQ(real.standardError, sampleTossHints());
  EXPECT_TRUE(exists("DUPES/ARJ241.EXE"));
  EXPECT_TRUE(namesIn(temp.path()).empty());
}

TEST_F(HostTemp, TheTempHintLooksAtTheRealDriveNotTheMappedOne) {
  build(sampleDescription());
  expectCMapped(tree());
  RealDriveFolder temp;
  // The mapped drive holds a folder of the name; the real drive does not.
  const std::string gone = temp.path().filename().string() + "-gone";
  fs::create_directories(path(gone));
  const std::string value = "C:\\" + gone + "\\";
  ChildRunResult dry = run({"-N"}, {{"TEMP", value}});
  EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_NE(dry.standardError.find("MELDITOR: hint: TEMP=" + value + " does not exist"),
            std::string::npos)
      << dry.standardError;
}

#else

TEST_F(HostTemp, TempInDosFormIsReadThroughMlddrives) {
  build(sampleDescription());
  ASSERT_EQ(tree().mlddrives.substr(0, 2), "C=") << tree().mlddrives;
  ChildRunResult real = run({"-T"}, {{"TEMP", "C:\\TEMP\\"}, {"MLDDUPE", ""}});
  EXPECT_EQ(real.exitCode, 0) << real.standardOutput << real.standardError;
  EXPECT_EQ(real.standardError, sampleTossHints());
  std::vector<FileRecord> util = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(util.size(), 5u);
  EXPECT_EQ(util[3].description, "QEdit Advanced 3.0 - the fast text editor");
  // The duplicate went to TEMP, the mapped drive's TEMP/.
  EXPECT_EQ(namesIn(path("TEMP")), std::set<std::string>{"ARJ241.EXE"});
}

#endif

}  // namespace
