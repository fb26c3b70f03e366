/*
 * Checks what the run options hold once the environment has been read. One test covers the fixed
 * defaults; three tables cover the directories, the lock wait and the archivers' time limit. Each
 * table case sets its variables in a new fake host, calls setOptionDefaults on fresh options and
 * compares the fields, with a null pointer leaving the variable unset.
 */
#include "driver/option_defaults.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testkit/fake_host.h"
#include "support/text_helpers.h"

namespace {

TEST(OptionDefaults, OtherFieldsTakeTheirDefaultsAndTheUploaderIsKept) {
  TestHost t;
  t.environment.variables["TEMP"] = "C:\\TEMP";
  t.environment.variables["MLDDUPE"] = "C:\\DUPES";
  RunOptions options;
  // Set before the call, because setOptionDefaults replaces the whole structure and puts back only
  // this field.
  options.uploaderName = "MLD 1.10";
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.uploaderName, "MLD 1.10");
  // The unset list directory is the text "-1", whereas the unset area and swap type below are the
  // number -1.
  EXPECT_EQ(options.altListDir, "-1");
  EXPECT_EQ(options.singleArea, -1);
  EXPECT_EQ(options.swapType, -1);
  EXPECT_EQ(options.moveDupes, 1);
  EXPECT_EQ(options.checkCdLabels, 1);
}

// An unset variable is nullptr; kCurrentDirectory stands for the host's current directory
// with its separator.
constexpr const char* kCurrentDirectory = "<current directory>";

struct DirectoryCase {
  const char* name;
  const char* temp;
  const char* dupe;
  std::string tempDir;
  std::string dupeDir;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

class OptionDefaultsDirectories : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(OptionDefaultsDirectories, EndInASeparator) {
  const DirectoryCase& c = GetParam();
  TestHost t;
  if (c.temp != nullptr) t.environment.variables["TEMP"] = c.temp;
  if (c.dupe != nullptr) t.environment.variables["MLDDUPE"] = c.dupe;
  RunOptions options;
  setOptionDefaults(t.host(), options);
  // The test root is known only at run time, so the table holds a marker and the real directory is
  // put in its place here.
  const std::string cwd = t.root().string() + separatorFor(t.root().string());
  EXPECT_EQ(options.tempDir, c.tempDir == kCurrentDirectory ? cwd : c.tempDir);
  EXPECT_EQ(options.dupeDir, c.dupeDir == kCurrentDirectory ? cwd : c.dupeDir);
}

// The separator follows the style of the path: a backslash after C:\TEMP, a slash after
// /srv/dupes, and none after "/", which already ends in one. In the long case "C:\" and 75 T's
// fill all 78 places, so the separator finds no room. MLDDUPE is unset there and the duplicate
// directory takes the same cut text.
INSTANTIATE_TEST_SUITE_P(
    Environment, OptionDefaultsDirectories,
    ::testing::Values(
        DirectoryCase{"DupeDirectoryFromMldDupeGetsItsSeparator", "C:\\TEMP", "C:\\DUPES",
                      "C:\\TEMP\\", "C:\\DUPES\\"},
        DirectoryCase{"WithoutTempAndMldDupeBothAreTheCurrentDirectory", nullptr, nullptr,
                      kCurrentDirectory, kCurrentDirectory},
        DirectoryCase{"HostDirectoriesGetASlashAndTheRootStaysItself", "/", "/srv/dupes", "/",
                      "/srv/dupes/"},
        // Cut to 78, the text has no room left for a separator.
        DirectoryCase{"LongTempIsCutTo78",
                      "C:\\TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"
                      "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT",
                      nullptr,
                      std::string("C:\\") + std::string(75, 'T'),
                      std::string("C:\\") + std::string(75, 'T')}),
    [](const ::testing::TestParamInfo<DirectoryCase>& caseInfo) {
      // googletest accepts only letters, digits and underscores in these names and needs them
      // unique within the suite, so each case is named as one word.
      return std::string(caseInfo.param.name);
    });

// MLDLOCKWAIT: whole seconds, else sixty.
struct LockWaitCase {
  const char* name;
  const char* value;  // nullptr: unset
  std::uint32_t seconds;
};

void PrintTo(const LockWaitCase& c, std::ostream* out) { *out << c.name; }

class OptionDefaultsLockWait : public ::testing::TestWithParam<LockWaitCase> {};

TEST_P(OptionDefaultsLockWait, IsWholeSecondsFromMldLockWaitElseSixty) {
  const LockWaitCase& c = GetParam();
  TestHost t;
  if (c.value != nullptr) t.environment.variables["MLDLOCKWAIT"] = c.value;
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.lockWaitSeconds, c.seconds);
}

// One character that is no decimal digit, be it a sign, point, blank or unit, rejects the whole
// text and leaves 60. Zero is a real value here and means no wait. Too large a number is not
// rejected but held at 999999999, a cap applied after each digit so that the sum cannot overflow.
INSTANTIATE_TEST_SUITE_P(
    Values, OptionDefaultsLockWait,
    ::testing::Values(LockWaitCase{"Unset", nullptr, 60}, LockWaitCase{"Empty", "", 60},
                      LockWaitCase{"Zero", "0", 0}, LockWaitCase{"One", "1", 1},
                      LockWaitCase{"LeadingZeros", "007", 7}, LockWaitCase{"Negative", "-1", 60},
                      LockWaitCase{"Fraction", "1.5", 60},
                      LockWaitCase{"LeadingBlank", " 5", 60},
                      LockWaitCase{"WithAUnit", "5s", 60},
                      LockWaitCase{"HeldFarBeyondAnyWait", "99999999999999", 999999999}),
    [](const ::testing::TestParamInfo<LockWaitCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

// MLDARCTIME: whole seconds from 1 to a day, else the default with a hint.
struct ArcTimeCase {
  const char* name;
  const char* value;  // nullptr: unset
  std::uint32_t seconds;
  // Whether exactly one line is expected on the error stream; otherwise there must be none.
  bool hinted;
};

void PrintTo(const ArcTimeCase& c, std::ostream* out) { *out << c.name; }

class OptionDefaultsArcTime : public ::testing::TestWithParam<ArcTimeCase> {};

TEST_P(OptionDefaultsArcTime, IsWholeSecondsOrTheDefaultWithAHint) {
  const ArcTimeCase& c = GetParam();
  TestHost t;
  if (c.value != nullptr) t.environment.variables["MLDARCTIME"] = c.value;
  RunOptions options;
  setOptionDefaults(t.host(), options);
  EXPECT_EQ(options.archiverTimeLimitSeconds, c.seconds);
  EXPECT_EQ(t.screen.errors.size(), c.hinted ? 1u : 0u);
}

// The range runs from 1 to 86400, so 86401 falls back to 60 with a hint, and so does 0, which the
// lock wait accepts. An empty value is treated as unset and gets no hint. The twenty nines are
// held at 999999999 while being read, still above the limit, so they too end at the default
// instead of wrapping round to some small number.
INSTANTIATE_TEST_SUITE_P(
    Values, OptionDefaultsArcTime,
    ::testing::Values(ArcTimeCase{"Unset", nullptr, 60, false},
                      ArcTimeCase{"Empty", "", 60, false}, ArcTimeCase{"One", "1", 1, false},
                      ArcTimeCase{"FiveMinutes", "300", 300, false},
                      ArcTimeCase{"ADay", "86400", 86400, false},
                      ArcTimeCase{"MoreThanADay", "86401", 60, true},
                      ArcTimeCase{"Zero", "0", 60, true}, ArcTimeCase{"Negative", "-5", 60, true},
                      ArcTimeCase{"WithAUnit", "1m", 60, true},
                      ArcTimeCase{"LeadingBlank", " 5", 60, true},
                      ArcTimeCase{"NoDigit", "$10", 60, true},
                      ArcTimeCase{"Overflowing", "99999999999999999999", 60, true}),
    [](const ::testing::TestParamInfo<ArcTimeCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

}  // namespace
