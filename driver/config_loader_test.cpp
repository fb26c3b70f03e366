/*
 * Checks where CONFIG.QV is looked for and how a missing, short or damaged one ends the load. Each
 * test lays out files under the test root, sets QUORVANE or PATH where it needs to, and loads. The
 * data directory written into each copy tells which one was read. QUORVANE, when set, is the one
 * place searched; otherwise the current directory comes first and PATH's entries follow in order.
 */
#include "driver/config_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/fake_host.h"
#include "run/config_file.h"
#include "tests/run_stop_code.h"

namespace {

// Builds an encoded record and returns its first size bytes. The size must not exceed kRecordSize,
// since the string is copied straight out of the record.
std::string configBytes(const std::string& dataDir, std::size_t size = HostConfig::kRecordSize) {
  HostConfig config;
  config.dataDir = dataDir;
  config.logDir = "C:\\LOGS\\";
  config.swapLocation = 2;
  config.pointMode = 2;
  config.kbPerPointBlock = 64;
  config.pointsPerBlock = 3;
  auto record = encodeHostConfig(config);
  return std::string(reinterpret_cast<const char*>(record.data()), size);
}

class ConfigLoaderTest : public ::testing::Test {
 protected:
  // The exit code loading stopped the run with, or -1 when it went on.
  int load() {
    stop = loadHostConfig(t.host(), &loaded);
    return stopCode(stop);
  }
  TestHost t;
  HostConfig loaded;
  // Kept beyond load() so that a test can read the failure's operation and path after checking the
  // code.
  RunStop stop;
};

TEST_F(ConfigLoaderTest, QuorvaneDirectoryWithoutSeparatorIsUsed) {
  t.writeFile("BBS/CONFIG.QV", configBytes("C:\\BBS\\DATA\\"));
  t.environment.variables["QUORVANE"] = t.path("BBS");
  ASSERT_EQ(load(), -1);
  EXPECT_EQ(loaded.dataDir, "C:\\BBS\\DATA\\");
  EXPECT_EQ(loaded.logDir, "C:\\LOGS\\");
  EXPECT_EQ(loaded.swapLocation, 2);
  EXPECT_EQ(loaded.pointMode, 2);
  EXPECT_EQ(loaded.kbPerPointBlock, 64);
  EXPECT_EQ(loaded.pointsPerBlock, 3);
}

TEST_F(ConfigLoaderTest, QuorvaneIsNotSearchedPast) {
  // A decoy: a readable configuration in the current directory that must not be used once QUORVANE
  // points elsewhere.
  t.writeFile("CONFIG.QV", configBytes("CWD"));
  t.writeFile("EMPTY/README", "");
  t.environment.variables["QUORVANE"] = t.path("EMPTY") + "/";
  EXPECT_EQ(load(), 1);
  EXPECT_NE(t.screen.text().find("Cannot locate the CONFIG.QV data file."), std::string::npos);
}

TEST_F(ConfigLoaderTest, CurrentDirectoryComesBeforePath) {
  t.writeFile("CONFIG.QV", configBytes("CWD"));
  t.writeFile("BIN/CONFIG.QV", configBytes("PATH"));
  t.environment.variables["PATH"] = t.path("BIN");
  ASSERT_EQ(load(), -1);
  EXPECT_EQ(loaded.dataDir, "CWD");
}

TEST_F(ConfigLoaderTest, PathEntriesAreSearchedInOrderAndDirectoriesDoNotCount) {
  // A directory bearing the file's name, early in PATH, which the search has to pass over.
  std::filesystem::create_directories(t.path("ONE/CONFIG.QV"));
  t.writeFile("TWO/CONFIG.QV", configBytes("TWO"));
  t.writeFile("THREE/CONFIG.QV", configBytes("THREE"));
  const std::string sep(1, t.environment.pathListSeparator());
  // The two leading separators make empty entries, which must do no harm. TWO already ends in a
  // slash and must not get a second one, and THREE shows that the search stops at the first match.
  t.environment.variables["PATH"] =
      sep + sep + t.path("ONE") + sep + t.path("TWO") + "/" + sep + t.path("THREE");
  EXPECT_EQ(locateConfigFile(t.host(), "QUORVANE", "CONFIG.QV"), t.path("TWO") + "/CONFIG.QV");
  ASSERT_EQ(load(), -1);
  EXPECT_EQ(loaded.dataDir, "TWO");
}

TEST_F(ConfigLoaderTest, NothingFoundNamesTheCurrentDirectory) {
  // A returned path is no proof that the file exists: with nothing found it is the place in the
  // current directory.
  EXPECT_EQ(locateConfigFile(t.host(), "QUORVANE", "CONFIG.QV"), t.path("CONFIG.QV"));
  EXPECT_EQ(load(), 1);
}

TEST_F(ConfigLoaderTest, ReadOnlyConfigCountsAsMissing) {
  t.writeFile("CONFIG.QV", configBytes("CWD"));
  std::filesystem::permissions(t.path("CONFIG.QV"), std::filesystem::perms::owner_read);
  EXPECT_EQ(load(), 1);
  EXPECT_NE(t.screen.text().find("Cannot locate the CONFIG.QV data file."), std::string::npos);
}

TEST_F(ConfigLoaderTest, ShortConfigEndsWithReadBeyondEndError) {
  t.writeFile("CONFIG.QV", configBytes("CWD", 7075));
  // A file that is found but too short is a read error, 100, and not the 1 of a missing file. The
  // failure carries the path for the report.
  EXPECT_EQ(load(), 100);
  EXPECT_NE(stop.failure.operation.find("too short"), std::string::npos) << stop.failure.operation;
  EXPECT_NE(stop.failure.path.find("CONFIG.QV"), std::string::npos) << stop.failure.path;
}

TEST_F(ConfigLoaderTest, OversizedLengthBytesAreClamped) {
  std::string bytes(HostConfig::kRecordSize, 'z');
  // The length byte claims 255 characters, the most one byte can say. Every other byte is 'z', so
  // any other length byte reads as 122, and the load must still go through.
  bytes[HostConfig::kDataDirOffset] = static_cast<char>(255);
  t.writeFile("CONFIG.QV", bytes);
  ASSERT_EQ(load(), -1);
  EXPECT_EQ(loaded.dataDir.size(), 255u);
}

}  // namespace
