/*
 * Checks how a DOS command tail becomes shell arguments, how names are quoted for the shell, and
 * what the spawner reports for a child. The first two tests compare strings; the others start real
 * programs through PosixSpawner with a FakeClock, so they need /bin/sh. The last one also writes
 * two files that cannot be run into a temporary directory.
 */
#include "host/command_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "testkit/scoped_temp_dir.h"
#include <string>
#include <vector>

#include "host/posix/spawner.h"
#include "testkit/fake_host.h"

namespace {

using Args = std::vector<std::string>;

TEST(ShellArgumentsForTail, RunAndReturnBecomesDashCAndNulTheNullDevice) {
  const std::pair<std::string, Args> cases[] = {
      {" /c unzip X.ZIP> nul", {"-c", "unzip X.ZIP > /dev/null"}},
      {" /C arj e X> NUL", {"-c", "arj e X > /dev/null"}},
      {" /c echo nul", {"-c", "echo nul"}},  // only a closing redirection is the device
      {" /c x > nul.txt", {"-c", "x > nul.txt"}},
      {"/c", {"-c", ""}},
      {" dir", {"dir"}},
      {"", {}},
  };
  for (const auto& [tail, args] : cases) EXPECT_EQ(shellArgumentsForTail(tail), args) << tail;
}

TEST(ShellQuoted, KeepsEveryCharacterInsideOneWord) {
  EXPECT_EQ(shellQuoted("/srv/a b.zip"), "'/srv/a b.zip'");
  // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
  // added, and the word opened again.
  EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
  EXPECT_EQ(shellQuoted(""), "''");
}

// The real shell: whatever a name holds, it reaches the program as one argument and
// nothing else runs.
TEST(ShellQuoted, NamesThatAShellWouldReadAsCodeStayOneArgument) {
  const std::string names[] = {"A;B.ZIP", "$(touch X).ZIP", "`id`.ZIP", "a b.zip", "it's",
                               "\"q\".zip", "x|y&z>w", "\\back", "new\nline"};
  FakeClock clock;
  PosixSpawner spawner{clock};
  for (const std::string& name : names) {
    // set -- turns the quoted name into the shell's own arguments. The script exits 0 only if
    // there is exactly one and it equals the name, so a split or expanded name shows as a nonzero
    // status.
    std::string script = "[ \"$#\" = 1 ] && [ \"$1\" = " + shellQuoted(name) + " ]";
    SpawnResult result =
        spawner.run("/bin/sh", {"-c", "set -- " + shellQuoted(name) + "; " + script});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0) << name;
  }
}

TEST(PosixSpawner, CommandProcessorRunsTheTailAndTellsStartFailuresByDosNumber) {
  namespace fs = std::filesystem;
  ScopedTempDir scoped{"mldspawn-"};
  const fs::path& dir = scoped.path();
  std::ofstream(dir / "plain") << "text";
  std::ofstream(dir / "garbage") << "\x01\x02 no program";
  // Without execute permission the start fails with 5; the garbage file below has it, so the
  // failure there comes from its contents and gives 11.
  fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir / "garbage", fs::perms::owner_all);

  struct Case {
    std::string program;
    std::string tail;
    // When started is false, the cases expect the same number in exitStatus and errorCode.
    bool started;
    int exitStatus;
    std::uint16_t errorCode;
  };
  const Case cases[] = {
      {"/bin/sh", " /c exit 0> nul", true, 0, 0},
      {"/bin/sh", " /c exit 3> nul", true, 3, 0},  // a child's failure leaves the code alone
      {"/no/such/shell", " /c exit 0> nul", false, 2, 2},
      {"", " /c exit 0> nul", false, 2, 2},
      {(dir / "plain").string(), " /c x> nul", false, 5, 5},     // not executable
      {(dir / "garbage").string(), " /c x> nul", false, 11, 11},  // no program
  };
  FakeClock clock;
  PosixSpawner spawner{clock};
  for (const Case& c : cases) {
    SpawnResult result = spawner.runCommandProcessor(c.program, c.tail, {});
    EXPECT_EQ(result.started, c.started) << c.program << c.tail;
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.program << c.tail;
    EXPECT_EQ(result.errorCode, c.errorCode) << c.program << c.tail;
  }
}

}  // namespace
