#include "driver/option_defaults.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/fake_host.h"

namespace {

TEST(OptionDefaults, DupeDirectoryFromMldDupeGetsItsSeparator) {
  TestHost t;
  t.environment.variables["TEMP"] = "C:\\TEMP";
  t.environment.variables["MLDDUPE"] = "C:\\DUPES";
  RunOptions options;
  options.uploaderName = "MLD 1.10";
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir, "C:\\TEMP\\");
  EXPECT_EQ(options.dupeDir, "C:\\DUPES\\");
  EXPECT_EQ(options.uploaderName, "MLD 1.10");
  EXPECT_EQ(options.altListDir, "-1");
  EXPECT_EQ(options.singleArea, -1);
  EXPECT_EQ(options.swapType, -1);
  EXPECT_EQ(options.moveDupes, 1);
  EXPECT_EQ(options.checkCdLabels, 1);
}

TEST(OptionDefaults, WithoutTempAndMldDupeBothAreTheCurrentDirectory) {
  TestHost t;
  RunOptions options;
  setOptionDefaults(t.host(), options);
  std::string cwd = t.root().string() + "/";
  EXPECT_EQ(options.tempDir, cwd);
  EXPECT_EQ(options.dupeDir, cwd);
}

TEST(OptionDefaults, HostDirectoriesGetASlashAndTheRootStaysItself) {
  TestHost t;
  t.environment.variables["TEMP"] = "/";
  t.environment.variables["MLDDUPE"] = "/srv/dupes";
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir, "/");
  EXPECT_EQ(options.dupeDir, "/srv/dupes/");
}

TEST(OptionDefaults, LongTempIsCutTo78) {
  TestHost t;
  t.environment.variables["TEMP"] = std::string("C:\\").append(100, 'T');
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir.size(), 78u);
}

TEST(OptionDefaults, LockWaitIsWholeSecondsFromMldLockWaitElseSixty) {
  const std::vector<std::pair<const char*, std::uint32_t>> cases = {
      {nullptr, 60}, {"", 60},     {"0", 0},    {"1", 1},         {"007", 7},
      {"-1", 60},    {"1.5", 60},  {" 5", 60},  {"5s", 60},       {"99999999999999", 999999999}};
  for (const auto& [value, seconds] : cases) {
    TestHost t;
    if (value != nullptr) t.environment.variables["MLDLOCKWAIT"] = value;
    RunOptions options;
    setOptionDefaults(t.host(), options);
    EXPECT_EQ(options.lockWaitSeconds, seconds) << (value == nullptr ? "unset" : value);
  }
}

}  // namespace
