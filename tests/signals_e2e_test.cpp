// However a run is cut short, through the built program with real archivers: a signal
// while an archiver runs (sent by the archiver itself, after it has left a tree in the
// extraction directory), a console whose reader has gone away, a console on a full disk.
// The temporary directory is left empty every time, and the run ends as it says.
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

// Twelve archives: their rows scroll off the console's screen, so it writes while the
// extraction directory is there.
constexpr int kArchives = 12;

std::string installation(const std::string& command) {
  std::string description = "config data=DATA/ logs=LOGS/\ndrive C\narchiver ZIP : " +
                            command + "\narea UTIL \"Utilities\" dir=FILES/UTIL/ base=UTIL\n";
  std::string list = "list FILES.BBS\n";
  for (int i = 1; i <= kArchives; ++i) {
    std::string name = "X" + std::to_string(i) + ".ZIP";
    description += "archive " + name + " zip\nmember README.TXT\nnot it\nendmember\nendarchive\n";
    list += name + "  entry " + std::to_string(i) + "\n";
  }
  return description + list + "endlist\n";
}

// Runs the commands with $p the process id of melditor (found among the script's ancestors).
std::string atMelditor(const std::string& commands) {
  return "p=$$\n"
         "while [ \"$p\" -gt 1 ]; do\n"
         "  if [ \"$(cat /proc/$p/comm)\" = melditor ]; then " +
         commands +
         " break; fi\n"
         "  read -r _ _ _ p _ < /proc/$p/stat\n"
         "done\n";
}

// Sends melditor the signal.
std::string signalMelditor(int signal) {
  return atMelditor("kill -" + std::to_string(signal) + " \"$p\";");
}

// Sends melditor the first signal and, once the run has taken it (it then asks the
// archiver's group to end, which this script ignores), the others one after another, as
// fast as the shell can. Signals sent all at once, before the run gets to take any of
// them, carry no order.
std::string signalMelditorInTurn(const std::vector<int>& signals) {
  std::string others;
  for (std::size_t i = 1; i < signals.size(); ++i) {
    others += "kill -" + std::to_string(signals[i]) + " \"$p\"; ";
  }
  return "trap ': >TOOK' TERM\n" +
         atMelditor("kill -" + std::to_string(signals.front()) + " \"$p\";") +
         "n=0; while [ ! -e TOOK ] && [ $n -lt 500 ]; do sleep 0.01; n=$((n+1)); done\n"
         "trap '' HUP INT TERM\n" +
         others + "\nsleep 20\n";
}

// The archiver's script: a tree deeper than the handler keeps open, files in it, a
// directory without rights, links to a file and a directory outside; then the signal,
// and a wait to be ended.
std::string nestingScript(int signal) {
  return "d=\"$4\"; i=0\n"
         "while [ $i -lt 40 ]; do d=\"$d/level$i\"; mkdir \"$d\"; echo x >\"$d/FILE_ID.DIZ\";\n"
         "  ln -s \"$PWD/KEEP\" \"$d/file-link\"; ln -s \"$PWD/KEEPDIR\" \"$d/dir-link\";\n"
         "  i=$((i+1)); done\n"
         "mkdir \"$4/locked\"; echo x >\"$4/locked/f\"; chmod 0 \"$4/locked\"\n" +
         signalMelditor(signal) + "sleep 20\n";
}

class CutShortTest : public InstallationTest {
 protected:
  void SetUp() override {
    fs::create_directories(path("KEEPDIR"));
    writeFile("KEEPDIR/KEEP", "kept");
    writeFile("KEEP", "kept");
  }

  // Runs the shell script with melditor as $0, in the tree's root and with the
  // environment run() gives melditor.
  ChildRunResult runShell(const std::string& script) {
    ChildRunRequest request;
    request.program = "/bin/sh";
    request.arguments = {"-c", script, MELDITOR_BINARY};
    request.workingDirectory = root().string();
    request.environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    request.environment["QUORVANE"] = tree().quorvane;
    request.environment["MLDDRIVES"] = tree().mlddrives;
    request.environment["TEMP"] = (root() / "TEMP").string() + "/";
    request.environment["MLDDUPE"] = (root() / "DUPES").string() + "/";
    ChildRunResult result = runChild(request);
    EXPECT_TRUE(result.started);
    return result;
  }

  void expectTempEmptyAndOutsideIntact() const {
    EXPECT_TRUE(fs::is_empty(path("TEMP")));
    EXPECT_EQ(readFile("KEEP"), "kept");
    EXPECT_EQ(readFile("KEEPDIR/KEEP"), "kept");
  }
};

struct SignalCase {
  const char* name = "";
  int signal = 0;
};
void PrintTo(const SignalCase& each, std::ostream* out) { *out << each.name; }

class SignalWhileArchiverRuns : public CutShortTest,
                                public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWhileArchiverRuns, EndsTheRunByThatSignalAndLeavesTemporaryDirectoryEmpty) {
  build(installation("sh NEST.SH~"));
  writeFile("NEST.SH", nestingScript(GetParam().signal));
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 128 + GetParam().signal) << result.standardError;
  expectTempEmptyAndOutsideIntact();
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, SignalWhileArchiverRuns,
    testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Usr1", SIGUSR1},
                    SignalCase{"Alrm", SIGALRM}, SignalCase{"Pipe", SIGPIPE},
                    SignalCase{"Prof", SIGPROF}, SignalCase{"Realtime", SIGRTMIN + 2},
                    // Not one the spawner takes: the handler kills the archiver's group.
                    SignalCase{"Segv", SIGSEGV}),
    [](const testing::TestParamInfo<SignalCase>& each) { return each.param.name; });

struct SignalsInTurnCase {
  const char* name = "";
  std::vector<int> signals = {};
};
void PrintTo(const SignalsInTurnCase& each, std::ostream* out) { *out << each.name; }

class SignalsInTurn : public CutShortTest, public testing::WithParamInterface<SignalsInTurnCase> {};

TEST_P(SignalsInTurn, EndTheRunByTheFirstOfThem) {
  build(installation("exec sh TURN.SH~"));
  writeFile("TURN.SH", signalMelditorInTurn(GetParam().signals));
  ChildRunResult result = run({"-T"});
  EXPECT_EQ(result.exitCode, 128 + GetParam().signals.front()) << result.standardError;
  expectTempEmptyAndOutsideIntact();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SignalsInTurn,
    testing::Values(SignalsInTurnCase{"TermTermIntHupTerm",
                                      {SIGTERM, SIGTERM, SIGINT, SIGHUP, SIGTERM}},
                    SignalsInTurnCase{"IntTerm", {SIGINT, SIGTERM}},
                    SignalsInTurnCase{"TermInt", {SIGTERM, SIGINT}}),
    [](const testing::TestParamInfo<SignalsInTurnCase>& each) { return each.param.name; });

TEST_F(CutShortTest, SignalTheProgramWasStartedWithIgnoredStaysIgnored) {
  build(installation("sh HUP.SH~"));
  writeFile("HUP.SH", signalMelditor(SIGHUP));
  ChildRunResult result = runShell("trap '' HUP; exec \"$0\"");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(fileRecords("DATA/UTIL.FB").size(), std::size_t{kArchives});
  expectTempEmptyAndOutsideIntact();
}

// The archiver waits (five seconds at the most) until the reader has gone, so that the
// console's next write finds it gone.
const char* const kWaitForReaderToGo =
    "n=0; while [ ! -e GONE ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done\n";

struct OutputCase {
  const char* name = "";
  const char* script = "";  // runs melditor ("$0") with its exit code into STATUS
};
void PrintTo(const OutputCase& each, std::ostream* out) { *out << each.name; }

class ConsoleCannotShow : public CutShortTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(ConsoleCannotShow, EndsTheRunWithTheWriteErrorAndLeavesTemporaryDirectoryEmpty) {
  build(installation("sh WAIT.SH~"));
  writeFile("WAIT.SH", kWaitForReaderToGo);
  ChildRunResult result = runShell(GetParam().script);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(readFile("STATUS"), "101\n");
  EXPECT_EQ(readFile("ERR"),
            "MELDITOR: run-time error 101 (disk write error) during write: standard output\n");
  expectTempEmptyAndOutsideIntact();
  EXPECT_TRUE(exists("FILES/UTIL/FILES.BBS"));  // the next run tosses what is left
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ConsoleCannotShow,
    testing::Values(
        OutputCase{"ReaderGone",
                   "{ \"$0\" -T 2>ERR; echo $? >STATUS; } | { exec <&-; : >GONE; }"},
        OutputCase{"ReaderGoneWithPipeSignalIgnored",
                   "trap '' PIPE; { \"$0\" -T 2>ERR; echo $? >STATUS; } | { exec <&-; : >GONE; }"},
        OutputCase{"FullDisk", ": >GONE; \"$0\" -T >/dev/full 2>ERR; echo $? >STATUS"}),
    [](const testing::TestParamInfo<OutputCase>& each) { return each.param.name; });

TEST_F(CutShortTest, RunStartedWithStandardOutputClosedTossesEverythingAndWritesNoReportIntoFiles) {
  build(installation("true~"));
  ChildRunResult result = runShell("exec \"$0\" -T >&-");
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError, "");
  std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
  ASSERT_EQ(records.size(), std::size_t{kArchives});
  EXPECT_EQ(records.back().description.str(), "entry 12");
  EXPECT_EQ(fs::file_size(path("DATA/UTIL.FB")), kArchives * 145u);
  EXPECT_EQ(fs::file_size(path("DATA/FILES.IDX")), (kArchives + 1) * 21u);  // and the header
  EXPECT_EQ(fs::file_size(path("DATA/MELDITOR.LCK")), 0u);  // the first file the run opens
  EXPECT_FALSE(exists("FILES/UTIL/FILES.BBS"));
}

}  // namespace
