// Start-up of the built program on small installations: the banner and usage screen,
// the run summary of a run with nothing to import, the refusals of bad options and the
// ends of a run whose configuration or area file is missing or broken.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/installation_fixture.h"

namespace {

using Rows = std::vector<std::string>;

// Byte 0xFA is the raised dot of code page 437. It stands in a string of its own because a hex
// escape takes in every hex digit after it: written as "\xFA1", the dot before the base number
// would merge with the 1.
const std::string kDot = "\xFA";

// The banner opens every run: an empty row, the title row, the rights row, an empty row.
Rows bannerRows() {
  // RunWithNothingToImportShowsSummaryAreasAndZeroTotals and SummaryNamesPurgingAndWrapping count
  // on exactly four rows here: they read the summary from shown[4] or shown[5] on. A row more or
  // less in the banner moves those indexes too.
  return {
      "",
      "MELDITOR Import 1.10 " + kDot + " June 7, 1996 " + kDot +
          " FILES.BBS to Quorvane 2.99 converter",
      "Copyright (C) 2026 by the MELDITOR developers",
      "",
  };
}

// These rows are compared whole, spelling and spacing included, so a change of the program's text
// must be made here as well. The same rows serve both -? and --help.
Rows usageRows() {
  return {
      "Syntax:  MELDITOR.EXE [arguments]",
      "Valid arguments are:",
      "-A\"???\"  Read from files.bb? in alternate pathspec.",
      "-B\"???\"  Scan/import into file area ???.",
      "-E\"???\"  Change memory swap location to ???.  0=disk 1=EMS 2=XMS",
      "-M\"???\"  Change the directory for dupe file moving to ???.",
      "-P\"???\"  Change default file record flags to ???.",
      "-U\"???\"  Change file uploader (uploaded by) to ???.",
      "-C  Do not skip (use) cd-rom file bases.",
      "-D  Preserve (keep) any files.bb? found after use.",
      "-F  Do not use the file's FILE_ID.DIZ/DESC.SDI.",
      "-I  Ignore all files.bb? extended descriptions.",
      "-K  Normalize all description character casings.",
      "-L  Do not import missing files as offline entries.",
      "-O  Update (refresh) all existing files.",
      "-R  Filter colour or mci codes from descriptions.",
      "-S  Filter 8-bit ascii characters from descriptions.",
      "-T  Enable import activity textual logging.",
      "-V  Purge any duplicate files encountered.",
      "-W  Ignore (do not check) cd-rom area/disk labels.",
      "",
      "Arguements are not case sensitive and can appear in any order.",
      "For complete information, refer to the programme documentation.",
      "-N  Dry run: show what would be done, change nothing.",
  };
}

// Takes its first argument by value and appends to that copy, so the caller's rows stay as they
// were and calls can be nested.
Rows concat(Rows first, const Rows& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Neither area has a list, so a plain run has nothing to import and both totals are 0. The `0B
// before Utilities does not show in the area's row on the console.
const char* kTwoAreas =
    "config data=DATA/ logs=LOGS/\n"
    "drive C\n"
    "shortmsg\n"
    "area UTIL \"`0BUtilities\" dir=FILES/UTIL/ base=UTIL\n"
    "area GAMES \"Games\" dir=FILES/GAMES/ base=GAMES\n";

class StartupTest : public InstallationTest {
 protected:
  // Each test gets its own fresh build, so a test may delete, cut short or lock the configuration
  // files without touching the next one.
  void SetUp() override { build(kTwoAreas); }
};

TEST_F(StartupTest, UsageScreenShowsEveryRowAfterTheBannerAndEndsWithOne) {
  // The banner comes once at start-up and again with the usage screen.
  const Rows expected = concat(concat(bannerRows(), bannerRows()), usageRows());
  // Naming the vector type in the first element lets the compiler deduce the list's type; the
  // others can then be bare braces. The last case puts -? between other options, to show that it
  // is found at any place.
  for (const std::vector<std::string>& parameters :
       {std::vector<std::string>{"-?"}, {"/?"}, {"?"}, {"-T", "-?", "-D"}}) {
    ChildRunResult result = run(parameters);
    EXPECT_EQ(result.exitCode, 1) << parameters[0];
    EXPECT_EQ(rows(result), expected) << parameters[0];
    EXPECT_EQ(result.standardError, "");
  }
  // One of the four runs had -T, which asks for a log, so this also shows that the usage screen
  // comes before any logging.
  EXPECT_FALSE(exists("LOGS/MELDITOR.LOG"));
}

// Pins the limit from both sides with one harmless option repeated: 17 parameters give the usage
// screen and exit code 1, 16 run normally and end with 0. Only the number of them differs.
TEST_F(StartupTest, SeventeenParametersShowTheUsageScreen) {
  ChildRunResult result = run(std::vector<std::string>(17, "-D"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(rows(result), concat(concat(bannerRows(), bannerRows()), usageRows()));

  // Sixteen are still a run.
  ChildRunResult sixteen = run(std::vector<std::string>(16, "-D"));
  EXPECT_EQ(sixteen.exitCode, 0) << sixteen.standardError;
}

TEST_F(StartupTest, RunWithNothingToImportShowsSummaryAreasAndZeroTotals) {
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  Rows shown = rows(result);
  // 13 rows are 4 of banner, 1 naming the host system and 8 compared as rest. It is an ASSERT
  // because the slices and indexes below would run past the end of a shorter list.
  ASSERT_EQ(shown.size(), 13u);

  Rows head(shown.begin(), shown.begin() + 4);
  EXPECT_EQ(head, bannerRows());
  // The host names itself in the DOS form: a name, " v", major and minor.
  const std::regex operating("Operating under [^ ]{1,9} v[0-9]+\\.[0-9]+\\.");
  // This row depends on the machine, so it is matched by pattern and left out of the literal
  // comparison. regex_match must cover the whole row: "Operating under Linux v6.1." passes, a
  // third number after 6.1 does not.
  EXPECT_TRUE(std::regex_match(shown[4], operating)) << shown[4];
  const std::string dupes = path("DUPES").string() + "/";
  const std::string temp = path("TEMP").string() + "/";
  Rows rest(shown.begin() + 5, shown.end());
  // Area names are padded to 40 columns: Utilities is 9 characters and 31 blanks, Games 5 and 35.
  // The row after the directories holds one blank, while the row before the totals is empty; the
  // comparison tells them apart.
  EXPECT_EQ(rest, (Rows{
                      "Duplicate files will be moved to \"" + dupes + "\"",
                      "Temporary working directory is \"" + temp + "\"",
                      " ",
                      "Base #" + kDot + kDot + kDot + kDot + "1: Utilities" + std::string(31, ' '),
                      "Base #" + kDot + kDot + kDot + kDot + "2: Games" + std::string(35, ' '),
                      "",
                      "Number of FILES.BBS records...: 0",
                      "Number of file records written: 0",
                  }));
  EXPECT_FALSE(exists("LOGS/MELDITOR.LOG"));
}

TEST_F(StartupTest, SummaryNamesPurgingAndWrapping) {
  ChildRunResult result = run({"-V", "-X"});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  Rows shown = rows(result);
  // The highest index read below is 8, hence at least nine rows. -V changes the text of row 5 in
  // place, whereas -X adds row 7 and so pushes the one-blank row from 7 to 8.
  ASSERT_GE(shown.size(), 9u);
  EXPECT_EQ(shown[5], "Duplicate files will be purged.");
  EXPECT_EQ(shown[6], "Temporary working directory is \"" + path("TEMP").string() + "/\"");
  EXPECT_EQ(shown[7], "Long (90 char/line) description wrapping enabled.");
  EXPECT_EQ(shown[8], " ");
}

// In the cases below, exit code 1 goes with an argument of the wrong form, 2 with a value or
// combination that is refused, and 3 with an area that is not in the index.
struct BadOption {
  std::vector<std::string> parameters = {};
  Rows lines = {};  // what follows the banner
  int exitCode = 0;
};

TEST_F(StartupTest, BadOptionsShowTheirLinesAndEndWithTheirCode) {
  // The directory really exists, so the -A case that names it is refused for lacking -B and not
  // for a missing path.
  const std::string altDir = path("ALT").string();
  std::filesystem::create_directories(altDir);
  // The -E cases go round the range 0 to 2: 3 is just past it, 007 is numeric but too large (and
  // its lower-case -e is accepted), while x and -1 count as not numeric, since a minus sign is no
  // digit. A path ending in a backslash is refused even when -B is given.
  const std::vector<BadOption> cases = {
      {{"-E\"3\""},
       {"The memory swap location type specified is not valid.",
        "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"},
       2},
      {{"-e\"007\""},
       {"The memory swap location type specified is not valid.",
        "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"},
       2},
      {{"-E\"x\""}, {"The memory swap location type specified is not entirely numeric"}, 2},
      {{"-E\"-1\""}, {"The memory swap location type specified is not entirely numeric"}, 2},
      {{"-BSYSOP"},
       {"ERROR: Invalid argument format encountered",
        "Proper usage example: MELDITOR.EXE -B\"SYSOP\"", "You input: -BSYSOP"},
       1},
      {{"-B\"NOPE\""},
       {"ERROR. . .  The area you specified (NOPE) cannot be found",
        "in the Quorvane FAREAS.IDX.  Check area name, and/or re-compile", "your index files."},
       3},
      {{"-A\"" + altDir + "\""},
       {"You cannot use an alternative files.bb? pathspec and preform a",
        "global toss.  You can only use the alternative files.bb? path",
        "when you specify a base to toss using the /B\"???\" argument."},
       2},
      {{"-A\"C:\\ALT\\\"", "-B\"UTIL\""},
       {"Proper usage example: MELDITOR.EXE -A\"C:\\TEMP!\"", "You input: -A\"C:\\ALT\\\""},
       1},
      {{"-M\"NOWHERE\""},
       {"The directory you specified (NOWHERE) does not", "exist, or is not available."},
       2},
      {{"-P\"FNV"},
       {"ERROR: Invalid argument format encountered",
        "Proper usage example: MELDITOR.EXE -P\"F:N:S:V\"", "You input: -P\"FNV"},
       1},
      {{"-UNight"},
       {"ERROR: Invalid argument format encountered",
        "Proper usage example: MELDITOR.EXE -U\"KLV_System\" (Use _ for spaces)"},
       1},
      // The first bad value ends the run: nothing after it is looked at.
      {{"-E\"9\"", "-BSYSOP"},
       {"The memory swap location type specified is not valid.",
        "Proper usage example: MELDITOR.EXE -E\"1\" (0=disk 1=EMS 2=XMS)"},
       2},
  };
  for (const BadOption& bad : cases) {
    // -T is added to every case so that the check for a missing log after the loop means
    // something: without it no log would be expected anyway.
    ChildRunResult result = run(concat(bad.parameters, {"-T"}));
    EXPECT_EQ(result.exitCode, bad.exitCode) << bad.parameters[0];
    EXPECT_EQ(rows(result), concat(bannerRows(), bad.lines)) << bad.parameters[0];
  }
  // A refused option ends the run before anything is logged or written.
  EXPECT_FALSE(exists("LOGS/MELDITOR.LOG"));
  EXPECT_FALSE(exists("DATA/UTIL.FB"));
}

TEST_F(StartupTest, MissingConfigurationEndsWithOne) {
  std::filesystem::remove(path("DATA/CONFIG.QV"));
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 1);
  // The banner is still expected, since it is shown before the configuration is looked for.
  EXPECT_EQ(rows(result), concat(bannerRows(), {"Cannot locate the CONFIG.QV data file."}));
}

TEST_F(StartupTest, ReadOnlyConfigurationCountsAsMissing) {
  // Without a perm_options argument the call replaces the whole mode, so no write permission is
  // left for owner, group or others. The file can still be read, yet the run must answer as if it
  // were gone.
  std::filesystem::permissions(path("DATA/CONFIG.QV"),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(rows(result), concat(bannerRows(), {"Cannot locate the CONFIG.QV data file."}));
}

TEST_F(StartupTest, ShortConfigurationEndsWithDiskReadError) {
  const std::string whole = readFile("DATA/CONFIG.QV");
  // Pins the full length, so that 7075 below is exactly one byte short. If the configuration
  // record changes size, both numbers must change together.
  ASSERT_EQ(whole.size(), 7076u);
  for (std::size_t length : {std::size_t{0}, std::size_t{100}, std::size_t{7075}}) {
    writeFile("DATA/CONFIG.QV", whole.substr(0, length));
    ChildRunResult result = run({});
    EXPECT_EQ(result.exitCode, 100) << length;
    // The error goes to standard error alone, as one line; standard output ends with the banner.
    EXPECT_EQ(rows(result), bannerRows()) << length;
    const std::string& error = result.standardError;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("CONFIG.QV"), std::string::npos) << error;
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    EXPECT_NE(error.find("100"), std::string::npos) << error;
  }
}

TEST_F(StartupTest, MissingAreaFileShowsTheAccessErrorBoxAndEndsWithOne) {
  std::filesystem::remove(path("DATA/FAREAS.DAT"));
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 1);
  const std::string blanks(17, ' ');
  // The box is drawn with code page 437 line bytes: 0xB3 upright, 0xC4 level, the others its
  // corners.
  const std::string bar = "\xB3";
  std::string horizontal41;
  for (int i = 0; i < 41; ++i) horizontal41 += "\xC4";
  Rows shown = rows(result);
  // 16 rows are 4 of banner, 4 of summary and 8 of box with its empty rows. Inside, the box is 43
  // wide: 41 + 2 line bytes, or 12 + 18 + 13 for the title. When the blanks do not divide evenly,
  // the odd one goes to the right.
  ASSERT_EQ(shown.size(), 16u);
  EXPECT_EQ(Rows(shown.begin() + 8, shown.end()),
            (Rows{
                "",
                blanks + "\xDA" + horizontal41 + "\xC4\xC4\xBF",
                blanks + bar + std::string(12, ' ') + "File Access Error!" + std::string(13, ' ') +
                    bar,
                blanks + bar + std::string(43, ' ') + bar,
                blanks + bar + std::string(11, ' ') + "Unable to Read From:" +
                    std::string(12, ' ') + bar,
                blanks + bar + std::string(16, ' ') + "FAREAS.DAT" + std::string(17, ' ') + bar,
                blanks + "\xC0" + horizontal41 + "\xC4\xC4\xD9",
                "",
            }));
  // The box ends the run before the last-run note.
  EXPECT_EQ(readFile("DATA/SHORTMSG.DAT"), "");
}

}  // namespace

// --help and --version of both programs, in an empty directory with no QUORVANE: answered
// before any installation is looked for, on standard output, with exit code 0. -? still
// needs CONFIG.QV first.
class NoInstallationTest : public InstallationTest {
 protected:
  // Used in place of run(), whose environment points at an installation. PATH leads to the empty
  // test root, so nothing can be found through it.
  ChildRunResult runBare(const std::string& program, const std::vector<std::string>& arguments) {
    ChildRunRequest request;
    request.program = program;
    request.arguments = arguments;
    request.workingDirectory = root().string();
    request.environment["PATH"] = root().string();
    request.timeoutSeconds = 30;
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started) << program;
    return result;
  }
  // Lets one expected text with plain line feeds serve also where the program ends its lines in CR
  // LF. It removes each carriage return in the text, not just those at line ends.
  static std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
  }
};

TEST_F(NoInstallationTest, HelpAndVersionNeedNoInstallation) {
  // This fixture never calls build(), so the root starts empty. Together with the same check after
  // the loops, it shows that none of these runs left a file behind, not even those with -T.
  ASSERT_TRUE(std::filesystem::is_empty(root()));
  const std::string version = MELDITOR_VERSION;
  EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
  struct Case {
    std::vector<std::string> arguments;
    Rows shown;
  };
  // One banner here, against two for -?: --help is answered without the start-up banner being
  // shown first.
  const Rows help = concat(bannerRows(), usageRows());
  // The cases show that both options are found at any place among others, and that --help wins
  // even when --version comes before it.
  for (const Case& c : {Case{{"--help"}, help}, Case{{"-T", "--help", "-D"}, help},
                        Case{{"--version", "--help"}, help},
                        Case{{"--version"}, {"melditor " + version}},
                        Case{{"-T", "--version"}, {"melditor " + version}}}) {
    ChildRunResult result = runBare(MELDITOR_BINARY, c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[0];
    EXPECT_EQ(rows(result), c.shown) << c.arguments[0];
    EXPECT_EQ(result.standardError, "") << c.arguments[0];
  }
  const std::string usage =
      "usage: mldview [--data DIR] areas | list AREA | index | check\n"
      "       mldview [--data DIR] export AREA [-o FILE]\n"
      "       mldview [--data DIR] allfiles [--since DATE|DAYS] [--utf8] [-o FILE]\n"
      "       mldview [--data DIR] html DIR\n"
      "       mldview [--data DIR] unlisted AREA [-o FILE] | samefiles [AREA]\n"
      "       mldview --help | --version\n";
  // --help is answered although list lacks its AREA, and --version although no DATA directory
  // exists, so neither the command nor the directory is checked first.
  for (const auto& [arguments, output] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--help"}, usage},
           {{"list", "--help"}, usage},
           {{"--version", "--help"}, usage},
           {{"--version"}, "mldview " + version + "\n"},
           {{"--data", "DATA", "check", "--version"}, "mldview " + version + "\n"}}) {
    ChildRunResult result = runBare(MLDVIEW_BINARY, arguments);
    EXPECT_EQ(result.exitCode, 0) << arguments[0];
    EXPECT_EQ(withoutCarriageReturns(result.standardOutput), output) << arguments[0];
    EXPECT_EQ(result.standardError, "") << arguments[0];
  }
  EXPECT_TRUE(std::filesystem::is_empty(root()));

  // Without them, both programs look for the installation and find none.
  ChildRunResult usageScreen = runBare(MELDITOR_BINARY, {"-?"});
  EXPECT_EQ(usageScreen.exitCode, 1);
  EXPECT_NE(usageScreen.standardOutput.find("CONFIG.QV"), std::string::npos)
      << usageScreen.standardOutput;
  // No usage rows may appear: unlike --help, -? gets no further than the search for the
  // configuration.
  EXPECT_EQ(usageScreen.standardOutput.find("Syntax:"), std::string::npos);
  ChildRunResult view = runBare(MLDVIEW_BINARY, {"areas"});
  // The two programs report this differently: melditor ends with 1 and names the file on standard
  // output, mldview ends with 2 and writes to standard error.
  EXPECT_EQ(view.exitCode, 2);
  EXPECT_NE(view.standardError.find("cannot locate CONFIG.QV"), std::string::npos)
      << view.standardError;
}
