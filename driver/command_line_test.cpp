/*
 * Runs the command-line parser on a fake host and checks the exit code, the screen lines and the
 * option fields it leaves. The fixture writes a small area index and points the configuration at
 * it; parse() then hands over the parameters and turns the outcome into a number. Refusals are
 * driven by a table of bad parameter lists, while accepted values, switches and ignored parameters
 * have tests of their own. Within one test the options outlive each parse, so a later parse starts
 * from what the earlier ones set.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "records/area_index_record.h"
#include "testkit/fake_host.h"
#include "tests/run_stop_code.h"
#include "support/text_helpers.h"

namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.dataDir = t.path("DATA") + "/";
    // LONGNAME fills the eight letters that a longer name on the command line is cut to. GONE is
    // in the index with -1, so finding its name is not enough: the row for "gone" expects the same
    // refusal as a name that is not there.
    writeAreaIndex({{"SYSOP", 4}, {"UPLOADS", 7}, {"LONGNAME", 9}, {"GONE", -1}});
    // The fixture never calls setOptionDefaults, so the directories that would come from the
    // environment are set here by hand.
    options.tempDir = t.path("") ;
    options.dupeDir = options.tempDir;
  }

  void writeAreaIndex(const std::vector<AreaIndexRecord>& records) {
    std::string bytes;
    for (const AreaIndexRecord& record : records) {
      // A fresh zeroed buffer for each record, so that bytes the encoder leaves alone cannot carry
      // over from the record before.
      std::array<std::uint8_t, AreaIndexRecord::kSize> buffer = {};
      encodeAreaIndexRecord(record, buffer);
      // The length is given because a record may hold zero bytes, at which an append of a plain C
      // string would stop.
      bytes.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    }
    t.writeFile("DATA/FAREAS.IDX", bytes);
  }

  // Parses the parameters; the exit code it stopped the run with, or -1 when it went on.
  int parse(std::vector<std::string> params) {
    t.environment.params = std::move(params);
    return stopCode(parseCommandLine(t.host(), options, config));
  }

  // Drops the blank lines at the end of the screen and keeps those before or between the text, so
  // an expected list need only name what was written. The emptiness test has to come first in the
  // loop, since back() on an empty vector is undefined.
  std::vector<std::string> lines() const {
    std::vector<std::string> all = t.screen.lines();
    while (!all.empty() && all.back().empty()) all.pop_back();
    return all;
  }

  TestHost t;
  RunOptions options;
  HostConfig config;
};

// One refused command line. An '@' in params or in lines stands for the test root, which is known
// only once the test runs.
struct Refusal {
  std::vector<std::string> params;
  int exitCode;
  std::vector<std::string> lines;
};

// WithParamInterface is used instead of TestWithParam because CommandLineTest already derives from
// ::testing::Test, and a second copy of that base would not do.
class CommandLineRefusalTest : public CommandLineTest,
                               public ::testing::WithParamInterface<Refusal> {};

TEST_P(CommandLineRefusalTest, WritesItsLinesAndEndsWithItsCode) {
  const Refusal& refusal = GetParam();
  std::vector<std::string> params;
  for (std::string p : refusal.params) {
    // Searches from the start after each replacement, so the loop ends only as long as the root's
    // path holds no '@' of its own. "-A\"@DATA\"" comes out naming the DATA directory that the
    // fixture filled.
    for (std::size_t at; (at = p.find("@")) != std::string::npos;) p.replace(at, 1, t.path(""));
    params.push_back(p);
  }
  EXPECT_EQ(parse(params), refusal.exitCode);
  std::vector<std::string> expected;
  for (std::string line : refusal.lines) {
    for (std::size_t at; (at = line.find("@")) != std::string::npos;) line.replace(at, 1, t.path(""));
    expected.push_back(line);
  }
  EXPECT_EQ(lines(), expected);
}

// The rows sit at the edges of each check. -E"007" reads as 7, outside 0 to 2, while "02" is
// accepted elsewhere as 2; -E"-1" gets the other message because a minus is no digit. -BSYSOP has
// no quote and earns the ERROR line, while -B" has one quote and gets only the usage lines. -A
// refuses the closing separator that -M takes off, and refuses even an existing directory when no
// -B goes with it.
INSTANTIATE_TEST_SUITE_P(
    BadValues, CommandLineRefusalTest,
    ::testing::Values(
        Refusal{{"-E\"3\""}, 2,
                {"The memory swap location type specified is not valid.",
                 "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"}},
        Refusal{{"-E\"007\""}, 2,
                {"The memory swap location type specified is not valid.",
                 "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"}},
        Refusal{{"-E\"-1\""}, 2, {"The memory swap location type specified is not entirely numeric"}},
        Refusal{{"-BSYSOP"}, 1,
                {"ERROR: Invalid argument format encountered",
                 "Proper usage example: MELDITOR.EXE -B\"SYSOP\"", "You input: -BSYSOP"}},
        Refusal{{"-B\""}, 1, {"Proper usage example: MELDITOR.EXE -B\"SYSOP\"", "You input: -B\""}},
        Refusal{{"-Ux"}, 1,
                {"Proper usage example: MELDITOR.EXE -U\"KLV_System\" (Use _ for spaces)"}},
        Refusal{{"-Pabc"}, 1,
                {"ERROR: Invalid argument format encountered",
                 "Proper usage example: MELDITOR.EXE -P\"F:N:S:V\"", "You input: -Pabc"}},
        Refusal{{"-M\"NOWHERE\""}, 2,
                {"The directory you specified (NOWHERE) does not", "exist, or is not available."}},
        Refusal{{"-M\"\""}, 2, {"The directory you specified () does not", "exist, or is not available."}},
        // The one trailing separator goes before the directory test, so a lone one
        // leaves an empty path, which no change of directory accepts.
        Refusal{{"-M\"\\\""}, 2,
                {"The directory you specified (\\) does not", "exist, or is not available."}},
        Refusal{{"-M\"/\""}, 2, {"The directory you specified (/) does not", "exist, or is not available."}},
        Refusal{{"-A\"@DATA/\""}, 1,
                {"Proper usage example: MELDITOR.EXE -A\"C:\\TEMP!\"", "You input: -A\"@DATA/\""}},
        Refusal{{"-A\"C:\\TEMP\\\""}, 1,
                {"Proper usage example: MELDITOR.EXE -A\"C:\\TEMP!\"", "You input: -A\"C:\\TEMP\\\""}},
        Refusal{{"-A\"NOWHERE\""}, 2,
                {"The directory you specified (NOWHERE) does not", "exist, or is not available."}},
        Refusal{{"-A\"@DATA\""}, 2,
                {"You cannot use an alternative files.bb? pathspec and preform a",
                 "global toss.  You can only use the alternative files.bb? path",
                 "when you specify a base to toss using the /B\"???\" argument."}},
        Refusal{{"-B\"NOPE\""}, 3,
                {"ERROR. . .  The area you specified (NOPE) cannot be found",
                 "in the Quorvane FAREAS.IDX.  Check area name, and/or re-compile",
                 "your index files."}},
        Refusal{{"-B\"gone\""}, 3,
                {"ERROR. . .  The area you specified (gone) cannot be found",
                 "in the Quorvane FAREAS.IDX.  Check area name, and/or re-compile",
                 "your index files."}},
        // The first bad option decides; nothing after it is looked at.
        Refusal{{"-E\"9\"", "-BSYSOP"}, 2,
                {"The memory swap location type specified is not valid.",
                 "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"}}));

TEST_F(CommandLineTest, MissingAreaIndexEndsWithCodeThree) {
  std::filesystem::remove(t.path("DATA/FAREAS.IDX"));
  EXPECT_EQ(parse({"-B\"SYSOP\""}), 3);
  // An unknown area name ends with code 3 as well, so only the text tells the two cases apart.
  EXPECT_EQ(lines(), std::vector<std::string>{"Error. . .  Cannot locate or access FAREAS.IDX"});
}

TEST_F(CommandLineTest, UsageScreenForQuestionMarkFirstParameterOrTooManyParameters) {
  // Seventeen is the first count past the limit. In the last list -E"9" would end with 2 if it
  // were reached, so the expected 1 shows that "-?" stops the parse where it stands.
  for (auto params : {std::vector<std::string>{"-?"}, std::vector<std::string>{"/?"},
                      std::vector<std::string>{"?"}, std::vector<std::string>(17, "x"),
                      std::vector<std::string>{"-T", "-?", "-E\"9\""}}) {
    // A new host for each list, so the usage text found below was written by this pass and not by
    // an earlier one.
    TestHost fresh;
    fresh.environment.params = params;
    RunOptions o;
    EXPECT_EQ(stopCode(parseCommandLine(fresh.host(), o, config)), 1);
    EXPECT_NE(fresh.screen.text().find("Syntax:  MELDITOR.EXE [arguments]"), std::string::npos);
  }
}

TEST_F(CommandLineTest, SixteenParametersAreAccepted) {
  // Sixteen is the highest count accepted, and repeating a switch is no error: -T just sets the
  // same flag again.
  EXPECT_EQ(parse(std::vector<std::string>(16, "-T")), -1);
  EXPECT_EQ(options.loggingOn, 1);
}

TEST_F(CommandLineTest, ValueOptionsAreTakenFromBetweenTheQuotes) {
  ASSERT_EQ(parse({"-e\"2\""}), -1);
  EXPECT_EQ(options.swapType, 2);
  ASSERT_EQ(parse({"/E\"02\""}), -1);
  EXPECT_EQ(options.swapType, 2);
  // An empty value counts as 0 and is no refusal. The 2 left by the parse before makes the change
  // visible.
  ASSERT_EQ(parse({"-E\"\""}), -1);
  EXPECT_EQ(options.swapType, 0);
  ASSERT_EQ(parse({"-U\"Night_Owl\""}), -1);
  EXPECT_EQ(options.uploaderName, "Night Owl");
  ASSERT_EQ(parse({"-U\"\""}), -1);
  EXPECT_EQ(options.uploaderName, "");
  // The name is cut to 36 characters after its underscores become blanks, so the result ends in
  // the blank that follows "goes".
  ASSERT_EQ(parse({"-U\"A_very_long_uploader_name_that_goes_past_36\""}), -1);
  EXPECT_EQ(options.uploaderName, "A very long uploader name that goes ");
  // S has no part in this sum: "s" alone leaves it at 0, and F:N:S:V brings it to 3.
  ASSERT_EQ(parse({"-P\"s\""}), -1);
  EXPECT_EQ(options.defaultFlagF + options.defaultFlagN + options.defaultFlagV, 0);
  ASSERT_EQ(parse({"-P\"F:N:S:V\""}), -1);
  EXPECT_EQ(options.defaultFlagF + options.defaultFlagN + options.defaultFlagV, 3);
  ASSERT_EQ(parse({"-M\"" + t.path("DATA") + "\""}), -1);
  EXPECT_EQ(options.dupeDir, t.path("DATA") + separatorFor(t.path("DATA")));
}

TEST_F(CommandLineTest, DriveRootsAreDirectories) {
  // Only C: is mapped, to the DATA directory. "C:\" and "C:" must both end up as "C:\", and D:,
  // which has no mapping, must be refused.
  t.setDrives("C=@/DATA");
  ASSERT_EQ(parse({"-M\"C:\\\""}), -1);
  EXPECT_EQ(options.dupeDir, "C:\\");
  ASSERT_EQ(parse({"-M\"C:\""}), -1);
  EXPECT_EQ(options.dupeDir, "C:\\");
  EXPECT_EQ(parse({"-M\"D:\\\""}), 2);
}

TEST_F(CommandLineTest, AreaNamesAreFoundIgnoringCaseByTheirFirstEightLetters) {
  ASSERT_EQ(parse({"-B\"sysop\""}), -1);
  EXPECT_EQ(options.singleArea, 4);
  // Cut to eight letters this is LongName, which matches LONGNAME without regard to case.
  ASSERT_EQ(parse({"-B\"LongNameOfArea\""}), -1);
  EXPECT_EQ(options.singleArea, 9);
}

TEST_F(CommandLineTest, AlternateListDirectoryWithAreaGetsItsSeparator) {
  // -A stands before -B here and is still accepted, so whether an area was named cannot be judged
  // from the parameters read before -A.
  ASSERT_EQ(parse({"-A\"" + t.path("DATA") + "\"", "-B\"UPLOADS\""}), -1);
  EXPECT_EQ(options.altListDir, t.path("DATA") + separatorFor(t.path("DATA")));
  EXPECT_EQ(options.singleArea, 7);
}

TEST_F(CommandLineTest, SwitchesSetTheirFlags) {
  // Fifteen switches, within the limit of sixteen, and one check below for each. Some turn a
  // setting on and others turn one off, so the expected values are a mix of 1 and 0. The "/d"
  // covers the other lead character and a small letter.
  ASSERT_EQ(parse({"-C", "/d", "-F", "-H", "-I", "-K", "-L", "-O", "-R", "-S", "-T", "-V", "-W",
                   "-X", "-Z"}),
            -1);
  EXPECT_EQ(options.useCdRomAreas, 1);
  EXPECT_EQ(options.purgeLists, 0);
  EXPECT_EQ(options.useArchiveDesc, 0);
  EXPECT_EQ(options.writeShortMsg, 0);
  EXPECT_EQ(options.ignoreExtDesc, 1);
  EXPECT_EQ(options.normalizeCase, 1);
  EXPECT_EQ(options.importMissing, 0);
  EXPECT_EQ(options.refreshExisting, 1);
  EXPECT_EQ(options.keepColourCodes, 0);
  EXPECT_EQ(options.keepHighAscii, 0);
  EXPECT_EQ(options.loggingOn, 1);
  EXPECT_EQ(options.moveDupes, 0);
  EXPECT_EQ(options.checkCdLabels, 0);
  EXPECT_EQ(options.wrapLongLines, 1);
  EXPECT_FALSE(options.directVideo);
  // The setting has to reach the screen device too, not just the options.
  EXPECT_FALSE(t.screen.directVideo);
}

TEST_F(CommandLineTest, OddParametersAreIgnored) {
  // These bytes are negative where char is signed, so a letter lookup that used them unconverted
  // would go out of range.
  std::string high = "-\xE9\xFF\x80";
  // A dash followed by 299 T's. Only the first letter after the dash counts, so it acts as -T,
  // which is why loggingOn is 1 at the end.
  std::string longOne(300, 'T');
  longOne[0] = '-';
  ASSERT_EQ(parse({"-", "/", "", "plain", high, "-Q", longOne, "-"}), -1);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(options.loggingOn, 1);
}

// A malformed value is told apart by the parse itself, not by the text it would give: a
// value with blanks, which one parameter can hold here, is taken whatever it reads.
TEST_F(CommandLineTest, AnyTextBetweenTheQuotesIsAValue) {
  ASSERT_EQ(parse({"-U\"zZz ARG NO GOOD zZz\""}), -1);
  EXPECT_EQ(options.uploaderName, "zZz ARG NO GOOD zZz");
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(extractOptionValue(t.host(), "-U\"x y\""), PString<84>("x y"));
  // Nothing between two quotes is a value, the empty one; a single quote or none at all is no
  // value. Callers must test the optional itself and not whether the text is empty.
  EXPECT_EQ(extractOptionValue(t.host(), "-U\"\""), PString<84>(""));
  EXPECT_EQ(extractOptionValue(t.host(), "-U\""), std::nullopt);
  EXPECT_EQ(extractOptionValue(t.host(), "-Uabc"), std::nullopt);
}

TEST_F(CommandLineTest, LongValuesAreCutTo84CharactersBeforeTheQuotesAreSeen) {
  // The closing quote lies past character 84, so the value is malformed.
  std::string value = "-U\"" + std::string(90, 'a') + "\"";
  // The parameter has 94 characters: three up to the opening quote, 90 letters and the closing
  // quote. Cut to 84 it keeps 81 letters and no closing quote. The longest value that survives
  // whole has 80 letters, since 3 + 80 + 1 = 84.
  EXPECT_EQ(parse({value}), 1);
}

}  // namespace
