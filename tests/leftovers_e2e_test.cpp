// What a run cut short by a kill leaves behind is removed by the next run, with one hint
// line for each kind, and only what is surely a leftover: the parts of duplicates' copies
// in the duplicate directory (the run holds the installation's lock, so no other run is
// copying), and the extraction directories in TEMP whose makers are no longer alive. A
// dry run says the same and removes nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

// Field 22 of the process's /proc stat line: when it started, in clock ticks after boot.
std::string startTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 22; ++number) fields >> field;
  return field;
}

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class LeftoversTest : public InstallationTest {
 protected:
  void SetUp() override {
    build(sampleDescription());
    writeFile("KEEP", "kept");
  }

  // A private directory as a run makes one, with a tree, a link out of it and its mark.
  void privateDirectory(const std::string& name, const std::string& mark) {
    fs::path dir = path("TEMP/" + name);
    fs::create_directories(dir / "A/B");
    writeFile("TEMP/" + name + "/A/B/FILE_ID.DIZ", "extracted");
    fs::create_symlink(path("KEEP"), dir / "A/link");
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    if (!mark.empty()) writeFile("TEMP/" + name + ".PID", mark);
  }

  std::set<std::string> namesIn(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(LeftoversTest, PartsOfCopiesInTheDuplicateDirectoryGoWithOneHint) {
  writeFile("DUPES/~MLD0001.TMP", std::string(5000, 'p'));
  writeFile("DUPES/~MLD0042.TMP", "p");
  writeFile("DUPES/~MLDX.TMP", "not a name a copy grows under");
  writeFile("DUPES/OTHER.ZIP", "a duplicate moved before");
  // A copy that a run of another installation, moving its duplicates here too, is making:
  // it holds the file's lock.
  writeFile("DUPES/~MLD0007.TMP", "being copied");
  int held = ::open(path("DUPES/~MLD0007.TMP").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string hint = "MELDITOR: hint: removed ~MLD0001.TMP, ~MLD0042.TMP from " +
                           path("DUPES").string() +
                           "/: parts of duplicates' copies that a run cut short left there\n";

  ChildRunResult dry = run({"-N", "-T"});
  EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(dry.standardError, hint);
  EXPECT_TRUE(exists("DUPES/~MLD0001.TMP"));
  EXPECT_TRUE(exists("DUPES/~MLD0042.TMP"));

  ChildRunResult real = run({"-T"});
  EXPECT_EQ(real.exitCode, 0) << real.standardError;
  EXPECT_EQ(real.standardError, hint);
  // ARJ241.EXE is the sample's duplicate, moved in whole under its own name.
  EXPECT_EQ(namesIn("DUPES"),
            (std::set<std::string>{"ARJ241.EXE", "OTHER.ZIP", "~MLDX.TMP", "~MLD0007.TMP"}));

  ChildRunResult next = run({"-T"});
  EXPECT_EQ(next.standardError, "");
  ::close(held);
}

TEST_F(LeftoversTest, ExtractionDirectoriesOfRunsNoLongerAliveGoAndLiveOnesStay) {
  const pid_t self = ::getpid();
  privateDirectory("MLDdead01", std::to_string(endedProcess()) + " 12345\n");
  // The id of a live process, but not the start of the process that made the directory:
  // the id went to another since.
  privateDirectory("MLDreuse1", std::to_string(self) + " 1\n");
  privateDirectory("MLDlive01", std::to_string(self) + " " + startTimeOf(self) + "\n");
  privateDirectory("MLDnomark", "");
  privateDirectory("MLDbadmrk", "not a process\n");
  writeFile("TEMP/MLDgone01.PID", std::to_string(endedProcess()) + " 1\n");  // its directory went
  const std::set<std::string> before = namesIn("TEMP");
  const std::string hint = "MELDITOR: hint: removed MLDdead01, MLDreuse1 from " +
                           path("TEMP").string() +
                           "/: extraction directories of runs no longer alive\n";

  ChildRunResult dry = run({"-N", "-T"});
  EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
  EXPECT_EQ(dry.standardError, hint);
  EXPECT_EQ(namesIn("TEMP"), before);

  ChildRunResult real = run({"-T"});
  EXPECT_EQ(real.exitCode, 0) << real.standardError;
  EXPECT_EQ(real.standardError, hint);
  EXPECT_EQ(namesIn("TEMP"),
            (std::set<std::string>{"MLDlive01", "MLDlive01.PID", "MLDnomark", "MLDbadmrk",
                                   "MLDbadmrk.PID"}));
  EXPECT_EQ(readFile("KEEP"), "kept");  // the link was removed, never followed
  EXPECT_EQ(readFile("TEMP/MLDlive01/A/B/FILE_ID.DIZ"), "extracted");
}

TEST_F(LeftoversTest, ExtractionDirectoryOfARunKilledWhileAnArchiverRanGoesWithTheNextRun) {
  // The archiver sees its directory marked, then kills melditor (found among its
  // ancestors) as kill -9 would, after leaving a tree there.
  build(
      "config data=DATA/ logs=LOGS/\ndrive C\narchiver ZIP : sh KILL.SH~\n"
      "area UTIL \"Utilities\" dir=FILES/UTIL/ base=UTIL\n"
      "archive X.ZIP zip\nmember README.TXT\nnot it\nendmember\nendarchive\n"
      "list FILES.BBS\nX.ZIP  an entry\nendlist\n");
  writeFile("KILL.SH",
            "d=\"${4%/}\"; [ -f \"$d.PID\" ] && : >MARKED\n"
            "mkdir -p \"$d/deep/er\"; echo x >\"$d/deep/er/FILE_ID.DIZ\"; ln -s \"$PWD/KEEP\" \"$d/link\"\n"
            "p=$$\n"
            "while [ \"$p\" -gt 1 ]; do\n"
            "  if [ \"$(cat /proc/$p/comm)\" = melditor ]; then kill -9 \"$p\"; break; fi\n"
            "  read -r _ _ _ p _ < /proc/$p/stat\n"
            "done\n");
  ChildRunResult killed = run({"-T"});
  EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
  EXPECT_TRUE(exists("MARKED"));
  std::set<std::string> left = namesIn("TEMP");
  ASSERT_EQ(left.size(), 2u);
  const std::string name = *left.begin();

  writeFile("KILL.SH", "");
  ChildRunResult next = run({"-T"});
  EXPECT_EQ(next.exitCode, 0) << next.standardError;
  EXPECT_EQ(next.standardError, "MELDITOR: hint: removed " + name + " from " +
                                    path("TEMP").string() +
                                    "/: the extraction directory of a run no longer alive\n");
  EXPECT_TRUE(fs::is_empty(path("TEMP")));
  EXPECT_EQ(readFile("KEEP"), "kept");
}

}  // namespace
