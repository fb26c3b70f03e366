// The hint lines for a sysop's mistakes on the way into a run, through the built program:
// the command line as a shell hands it over, CONFIG.QV missing when the usage screen is
// asked for, a temporary directory the run cannot work in, a command processor that
// cannot start and a lock wait that is no number. Each is one line on standard error, and
// the run's own lines and exit code stay what they are without it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string>;

const std::string kHint = "MELDITOR: hint: ";

const char* kTwoAreas = R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.TXT "a"
list FILES.BBS
A.TXT   a text
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
)";

bool hasRow(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

class StartupHints : public InstallationTest {
 protected:
  // A fresh installation in place of whatever an earlier case left.
  void rebuild(const std::string& description) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root())) {
      if (!entry.is_symlink()) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      }
      fs::remove_all(entry.path());
    }
    build(description);
  }
};

TEST_F(StartupHints, UsageAskedForWithoutConfigQvTellsHowToPointQuorvaneAtIt) {
  build(kTwoAreas);
  fs::create_directories(path("ELSEWHERE"));
#if defined(_WIN32)
  const std::string example = "set QUORVANE=D:\\BBS\\DATA, then melditor -?";
#else
  const std::string example = "QUORVANE=/srv/bbs/data melditor -?";
#endif
  const std::string fix =
      "; set QUORVANE to the directory that holds it, for example " + example + "\n";
  struct Case {
    Words parameters;
    std::string quorvane;  // empty: unset
    std::string hint;      // empty: none
  };
  const std::string elsewhere = path("ELSEWHERE").string();
  const std::vector<Case> cases = {
      {{"-?"}, "", "neither the current directory nor PATH holds it"},
      {{"-T", "/?"}, "", "neither the current directory nor PATH holds it"},
      {{"?"}, elsewhere, "QUORVANE=" + elsewhere + " holds none"},
      // Without the usage screen asked for, the refusal stands alone as before.
      {{"-T"}, "", ""},
  };
  for (const Case& c : cases) {
    ChildRunResult result = run(c.parameters, {{"QUORVANE", c.quorvane}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(hasRow(rows(result), "Cannot locate the CONFIG.QV data file."))
        << result.standardOutput;
    EXPECT_EQ(result.standardError,
              c.hint.empty() ? "" : kHint + "the usage screen comes once CONFIG.QV is read, and " +
                                        c.hint + fix)
        << c.parameters.back();
  }
}

TEST_F(StartupHints, AValueWhoseQuotesTheShellTookAwayGetsTheFormToType) {
  build(kTwoAreas);
  struct Case {
    std::string parameter;
    std::string typed;           // the form the hint gives a POSIX shell; empty: no hint
    std::string typedInCmdExe;   // the form for cmd.exe and the C run-time's parser
    bool formatError;            // the "Invalid argument format" line is shown
  };
  const std::vector<Case> cases = {
      {"-BUTIL", "'-B\"UTIL\"'", "\"-B\\\"UTIL\\\"\"", true},
      {"/bgames", "'/b\"games\"'", "\"/b\\\"games\\\"\"", true},
      {"-UNight_Owl", "'-U\"Night_Owl\"'", "\"-U\\\"Night_Owl\\\"\"", true},
      // too short for the format line, refused all the same
      {"-PF", "'-P\"F\"'", "\"-P\\\"F\\\"\"", false},
      {"-E1", "'-E\"1\"'", "\"-E\\\"1\\\"\"", false},
      {"-MO'Neil", "'-M\"O'\\''Neil\"'", "\"-M\\\"O'Neil\\\"\"", true},
      // A quote the shell left: no quotes were taken away.
      {"-B\"UTIL", "", "", true},
  };
#if defined(_WIN32)
  const std::string why =
      "which the command line takes away unless each is written as \\\": type ";
#else
  const std::string why = "which the shell takes away unless the whole option is in single "
                          "quotes: type ";
#endif
  for (const Case& c : cases) {
#if defined(_WIN32)
    const std::string& typed = c.typedInCmdExe;
#else
    const std::string& typed = c.typed;
#endif
    ChildRunResult result = run({c.parameter});
    EXPECT_EQ(result.exitCode, 1) << c.parameter;
    const std::vector<std::string> shown = rows(result);
    EXPECT_EQ(hasRow(shown, "ERROR: Invalid argument format encountered"), c.formatError)
        << c.parameter;
    // -U's refusal is its usage example alone.
    EXPECT_EQ(hasRow(shown, "You input: " + c.parameter), c.parameter[1] != 'U');
    EXPECT_EQ(result.standardError,
              typed.empty() ? ""
                            : kHint + "the value of " + c.parameter.substr(0, 2) +
                                  " goes in double quotes, " + why + typed + "\n")
        << c.parameter;
  }
}

// cmd.exe hands a POSIX shell's single quotes over: '-B"UTIL"' from a Linux example arrives
// as '-BUTIL'. Passed over, it would toss every area; the run is refused with the form to
// type instead. Under a POSIX shell such a word was quoted so on purpose and is passed over.
TEST_F(StartupHints, AnOptionInAPosixShellsSingleQuotesIsRefusedWithTheFormToType) {
  build(kTwoAreas);
  struct Case {
    std::string word;         // as the program receives it
    std::string typed;        // the form the hint gives; empty: no refusal
    std::string usage;        // the refusal's usage example; empty: none
  };
#if defined(_WIN32)
  const std::string values = " and keeps a double quote only when it is written as \\\"";
  const std::vector<Case> cases = {
      {"'-BUTIL'", "\"-B\\\"UTIL\\\"\"", "-B\"SYSOP\""},
      {"'-B\"UTIL\"'", "\"-B\\\"UTIL\\\"\"", "-B\"SYSOP\""},
      {"-B'UTIL'", "\"-B\\\"UTIL\\\"\"", "-B\"SYSOP\""},
      {"'/bgames'", "\"/b\\\"games\\\"\"", "-B\"SYSOP\""},
      {"'-MC:\\DUPES\\'", "\"-M\\\"C:\\DUPES\\\\\\\"\"", "-D\"C:\\DUPES\\\""},
      {"'-UNight_Owl'", "\"-U\\\"Night_Owl\\\"\"", ""},
      {"'-N'", "-N", ""},
      {"'-t", "-t", ""},
      // No option of this program, and no option at all: passed over as before.
      {"'-Q'", "", ""},
      {"'UTIL'", "", ""},
  };
#else
  const std::string values;
  const std::vector<Case> cases = {{"'-BUTIL'", "", ""}, {"'-N'", "", ""}, {"-B'UTIL'", "", ""}};
#endif
  for (const Case& c : cases) {
    ChildRunResult result = run({"-N", c.word});
    const std::vector<std::string> shown = rows(result);
    if (c.typed.empty()) {
      // -B'UTIL' under a POSIX shell is a value without its double quotes, refused as such.
      bool refusedValue = c.word == "-B'UTIL'";
      EXPECT_EQ(result.exitCode, refusedValue ? 1 : 0) << c.word << result.standardError;
      EXPECT_EQ(result.standardError.find("POSIX shell"), std::string::npos) << c.word;
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << c.word;
    const bool hasValue = c.typed.find('"') != std::string::npos;
    EXPECT_EQ(result.standardError,
              kHint + c.word +
                  " is written for a POSIX shell, and cmd.exe hands single quotes over as part "
                  "of the word" +
                  (hasValue ? values : "") + ": type " + c.typed + "\n")
        << c.word;
    EXPECT_EQ(hasRow(shown, "Proper usage example: MELDITOR.EXE " + c.usage), !c.usage.empty())
        << c.word << result.standardOutput;
    EXPECT_EQ(hasRow(shown, "You input: " + c.word), !c.usage.empty()) << c.word;
    EXPECT_FALSE(hasRow(shown, "Dry run: nothing will be changed.")) << c.word;
  }
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
}

TEST_F(StartupHints, AnAreaNameFareasIdxDoesNotHoldGetsTheNamesItHolds) {
  build(kTwoAreas);
  ChildRunResult result = run({"-B\"UTILS\""});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_TRUE(hasRow(rows(result), "ERROR. . .  The area you specified (UTILS) cannot be found"));
  EXPECT_EQ(result.standardError, kHint +
                                      "FAREAS.IDX holds 2 area names: UTIL, GAMES; mldview areas "
                                      "lists them all\n");
}

TEST_F(StartupHints, OfManyAreaNamesTheFirstTenAreShown) {
  std::string tree = "config data=DATA/ logs=LOGS/\ndrive C\n";
  std::string names;
  for (int i = 1; i <= 12; ++i) {
    std::string name = "AREA" + std::to_string(i);
    tree += "area " + name + " \"Area\" dir=FILES/" + name + "/\n";
    if (i <= 10) names += (i > 1 ? ", " : "") + name;
  }
  build(tree);
  ChildRunResult result = run({"-B\"NONE\""});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.standardError, kHint + "FAREAS.IDX holds 12 area names, the first 10: " +
                                      names + "; mldview areas lists them all\n");
}

TEST_F(StartupHints, ASwitchWithFurtherLettersCountsAsItsFirstLetterAlone) {
  struct Case {
    std::string parameter;
    std::string give;  // the words the hint gives; empty: none to give
  };
  const std::vector<Case> cases = {
      {"-DT", "-D -T"},
      {"/dtx", "/d /t /x"},
      {"-D1", ""},
  };
  for (const Case& c : cases) {
    rebuild(kTwoAreas);
    ChildRunResult result = run({c.parameter});
    EXPECT_EQ(result.exitCode, 0);
    // -D took effect, the further letters did not: the list stays and nothing is logged.
    EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS")) << c.parameter;
    EXPECT_FALSE(exists("LOGS/MELDITOR.LOG")) << c.parameter;
    EXPECT_FALSE(hasRow(rows(result), "Long (90 char/line) description wrapping enabled."));
    std::string hint = kHint + c.parameter + " counts as " + c.parameter.substr(0, 2) +
                       " alone: an option is one letter, and the rest of the word is passed over";
    if (!c.give.empty()) hint += "; give " + c.give;
    EXPECT_EQ(result.standardError, hint + "\n");
  }
}

// An area with an archive, so that the run makes its extraction directory in TEMP.
const char* kOneArchive = R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : true~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive X.ZIP zip
member README.TXT
text
endmember
endarchive
archive Y.ZIP zip
member README.TXT
text
endmember
endarchive
list FILES.BBS
X.ZIP   the list text
Y.ZIP   more list text
endlist
)";

TEST_F(StartupHints, ATempTheRunCannotWorkInIsNamedOnceInARealAndADryRun) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: the cases are a dangling link, mode bits and POSIX paths";
#endif
  const std::string tail =
      ", and archives are extracted there (and duplicates moved there unless MLDDUPE or -M "
      "names another directory); ";
  struct Case {
    std::string name;
    std::string temp;  // the value of TEMP, made below
    std::string hint;
  };
  build(kOneArchive);
  const std::string base = root().string();
  const std::string longTemp = base + "/" + std::string(90, 'L');
  const std::vector<Case> cases = {
      {"missing", base + "/NOWHERE/",
       "TEMP=" + base + "/NOWHERE/ does not exist" + tail +
           "make it, or set TEMP to a directory that exists"},
      {"file", base + "/AFILE", "TEMP=" + base + "/AFILE is a file, not a directory" + tail +
                                    "set TEMP to a directory"},
      {"dangling link", base + "/LINK/",
       "TEMP=" + base + "/LINK/ is a link to nothing" + tail +
           "mend the link, or set TEMP to a directory that exists"},
      {"read-only", base + "/LOCKED",
       "TEMP=" + base + "/LOCKED is read-only" + tail +
           "give it a write bit, or set TEMP to a directory you may write to"},
      {"too long", longTemp,
       "TEMP=" + longTemp + " is " + std::to_string(longTemp.size() + 1) +
           " characters long with its closing separator, and only 78 are kept, so the run "
           "works in " + longTemp.substr(0, 78) + "; set TEMP to a shorter directory"},
      {"unmapped drive", "D:\\TEMP",
       "drive D: of D:\\TEMP\\ is not mapped; set MLDDRIVES, for example MLDDRIVES='D=/srv/bbs'"},
  };
  writeFile("AFILE", "not a directory");
  fs::create_symlink(path("GONE"), path("LINK"));
  fs::create_directories(path("LOCKED"));
  fs::permissions(path("LOCKED"), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::others_read);
  for (const Case& c : cases) {
    for (const Words& parameters : {Words{"-N"}, Words{"-D"}}) {
      ChildRunResult result = run(parameters, {{"TEMP", c.temp}});
      EXPECT_EQ(result.exitCode, 0) << c.name;
      EXPECT_EQ(result.standardError, kHint + c.hint + "\n") << c.name << " " << parameters[0];
    }
  }
  // A run that neither opens archives nor moves duplicates into TEMP does not need it.
  ChildRunResult unused = run({"-N", "-F", "-V"}, {{"TEMP", base + "/NOWHERE/"}});
  EXPECT_EQ(unused.standardError, "");
  // Without MLDDUPE, duplicates go to TEMP: a run that opens no archive needs it still.
  ChildRunResult dupes = run({"-N", "-F"}, {{"TEMP", base + "/NOWHERE/"}, {"MLDDUPE", ""}});
  EXPECT_EQ(dupes.standardError, kHint + cases[0].hint + "\n");
  fs::permissions(path("LOCKED"), fs::perms::owner_all);
}

TEST_F(StartupHints, ACommandProcessorThatCannotStartIsNamedOnceWhenTheFirstArchiverRuns) {
#if defined(_WIN32)
  const std::string tail =
      "), so no archiver command of ARCHIVE.DAT runs; set COMSPEC to a command processor such "
      "as C:\\Windows\\System32\\cmd.exe, or unset it\n";
  // Windows refuses a file that is no program as a bad format.
  const std::string refusal = "not a program the system can start, error 11";
#else
  const std::string tail =
      "), so no archiver command of ARCHIVE.DAT runs; set COMSPEC to a POSIX shell such as "
      "/bin/sh, or unset it\n";
  // A file without an execute bit.
  const std::string refusal = "not a program this user may run, error 5";
#endif
  struct Case {
    std::string comspec;
    std::string hint;
  };
  build(kOneArchive);
  const std::string notAProgram = path("NOTAPROGRAM").string();
  const std::vector<Case> cases = {
      {"/no/such/shell", "COMSPEC=/no/such/shell cannot be started (no such program, error 2"},
      {"C:\\COMMAND.COM", "COMSPEC=C:\\COMMAND.COM cannot be started (no such program, error 2"},
      {notAProgram, "COMSPEC=" + notAProgram + " cannot be started (" + refusal},
  };
  for (const Case& c : cases) {
    // The dry run first, then the real one on the same lists.
    rebuild(kOneArchive);
    writeFile("NOTAPROGRAM", "#!/bin/sh\n");
    fs::permissions(path("NOTAPROGRAM"), fs::perms::owner_read | fs::perms::owner_write);
    for (const Words& parameters : {Words{"-N"}, Words{"-D"}}) {
      ChildRunResult result = run(parameters, {{"COMSPEC", c.comspec}});
      EXPECT_EQ(result.exitCode, 0);
      // Both archives show the box; the hint comes once.
      const std::vector<std::string> shown = rows(result);
      EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                              [](const std::string& row) {
                                return row.find("Memory Swap Error!") != std::string::npos;
                              }),
                2)
          << c.comspec;
      EXPECT_EQ(result.standardError, kHint + c.hint + tail) << c.comspec;
    }
  }
  // A command processor that starts gives no hint.
  EXPECT_EQ(run({"-N"}).standardError, "");
}

TEST_F(StartupHints, AnMldLockWaitThatIsNoWholeNumberOfSecondsIsNamed) {
  build(kTwoAreas);
  for (const std::string value : {"abc", "5s", "-1", "1.5", " 7"}) {
    ChildRunResult result = run({"-N"}, {{"MLDLOCKWAIT", value}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              kHint + "MLDLOCKWAIT=" + value +
                  " is no whole number of seconds (decimal digits, 0 not to wait); the wait "
                  "stays 60 seconds\n");
  }
  for (const std::string value : {"0", "30"}) {
    EXPECT_EQ(run({"-N"}, {{"MLDLOCKWAIT", value}}).standardError, "") << value;
  }
}

}  // namespace
