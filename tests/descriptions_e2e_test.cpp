// Descriptions through the built program with real archives made by Debian's zip and
// arj, and ARCHIVE.DAT commands that run unzip and arj as a sysop on Linux writes them
// (on Windows, where cmd.exe runs the commands, the tests' archiver mldtestarc):
// the .FB description, the .FBE lines, the console rows and the log lines, the cleaning
// options, hostile names, and the temporary directory left clean on every path.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/console_rows.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::string>;

// An ARCHIVE.DAT command on this host: a POSIX shell's, or where cmd.exe runs the
// commands (Windows), the tests' archiver doing the same job.
std::string onHost(const std::string& posix, const std::string& windows) {
#if defined(_WIN32)
  static_cast<void>(posix);
  return windows;
#else
  static_cast<void>(windows);
  return posix;
#endif
}

// The commands a sysop gives ARCHIVE.DAT on Linux: the program appends the archive, the
// two names and the extraction directory, which the shell hands on as $1 to $4. unzip
// says 11 when one of the two names is not in the archive, which is no failure here.
const std::string kArchivers = onHost(
    "archiver ZIP : sh -c 'unzip -qqojC \"$1\" \"$2\" \"$3\" -d \"$4\" 2>/dev/null;"
    "exit $(($?%11))' x~unzip\n"
    "archiver ARJ : sh -c 'cd \"$4\"&&arj e -y \"$1\" \"$2\" \"$3\"' x~arj\n",
    "archiver ZIP : mldtestarc extract~\narchiver ARJ : mldtestarc extract~\n");

class DescriptionsTest : public InstallationTest {
 protected:
  ChildRunResult toss(const std::vector<std::string>& parameters,
                      const std::map<std::string, std::string>& environment = {}) {
    ChildRunResult result = run(parameters, environment);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError, "");
    return result;
  }

  void expectEndedAtTheDirectoryCap(const ChildRunResult& result);

  std::vector<std::string> extLines(const std::string& relative, std::int32_t first) const {
    std::vector<ExtDescRecord> records = extDescRecords(relative);
    std::vector<std::string> out;
    for (std::int32_t at = first; at >= 0 && at < static_cast<std::int32_t>(records.size());
         at = records[static_cast<std::size_t>(at)].next) {
      for (const auto& line : records[static_cast<std::size_t>(at)].lines) {
        if (!line.empty()) out.push_back(line.str());
      }
    }
    return out;
  }

  std::uint64_t sizeOf(const std::string& relative) const { return fs::file_size(path(relative)); }

  // A run without parameters, and how long it took: the real program's time, for the
  // archiver's limit it must wait out and the bounds that tell a hang from an end.
  ChildRunResult timedRun(const std::map<std::string, std::string>& environment,
                          long long* tookMs) {
    auto start = std::chrono::steady_clock::now();
    ChildRunResult result = run({}, environment);
    *tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    return result;
  }

  // Nothing the runs extracted, and no directory they made, stays behind.
  void expectTempDirEmpty() const { EXPECT_TRUE(fs::is_empty(path("TEMP"))); }
};

const std::string kTools = kArchivers + R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive TOOLS.ZIP zip
member FILE_ID.DIZ
`0BTOOLS`07 v1.0 \xFE THE BEST
 Second line of the DIZ
Third
endmember
member TOOLS.EXE
MZ
endmember
endarchive
archive SDI.ARJ arj
member DESC.SDI noeol
From desc.sdi
endmember
endarchive
archive BOTH.ZIP zip
member DESC.SDI
Not this one
endmember
member FILE_ID.DIZ
Both: the DIZ wins
endmember
endarchive
archive NONE.ZIP zip
member README.TXT
no description here
endmember
endarchive
file TEXT.TXT "plain text"
list FILES.BBS
TOOLS.ZIP   list text for tools
            second list line
            third list line
            fourth list line
            fifth list line
SDI.ARJ     list text sdi
BOTH.ZIP    both
NONE.ZIP    The list's own words
TEXT.TXT    A text file
endlist
)";

TEST_F(DescriptionsTest, ArchivesGiveTheirDescriptionsToRecordsRowsAndLog) {
  build(kTools);
  const std::string toolsSize = std::to_string(sizeOf("FILES/UTIL/TOOLS.ZIP"));
  const std::string sdiSize = std::to_string(sizeOf("FILES/UTIL/SDI.ARJ"));
  const std::string bothSize = std::to_string(sizeOf("FILES/UTIL/BOTH.ZIP"));
  const std::string noneSize = std::to_string(sizeOf("FILES/UTIL/NONE.ZIP"));
  ChildRunResult result = toss({"-T"});

  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].description.str(), "`0BTOOLS`07 v1.0 \xFE THE BEST");
  // Three lines from the DIZ replace five from the list: two go to the .FBE.
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
            (std::vector<std::string>{" Second line of the DIZ", "Third"}));
  EXPECT_EQ(records[1].description.str(), "From desc.sdi");
  EXPECT_EQ(records[1].extDescIndex, -1);
  EXPECT_EQ(records[2].description.str(), "Both: the DIZ wins");
  EXPECT_EQ(records[3].description.str(), "The list's own words");
  EXPECT_EQ(records[4].description.str(), "A text file");

  EXPECT_EQ(entryRows(result), (Rows{
                                   "File: C:\\FILES\\UTIL\\TOOLS.ZIP",
                                   kSwapped,
                                   kUsingFileId,
                                   entryRow("TOOLS v1.0 \xFE THE BEST", true),
                                   "",
                                   "File: C:\\FILES\\UTIL\\SDI.ARJ",
                                   kSwapped,
                                   kUsingDescSdi,
                                   entryRow("From desc.sdi", false),
                                   "",
                                   "File: C:\\FILES\\UTIL\\BOTH.ZIP",
                                   kSwapped,
                                   kUsingFileId,
                                   entryRow("Both: the DIZ wins", false),
                                   "",
                                   "File: C:\\FILES\\UTIL\\NONE.ZIP",
                                   kSwapped,
                                   kNoDescFile,
                                   entryRow("The list's own words", false),
                                   "",
                                   "File: C:\\FILES\\UTIL\\TEXT.TXT",
                                   kNoArchiver,
                                   entryRow("A text file", false),
                               }));

  std::vector<std::string> events = logEvents();
  const std::vector<std::string> expected = {
      "-  hh:mm:ss  Found FILES.BB?: C:\\FILES\\UTIL\\FILES.BBS",
      "?  hh:mm:ss  FILES.IDX data file missing; new one created.",
      "-  hh:mm:ss  Using archive FILE_ID.DIZ for description",
      "?  hh:mm:ss  UTIL.FB file-record missing; new one created.",
      "?  hh:mm:ss  UTIL.FBE file-desc-record missing; new created.",
      "%  hh:mm:ss  Wrote entry: TOOLS.ZIP, " + toolsSize + " bytes, 0 pts.,",
      "-  hh:mm:ss  Using archive DESC.SDI for description",
      "%  hh:mm:ss  Wrote entry: SDI.ARJ, " + sdiSize + " bytes, 0 pts.,",
      "-  hh:mm:ss  Using archive FILE_ID.DIZ for description",
      "%  hh:mm:ss  Wrote entry: BOTH.ZIP, " + bothSize + " bytes, 0 pts.,",
      "-  hh:mm:ss  Archive has no file_id.DIZ/desc.SDI: NONE.ZIP",
      "%  hh:mm:ss  Wrote entry: NONE.ZIP, " + noneSize + " bytes, 0 pts.,",
      "?  hh:mm:ss  Cannot determine archive: C:\\FILES\\UTIL\\TEXT.TXT",
      "-  hh:mm:ss  Using FILES.BB? description for: TEXT.TXT",
      "%  hh:mm:ss  Wrote entry: TEXT.TXT, 10 bytes, 0 pts.,",
      "$  hh:mm:ss  Purged: C:\\FILES\\UTIL\\FILES.BBS",
  };
  EXPECT_EQ(events, expected);
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, DashFKeepsTheListDescriptionsAndRunsNothing) {
  build(kTools);
  ChildRunResult result = toss({"-F"});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].description.str(), "list text for tools");
  EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
            (std::vector<std::string>{"second list line", "third list line", "fourth list line",
                                      "fifth list line"}));
  Rows shown = entryRows(result);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kSwapped), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kNoArchiver), 0);
  expectTempDirEmpty();
}

const std::string kDirty = kArchivers + R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive DIRTY.ZIP zip
member FILE_ID.DIZ
\xC9\xCD `0CRED\x09ALERT`07 |BNDON'T @X0PANIC \xCD\xBB
 V2.0 BETA (C)1996 ACME
endmember
endarchive
file PLAIN.TXT "x"
list FILES.BBS
DIRTY.ZIP   from the list
PLAIN.TXT   \xB0 `0ELIST\xFA LINE`07 |0Fwith CODES
endlist
)";

struct CleaningCase {
  std::vector<std::string> options;
  std::string dirty;   // DIRTY.ZIP's first line
  std::string second;  // its second line
  std::string plain;   // PLAIN.TXT's line
};

TEST_F(DescriptionsTest, CleaningRunsOverArchiveAndListDescriptionsAlike) {
  const CleaningCase cases[] = {
      {{}, "\xC9\xCD `0CRED\tALERT`07 |BNDON'T @X0PANIC \xCD\xBB", " V2.0 BETA (C)1996 ACME",
       "\xB0 `0ELIST\xFA LINE`07 |0Fwith CODES"},
      {{"-S"}, "   `0CRED ALERT`07 |BNDON'T @X0PANIC   ", " V2.0 BETA (C)1996 ACME",
       "  `0ELIST  LINE`07 |0Fwith CODES"},
      {{"-R"}, "\xC9\xCD RED\tALERT DON'T PANIC \xCD\xBB", " V2.0 BETA (C)1996 ACME",
       "\xB0 LIST\xFA LINE with CODES"},
      // A letter after a digit starts no word, so "`0E" and "|0F" keep the word after
      // them in lower case; the lowered codes are codes no more.
      {{"-K"}, "\xC9\xCD `0cred\tAlert`07 |Bndon't @X0panic \xCD\xBB", " V2.0 Beta (C)1996 Acme",
       "\xB0 `0elist\xFA Line`07 |0fwith Codes"},
      {{"-K", "-R"}, "\xC9\xCD `0cred\tAlert |Bndon't panic \xCD\xBB", " V2.0 Beta (C)1996 Acme",
       "\xB0 `0elist\xFA Line |0fwith Codes"},
      {{"-S", "-K", "-R"}, "   `0cred Alert |Bndon't panic   ", " V2.0 Beta (C)1996 Acme",
       "  `0elist  Line |0fwith Codes"},
  };
  for (const CleaningCase& c : cases) {
    build(kDirty);
    fs::remove(path("DATA/UTIL.FB"));
    fs::remove(path("DATA/UTIL.FBE"));
    fs::remove(path("DATA/FILES.IDX"));
    toss(c.options);
    std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
    ASSERT_EQ(records.size(), 2u);
    std::string joined;
    for (const std::string& option : c.options) joined += option;
    EXPECT_EQ(records[0].description.str(), c.dirty) << joined;
    EXPECT_EQ(extLines("DATA/UTIL.FBE", records[0].extDescIndex),
              std::vector<std::string>{c.second})
        << joined;
    EXPECT_EQ(records[1].description.str(), c.plain) << joined;
  }
}

#if defined(_WIN32)
// Whether the host's cmd.exe expands the variables in a variable's value once more.
bool commandProcessorExpandsValues() {
  ChildRunRequest request;
  request.program = installedProgram("cmd");
  request.arguments = {"/d", "/c", "echo", "%MLDPROBE%"};
  request.environment = {{"MLDPROBE", "%MLDPROBE2%"}, {"MLDPROBE2", "again"}};
  return runChild(request).standardOutput.find("again") != std::string::npos;
}
#endif

// A list entry's name and the description its archive holds.
struct HostileName {
  std::string name;
  std::string description;
};

TEST_F(DescriptionsTest, HostileNamesReachTheArchiverAsOneWordAndRunNothing) {
  // A temporary directory whose name the command processor would read as code, too, and
  // names made of its own special characters: what a redirection or a second command
  // would leave starts with M1 to M4 or TMARK.
#if defined(_WIN32)
  // cmd.exe's: & starts another command (MD;M1 would make a directory), ^ escapes the
  // next character, %PATH% expands, parentheses group, a blank splits.
  std::string odd = "TE MP&MD;TMARK&%PATH%^(";
  std::vector<HostileName> names = {{"A&MD;M1.ZIP", "Ampersand"},
                                    {"A^B.ZIP", "Caret"},
                                    {"%PATH%.ZIP", "Percent"},
                                    {"(&MD;M2).ZIP", "Parenthesis"}};
  if (commandProcessorExpandsValues()) {
    // Wine's cmd.exe reads a variable's value for variables again, so no path with
    // %PATH% in it reaches a program whole there; Windows' cmd.exe expands each once.
    odd = "TE MP&MD;TMARK&^(";
    names.erase(names.begin() + 2);
  }
  // The archiver also writes the words it was given to WORDS.TXT, one per line.
  const std::string archivers = "archiver ZIP : mldtestarc extract -w WORDS.TXT~\n";
#else
  const std::string odd = "TE MP'$(>TMARK)`>TMARK2`;>TMARK3";
  const std::vector<HostileName> names = {{"A;>M1.ZIP", "Semicolon"},
                                          {"$(>M2).ZIP", "Dollar"},
                                          {"`>M3`.ZIP", "Backquote"},
                                          {"'>M4'.ZIP", "Quote"}};
  const std::string archivers = kArchivers;
#endif
  fs::create_directories(path(odd));
  std::string tree = archivers + R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
)";
  std::string list = "list FILES.BBS\n";
  std::vector<std::string> expected;
  for (const HostileName& one : names) {
    tree += "archive " + one.name + " zip\nmember FILE_ID.DIZ\n" + one.description +
            "\nendmember\nendarchive\n";
    list += one.name + std::string(13 - one.name.size(), ' ') + "x\n";
    expected.push_back(one.description);
  }
  build(tree + list + "endlist\n");
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  toss({}, {{"TEMP", path(odd).string() + separator}});
  std::vector<std::string> descriptions;
  for (const FileRecord& record : fileRecords("DATA/UTIL.FB")) {
    descriptions.push_back(record.description.str());
  }
  EXPECT_EQ(descriptions, expected);
  for (const auto& entry : fs::recursive_directory_iterator(root())) {
    // The redirections would make M1.ZIP, M2, M3 or M4; the run's own files are others.
    std::string name = entry.path().filename().string();
    bool redirected = name.size() >= 2 && name[0] == 'M' && name[1] >= '1' && name[1] <= '4';
    EXPECT_TRUE(!redirected && name.rfind("TMARK", 0) != 0) << entry.path();
  }
  EXPECT_TRUE(fs::is_empty(path(odd)));
#if defined(_WIN32)
  // Each path came as one word, as it is: the archive, the two names, a directory in TEMP.
  std::vector<std::string> words;
  std::string written = readFile("WORDS.TXT");
  for (std::size_t at = 0, end = 0; (end = written.find('\n', at)) != std::string::npos; at = end + 1) {
    words.push_back(written.substr(at, end - at));
  }
  ASSERT_EQ(words.size(), 4 * names.size()) << readFile("WORDS.TXT");
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(fs::equivalent(words[4 * i], path("FILES/UTIL/" + names[i].name))) << words[4 * i];
    EXPECT_EQ(fs::path(words[4 * i]).filename().string(), names[i].name);
    EXPECT_EQ(words[4 * i + 1], "FILE_ID.DIZ");
    EXPECT_EQ(words[4 * i + 2], "DESC.SDI");
    EXPECT_TRUE(fs::equivalent(fs::path(words[4 * i + 3]).parent_path(), path(odd)))
        << words[4 * i + 3];
  }
#endif
}

TEST_F(DescriptionsTest, LinkInAnArchiveIsNoDescriptionAndIsNeverFollowed) {
  writeFile("SECRET.TXT", "the secret\r\n");
  // On Windows the archiver makes the link as unzip does, where the host lets it (Wine's
  // libarchive makes none: there the run only shows that nothing else is taken).
  build(onHost(kArchivers, "archiver ZIP : mldtestarc unpack~\n") + R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive LINK.ZIP zip
link FILE_ID.DIZ )" + path("SECRET.TXT").string() + R"(
endarchive
list FILES.BBS
LINK.ZIP     the list text
endlist
)");
  ChildRunResult result = toss({});
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "the list text");
  Rows shown = entryRows(result);
  EXPECT_NE(std::find(shown.begin(), shown.end(), kNoDescFile), shown.end());
  EXPECT_EQ(readFile("SECRET.TXT"), "the secret\r\n");
  expectTempDirEmpty();
}

// The same archive twice: DIR.ZIP for an unzip that takes out everything, DIR.ZIX for
// the host's own extraction of PKUNZIP's format. (On Windows the tests' archiver takes out
// everything; under Wine it makes no links.)
std::string directoryAndLinkInstallation(const std::string& secret) {
  std::string archive = R"(dir FILE_ID.DIZ
member FILE_ID.DIZ/INNER.TXT
Inside a directory
endmember
link DESC.SDI )" + secret + R"(
endarchive
)";
  return R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : )" + onHost("sh -c 'unzip -qqo \"$1\" -d \"$4\"' x~", "mldtestarc unpack~") + R"(
archiver ZIX : PKUNZIP~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive DIR.ZIP zip
)" + archive + "archive DIR.ZIX zip\n" + archive + R"(list FILES.BBS
DIR.ZIP   unzip's list text
DIR.ZIX   the library's list text
endlist
)";
}

TEST_F(DescriptionsTest, DirectoryOrLinkOfADescriptionsNameIsNoDescriptionAndIsNeverFollowed) {
  writeFile("SECRET.TXT", "the secret\r\n");
  build(directoryAndLinkInstallation(path("SECRET.TXT").string()));
  ChildRunResult result = toss({});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].description.str(), "unzip's list text");
  EXPECT_EQ(records[1].description.str(), "the library's list text");
  Rows shown = entryRows(result);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kSwapped), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kNoDescFile), 2);
  EXPECT_EQ(readFile("SECRET.TXT"), "the secret\r\n");
  expectTempDirEmpty();
}

// One area with X.ZIP, which holds a FILE_ID.DIZ, and ARCHIVE.DAT's ZIP command.
std::string oneZipInstallation(const std::string& command) {
  return "config data=DATA/ logs=LOGS/\ndrive C\narchiver ZIP : " + command + "\n" + R"(area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive X.ZIP zip
member FILE_ID.DIZ
never read
endmember
endarchive
list FILES.BBS
X.ZIP   the list text
endlist
)";
}

TEST_F(DescriptionsTest, FailingArchiverShowsTheBoxAndTheListTextStays) {
  build(oneZipInstallation(onHost("false~", "mldtestarc exit 1~")));
  ChildRunResult result = toss({"-E\"2\""});
  const std::string v(1, '\xB3');
  EXPECT_EQ(entryRows(result),
            (Rows{
                "File: C:\\FILES\\UTIL\\X.ZIP",
                kIndent + "Swapping out - using available XMS memory   - Returned (0)",
                "",
                kIndent + "\xDA" + std::string(43, '\xC4') + "\xBF",
                kIndent + v + std::string(12, ' ') + "Memory Swap Error!" + std::string(13, ' ') + v,
                kIndent + v + std::string(15, ' ') + "Unknown Error" + std::string(15, ' ') + v,
                kIndent + v + "      Contact the MELDITOR developers      " + v,
                kIndent + "\xC0" + std::string(43, '\xC4') + "\xD9",
                kNoDescFile,
                entryRow("the list text", false),
            }));
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "the list text");

  // A command processor that cannot be started: its DOS number is the kit's code.
  fs::remove(path("DATA/UTIL.FB"));
  fs::remove(path("DATA/FILES.IDX"));
  writeFile("FILES/UTIL/FILES.BBS", "X.ZIP   again\r\n");
  ChildRunResult missing = run({}, {{"COMSPEC", "/no/such/shell"}});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.standardError,
            "MELDITOR: hint: COMSPEC=/no/such/shell cannot be started (no such program, error "
            "2), so no archiver command of ARCHIVE.DAT runs; " +
                onHost("set COMSPEC to a POSIX shell such as /bin/sh, or unset it\n",
                       "set COMSPEC to a command processor such as "
                       "C:\\Windows\\System32\\cmd.exe, or unset it\n"));
  Rows shown = entryRows(missing);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], kIndent + "Swapping out - using available DISK space   - Returned (2)");
  expectTempDirEmpty();
}

#if !defined(_WIN32)
// The process the file names, by the number written in it, still runs.
bool processRuns(const std::string& pidText) {
  std::string pid = pidText.substr(0, pidText.find_first_not_of("0123456789"));
  std::string stat;
  std::getline(std::ifstream("/proc/" + pid + "/stat"), stat);
  std::size_t close = stat.rfind(')');
  return !pid.empty() && close != std::string::npos && close + 2 < stat.size() &&
         stat[close + 2] != 'Z';
}
#endif

TEST_F(DescriptionsTest, HangingArchiverIsEndedAtMldArcTimeWithAllItStartedAndCountsAsFailed) {
  // The archiver starts a second process that sleeps, notes it in SLEEPER, and sleeps
  // itself. Under Wine, cmd.exe and two programs take a while to start: two seconds.
#if defined(_WIN32)
  const unsigned limit = 2;
  // The second copy adds "lived" to SLEEPER after three seconds unless it was ended.
  build(oneZipInstallation("mldtestarc sleep 3 SLEEPER~"));
#else
  const unsigned limit = 1;
  build(oneZipInstallation(
      "sh -c 'sleep 30 & echo $! > \"$4/../../SLEEPER\"; sleep 30' x~"));
#endif
  const auto started = std::chrono::steady_clock::now();
  long long tookMs = 0;
  ChildRunResult result = timedRun({{"MLDARCTIME", std::to_string(limit)}}, &tookMs);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(tookMs, limit * 1000);
  EXPECT_LT(tookMs, limit * 1000 + 4000);
  Rows shown = entryRows(result);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[1], kSwapped);  // then the box
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  EXPECT_NE(std::find(shown.begin(), shown.end(), kNoDescFile), shown.end());
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "the list text");
  const std::string hint =
      onHost("MELDITOR: hint: the archiver command sh ran for more than 1 second",
             "MELDITOR: hint: the archiver command mldtestarc ran for more than 2 seconds");
  EXPECT_NE(result.standardError.find(hint + " (MLDARCTIME sets the limit) and was ended"),
            std::string::npos)
      << result.standardError;
  ASSERT_TRUE(exists("SLEEPER"));
#if defined(_WIN32)
  // Past the time the second process would have woken, had it not been ended with the job.
  std::this_thread::sleep_until(started + std::chrono::seconds(limit + 4));
  EXPECT_EQ(readFile("SLEEPER"), "started\n");
#else
  static_cast<void>(started);
  EXPECT_FALSE(processRuns(readFile("SLEEPER")));
#endif
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, SignalThatEndsTheRunWhileAnArchiverRunsLeavesTemporaryDirectoryEmpty) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: a TERM signal from the archiver's shell; Windows has Ctrl-C "
                  "and Ctrl-Break, which Wine cannot send to a program without a console";
#endif
  // The archiver puts a file into the extraction directory, then sends melditor (found
  // among its ancestors) a TERM, as a sysop's kill or a shutdown would, and waits.
  build(oneZipInstallation("sh STOPPER.SH~"));
  writeFile("STOPPER.SH",
            "echo partial > \"$4/FILE_ID.DIZ\"\n"
            "p=$$\n"
            "while [ \"$p\" -gt 1 ]; do\n"
            "  if [ \"$(cat /proc/$p/comm)\" = melditor ]; then kill -TERM \"$p\"; break; fi\n"
            "  read -r _ _ _ p _ < /proc/$p/stat\n"
            "done\n"
            "sleep 20\n");
  long long tookMs = 0;
  ChildRunResult result = timedRun({{"MLDARCTIME", "60"}}, &tookMs);
  EXPECT_EQ(result.exitCode, 128 + 15) << result.standardError;
  EXPECT_LT(tookMs, 10000) << "the archiver's group was ended, not waited for";
  expectTempDirEmpty();
}

// The archiver was ended at the extraction directory's cap: the box, the hint, and the
// list's text kept.
void DescriptionsTest::expectEndedAtTheDirectoryCap(const ChildRunResult& result) {
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  EXPECT_NE(result.standardError.find("wrote more than 1024 KiB into the extraction directory "
                                      "and was ended"),
            std::string::npos)
      << result.standardError;
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "the list text");
}

TEST_F(DescriptionsTest, ArchiverWritingAHugeFileLeavesNoMoreThanTheCapOnDisk) {
  // A gibibyte is asked for ($2 is FILE_ID.DIZ); the shell tells, from inside, how large
  // the file grew before head was stopped. (ARCHIVE.DAT's command part holds 78
  // characters.)
#if defined(_WIN32)
  // A Job Object bounds no file's size: the extraction directory's cap ends the archiver,
  // and what it wrote is not taken.
  build(oneZipInstallation("mldtestarc big 1073741824~"));
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  expectEndedAtTheDirectoryCap(result);
#else
  build(oneZipInstallation(
      "sh -c 'yes Cut short|head -c 1G >\"$4/$2\";wc -c <\"$4/$2\" >\"$4/../../SIZE\"' x~"));
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  ASSERT_TRUE(exists("SIZE"));
  EXPECT_EQ(std::stoul(readFile("SIZE")), 64u * 1024u);
  // What was cut short is a description all the same.
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str().rfind("Cut short", 0), 0u);
#endif
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, ArchiverFillingTheExtractionDirectoryIsEndedAndWhatItWroteIsNotTaken) {
  build(oneZipInstallation(onHost("sh -c 'echo Planted>\"$4/FILE_ID.DIZ\";"
                                  "while :;do i=$((i+1));:>\"$4/F$i\";done' x~",
                                  "mldtestarc fill~")));
  long long tookMs = 0;
  ChildRunResult result = timedRun({{"MLDARCTIME", "30"}}, &tookMs);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_LT(tookMs, 5000);
  expectEndedAtTheDirectoryCap(result);
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, MldArcTimeThatIsNoNumberOfSecondsGetsAHint) {
  build(oneZipInstallation("true~"));
  ChildRunResult result = run({}, {{"MLDARCTIME", "1m"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find("MELDITOR: hint: MLDARCTIME=1m is no whole number of "
                                      "seconds from 1 to 86400; the limit stays 60 seconds"),
            std::string::npos)
      << result.standardError;
}

TEST_F(DescriptionsTest, MissingArchiveDatEndsTheRunAndLeavesTheTemporaryDirectoryClean) {
  build(R"(config data=DATA/ logs=LOGS/
drive C
noarchivedat
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file A.ZIP "a"
list FILES.BBS
A.ZIP   a file
endlist
)");
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 2);
  Rows shown = rows(result);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Cannot locate the ARCHIVE.DAT data file."),
            shown.end());
  EXPECT_NE(result.standardError.find("run-time error 2"), std::string::npos);
  EXPECT_NE(result.standardError.find("ARCHIVE.DAT"), std::string::npos);
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, RunThatEndsInAnIoErrorAfterAnArchiveLeavesNothingInTemp) {
  build(kArchivers + R"(config data=DATA/ logs=LOGS/
drive C
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive X.ZIP zip
member FILE_ID.DIZ
From the archive
endmember
endarchive
list FILES.BBS
X.ZIP   the list text
endlist
area GAMES "Games" dir=FILES/GAMES/ base=GAMES
file G.TXT "g"
list FILES.BBS
G.TXT   a game
endlist
)");
  // GAMES.FB is read-only: its entry ends the run with "access denied".
  writeFile("DATA/GAMES.FB", "");
  fs::permissions(path("DATA/GAMES.FB"), fs::perms::owner_read, fs::perm_options::replace);
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 5) << result.standardError;
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").at(0).description.str(), "From the archive");
  expectTempDirEmpty();
}

// ARCHIVE.DAT as a DOS installation has it: DOS archiver names, carried out on Linux by
// libarchive (ZIP), Debian's arj (ARJ) and nomarch (ARC), with no command processor. (On
// Windows, where Debian's arc does not run, the ARC is written byte by byte.)
const std::string kDosArchivers = R"(config data=DATA/ logs=LOGS/
drive C
archiver ZIP : C:\UTIL\PKUNZIP.EXE -o -e~-a
archiver ARJ : arj e -y~
archiver ARC : PKXARC~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive TOOLS.ZIP zip
member file_id.diz
From the ZIP, a lower-case member
endmember
endarchive
archive SDI.ARJ arj
member DESC.SDI
From the ARJ
endmember
endarchive
archive OLD.ARC )" + onHost("arc", "rawarc") + R"(
member FILE_ID.DIZ
From the ARC
endmember
endarchive
list FILES.BBS
TOOLS.ZIP   list text one
SDI.ARJ     list text two
OLD.ARC     list text three
endlist
)";

TEST_F(DescriptionsTest, DosArchiverNamesAreCarriedOutByTheHostsOwnExtractors) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: ARJ and ARC are carried out by Debian's arj and nomarch; on "
                  "Windows they need ARJ.EXE and PKXARC.EXE in PATH (the hint test below)";
#endif
  build(kDosArchivers);
  // No shell may be needed: a COMSPEC that cannot start would fail every command it ran.
  ChildRunResult result = toss({}, {{"COMSPEC", "/no/such/shell"}});
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].description.str(), "From the ZIP, a lower-case member");
  EXPECT_EQ(records[1].description.str(), "From the ARJ");
  EXPECT_EQ(records[2].description.str(), "From the ARC");
  Rows shown = entryRows(result);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kSwapped), 3);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kUsingFileId), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kUsingDescSdi), 1);
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, AMissingDebianProgramGivesTheBoxWithCodeTwoAndAHint) {
  build(kDosArchivers);
  fs::create_directories(path("EMPTYBIN"));
  // Neither arj nor nomarch on the PATH.
  ChildRunResult result = run({}, {{"PATH", path("EMPTYBIN").string()}});
  EXPECT_EQ(result.exitCode, 0);
  Rows shown = entryRows(result);
  EXPECT_EQ(std::count(shown.begin(), shown.end(),
                       kIndent + "Swapping out - using available DISK space   - Returned (2)"),
            2);
  // On Windows no reader of ARJ or ARC is built in: the hint names the DOS program.
  EXPECT_NE(result.standardError.find(onHost(
                "MELDITOR: hint: arj in ARCHIVE.DAT is carried out by Debian's arj program, "
                "which is not installed: apt-get install arj\n",
                "MELDITOR: hint: arj in ARCHIVE.DAT needs a DOS or Windows ARJ.EXE in PATH (this "
                "build has no reader of its own for the format): install it there\n")),
            std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find(
                onHost("MELDITOR: hint: PKXARC in ARCHIVE.DAT is carried out by Debian's nomarch program",
                       "MELDITOR: hint: PKXARC in ARCHIVE.DAT needs a DOS or Windows PKXARC.EXE or "
                       "PAK.EXE in PATH")),
            std::string::npos)
      << result.standardError;
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].description.str(), "From the ZIP, a lower-case member");
  EXPECT_EQ(records[1].description.str(), "list text two");
  expectTempDirEmpty();
}

TEST_F(DescriptionsTest, AnArchiverThatIsNotInstalledGetsAHint) {
  build(oneZipInstallation("mld-no-such-unzip -o~"));
  ChildRunResult result = run({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  EXPECT_NE(result.standardError.find("MELDITOR: hint: the archiver command mld-no-such-unzip ran a "
                                      "program that is not installed"),
            std::string::npos)
      << result.standardError;
}

}  // namespace
