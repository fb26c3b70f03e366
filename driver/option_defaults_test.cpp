/*
 * Checks the values setOptionDefaults gives the run options for different settings of TEMP,
 * MLDDUPE, MLDLOCKWAIT and MLDARCTIME. Each test or table row uses a new host and new options, so
 * no variable or hint carries over.
 */
#include "driver/option_defaults.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/fake_host.h"
#include "support/text_helpers.h"

namespace {

TEST(OptionDefaults, DupeDirectoryFromMldDupeGetsItsSeparator) {
  TestHost t;
  t.environment.variables["TEMP"] = "C:\\TEMP";
  t.environment.variables["MLDDUPE"] = "C:\\DUPES";
  RunOptions options;
  // Set beforehand because the options are rebuilt from scratch and only this field is put back.
  options.uploaderName = "MLD 1.10";
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir, "C:\\TEMP\\");
  EXPECT_EQ(options.dupeDir, "C:\\DUPES\\");
  EXPECT_EQ(options.uploaderName, "MLD 1.10");
  // altListDir marks "not given" with the text "-1", where the two numeric options below use the
  // number.
  EXPECT_EQ(options.altListDir, "-1");
  EXPECT_EQ(options.singleArea, -1);
  EXPECT_EQ(options.swapType, -1);
  EXPECT_EQ(options.moveDupes, 1);
  EXPECT_EQ(options.checkCdLabels, 1);
}

// The fallbacks form a chain: TEMP gives way to the current directory, and MLDDUPE to the finished
// temp directory, whose separator is not added a second time.
TEST(OptionDefaults, WithoutTempAndMldDupeBothAreTheCurrentDirectory) {
  TestHost t;
  RunOptions options;
  setOptionDefaults(t.host(), options);
  std::string cwd = t.root().string() + separatorFor(t.root().string());
  EXPECT_EQ(options.tempDir, cwd);
  EXPECT_EQ(options.dupeDir, cwd);
}

// The added separator follows the style of the path: a slash here, a backslash for "C:\TEMP"
// above. The root already ends in one and stays a single character.
TEST(OptionDefaults, HostDirectoriesGetASlashAndTheRootStaysItself) {
  TestHost t;
  t.environment.variables["TEMP"] = "/";
  t.environment.variables["MLDDUPE"] = "/srv/dupes";
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir, "/");
  EXPECT_EQ(options.dupeDir, "/srv/dupes/");
}

// The 103 characters are cut to 78, which leaves no room for a separator, so the length stays at
// 78.
TEST(OptionDefaults, LongTempIsCutTo78) {
  TestHost t;
  t.environment.variables["TEMP"] = std::string("C:\\").append(100, 'T');
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.tempDir.size(), 78u);
}

// One character that is not a digit rejects the whole text, even a leading blank or a trailing
// "s". Leading zeros are harmless, 0 is a real value, and a number too large is held at 999999999
// and not refused.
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

// Unlike the lock wait, 0 is out of range here and a value above 86400 falls back to 60 instead of
// being lowered to the limit. The row of twenty nines is first held at 999999999 while it is read,
// which is still too large. Unset and empty both keep the default without a hint.
TEST(OptionDefaults, MldArcTimeIsWholeSecondsOrTheDefaultWithAHint) {
  const struct {
    const char* value;
    std::uint32_t seconds;
    bool hinted;
  } cases[] = {
      {nullptr, 60, false},
      {"", 60, false},
      {"1", 1, false},
      {"300", 300, false},
      {"86400", 86400, false},
      {"86401", 60, true},
      {"0", 60, true},
      {"-5", 60, true},
      {"1m", 60, true},
      {" 5", 60, true},
      {"$10", 60, true},
      {"99999999999999999999", 60, true},
  };
  for (const auto& c : cases) {
    TestHost t;
    if (c.value != nullptr) t.environment.variables["MLDARCTIME"] = c.value;
    RunOptions options;
    setOptionDefaults(t.host(), options);
    const std::string shown = c.value == nullptr ? "(unset)" : c.value;
    EXPECT_EQ(options.archiverTimeLimitSeconds, c.seconds) << shown;
    EXPECT_EQ(t.screen.errors.size(), c.hinted ? 1u : 0u) << shown;
  }
}

}  // namespace
