/*
 * Checks the rewriting of a DOS command tail into POSIX shell arguments and the single-quoting of
 * text, first as plain string comparisons and then through a real /bin/sh. The quoting cases let
 * the shell itself judge whether a name stayed one argument. The spawner cases separate a shell
 * that ran and returned a status from one that could not be started, which is told by a DOS error
 * number instead.
 */
#include "host/command_tail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/spawner_posix.h"

namespace {

using Args = std::vector<std::string>;

TEST(ShellArgumentsForTail, RunAndReturnBecomesDashCAndNulTheNullDevice) {
  // "/c" alone has no command behind it and still gives "-c", with an empty script. " dir" is no
  // "/c" tail: it loses its leading blank and goes on as a single argument.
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
  // The quote inside closes the quoted text, stands escaped by a backslash, and opens it again:
  // 'it' then \' then 's', which the shell joins to one word.
  EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
  EXPECT_EQ(shellQuoted(""), "''");
}

// The real shell: whatever a name holds, it reaches the program as one argument and
// nothing else runs.
TEST(ShellQuoted, NamesThatAShellWouldReadAsCodeStayOneArgument) {
  const std::string names[] = {"A;B.ZIP", "$(touch X).ZIP", "`id`.ZIP", "a b.zip", "it's",
                               "\"q\".zip", "x|y&z>w", "\\back", "new\nline"};
  PosixSpawner spawner;
  for (const std::string& name : names) {
    // The shell exits with 0 only when "set --" left exactly one parameter and that parameter
    // equals the name. A name split at a blank changes the count, and one that was expanded
    // changes the value.
    std::string script = "[ \"$#\" = 1 ] && [ \"$1\" = " + shellQuoted(name) + " ]";
    SpawnResult result =
        spawner.run("/bin/sh", {"-c", "set -- " + shellQuoted(name) + "; " + script});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0) << name;
  }
}

TEST(PosixSpawner, CommandProcessorRunsTheTailAndTellsStartFailuresByDosNumber) {
  PosixSpawner spawner;
  SpawnResult good = spawner.runCommandProcessor("/bin/sh", " /c exit 0> nul");
  EXPECT_TRUE(good.started);
  EXPECT_EQ(good.exitStatus, 0);
  // A command's own non-zero status is no start failure: started stays true and the DOS error
  // number stays 0.
  SpawnResult failing = spawner.runCommandProcessor("/bin/sh", " /c exit 3> nul");
  EXPECT_TRUE(failing.started);
  EXPECT_EQ(failing.exitStatus, 3);
  EXPECT_EQ(failing.errorCode, 0);

  // A shell path that does not exist and an empty one both give 2, DOS's "file not found".
  SpawnResult missing = spawner.runCommandProcessor("/no/such/shell", " /c exit 0> nul");
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.errorCode, 2);
  SpawnResult unnamed = spawner.runCommandProcessor("", " /c exit 0> nul");
  EXPECT_FALSE(unnamed.started);
  EXPECT_EQ(unnamed.errorCode, 2);

  namespace fs = std::filesystem;
  // The random number keeps test runs that share the temporary directory apart.
  fs::path dir = fs::temp_directory_path() / ("mldspawn-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  std::ofstream(dir / "plain") << "text";
  std::ofstream(dir / "garbage") << "\x01\x02 no program";
  // Without an execute bit the start is refused, which is DOS error 5, "access denied".
  fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);
  // This file may be executed, but its bytes are no program format, so the start itself fails,
  // with DOS error 11.
  fs::permissions(dir / "garbage", fs::perms::owner_all);
  SpawnResult notExecutable = spawner.runCommandProcessor((dir / "plain").string(), " /c x> nul");
  EXPECT_FALSE(notExecutable.started);
  EXPECT_EQ(notExecutable.errorCode, 5);
  SpawnResult noProgram = spawner.runCommandProcessor((dir / "garbage").string(), " /c x> nul");
  EXPECT_FALSE(noProgram.started);
  EXPECT_EQ(noProgram.errorCode, 11);
  fs::remove_all(dir);
}

}  // namespace
