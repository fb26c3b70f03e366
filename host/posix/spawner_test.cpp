#include "host/posix/spawner.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/posix/clock.h"
#include "testkit/fake_host.h"

namespace fs = std::filesystem;

namespace {

// True while the process runs: it has a /proc entry and is no zombie.
bool isRunning(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A killed process takes a moment to go: its end is waited for (a process descriptor
// becomes readable then), five seconds at most. A kernel without process descriptors is
// looked at again every 10 ms for as long.
bool goneSoon(const std::string& pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(pid), 0));
  if (fd >= 0) {
    pollfd ended = {fd, POLLIN, 0};
    (void)::poll(&ended, 1, 5000);
    ::close(fd);
  } else if (errno == ENOSYS) {
    PosixClock real;
    for (int i = 0; i < 500 && isRunning(pid); ++i) real.sleepFor(std::chrono::milliseconds(10));
  }
  return !isRunning(pid);
}

// The spawner's clock in these tests. It stands still until the child is ready (has
// written readyFile, when one is named); from then on each reading moves it on by step.
// A limit is so passed after a known number of looks, however fast or slow the machine
// is, and never before the child is there to be ended.
class PacedClock : public FakeClock {
 public:
  std::string readyFile = {};
  std::chrono::milliseconds step = std::chrono::milliseconds(0);

  std::chrono::milliseconds steadyNow() override {
    if (step.count() > 0 && ready()) steady += step;
    return steady;
  }

 private:
  bool ready() const {
    if (readyFile.empty()) return true;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(readyFile, error);
    return !error && size > 0;
  }
};

using std::chrono::milliseconds;

class PosixSpawnerLimits : public ::testing::Test {
 protected:
  // Runs the script in /bin/sh with the test's folder as $1.
  SpawnResult runShell(const std::string& script, const ChildLimits& limits) {
    SpawnOptions options;
    options.limits = limits;
    return spawner.run("/bin/sh", {"-c", script, "sh", dir}, options);
  }
  std::string pidFile() const {
    std::ifstream in(dir + "/pid");
    std::string pid;
    in >> pid;
    return pid;
  }

  TestHost testHost;
  PacedClock clock;
  PosixSpawner spawner{clock};
  std::string dir = testHost.root().string();
};

TEST_F(PosixSpawnerLimits, TimeLimitEndsTheChildAndEverythingItStarted) {
  clock.readyFile = dir + "/pid";
  clock.step = milliseconds(300);
  ChildLimits limits;
  limits.timeLimitMs = 300;
  // A grace the TERM never needs: the clock passes it only after 100 more looks, seconds
  // of real time.
  limits.graceMs = 30000;
  SpawnResult result = runShell("sleep 30 & echo $! > \"$1/pid\"; sleep 30", limits);
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_EQ(result.exitStatus, 128 + 15);  // the TERM ended it, within its grace
  EXPECT_GE(clock.steady, milliseconds(300));
  EXPECT_LT(clock.steady, milliseconds(300 + 30000));
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
}

TEST_F(PosixSpawnerLimits, ChildThatIgnoresTheTermIsKilledAfterTheGrace) {
  clock.readyFile = dir + "/pid";
  clock.step = milliseconds(100);
  ChildLimits limits;
  limits.timeLimitMs = 200;
  limits.graceMs = 300;
  // The job takes the ignored TERM from the shell.
  SpawnResult result =
      runShell("trap '' TERM; sleep 30 & echo $! > \"$1/pid\"; wait", limits);
  EXPECT_EQ(result.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_EQ(result.exitStatus, 128 + 9);
  EXPECT_GE(clock.steady, milliseconds(200 + 300));
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
}

// The run waits for its child, not for what the child left behind: the job is ended
// with it, long before it could have done its work.
TEST_F(PosixSpawnerLimits, JobThatAChildLeavesRunningEndsWithIt) {
  SpawnResult result =
      runShell("(sleep 30; : > \"$1/survived\") & echo $! > \"$1/pid\"", {});
  EXPECT_EQ(result.stoppedBy, ChildStop::kNone);
  EXPECT_EQ(result.exitStatus, 0);
  ASSERT_FALSE(pidFile().empty());
  EXPECT_TRUE(goneSoon(pidFile()));
  EXPECT_FALSE(fs::exists(dir + "/survived"));
}

TEST_F(PosixSpawnerLimits, NoFileGrowsPastTheFileSizeLimit) {
  ChildLimits limits;
  limits.fileSizeLimitBytes = 64 * 1024;
  SpawnResult result = runShell("head -c 10000000 /dev/zero > \"$1/big\"", limits);
  EXPECT_TRUE(result.started);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_EQ(result.stoppedBy, ChildStop::kNone);  // the host stopped it, not the parent
  EXPECT_EQ(fs::file_size(dir + "/big"), 64u * 1024u);
  // The parent's own files know no such limit.
  std::ofstream(dir + "/mine", std::ios::binary) << std::string(200 * 1024, 'm');
  EXPECT_EQ(fs::file_size(dir + "/mine"), 200u * 1024u);
}

TEST_F(PosixSpawnerLimits, ChildThatFillsTheWatchedDirectoryIsEnded) {
  fs::create_directory(dir + "/out");
  // The time limit only guards against a watch that never fires: 200 looks.
  clock.step = milliseconds(100);
  ChildLimits limits;
  limits.timeLimitMs = 20000;
  limits.watchedDirectory = dir + "/out";
  limits.directoryLimitBytes = 40 * 4096;
  SpawnResult result =
      runShell("i=0; while :; do i=$((i+1)); : > \"$1/out/F$i\"; done", limits);
  EXPECT_EQ(result.stoppedBy, ChildStop::kDirectoryLimit);
  EXPECT_NE(result.exitStatus, 0);
}

TEST_F(PosixSpawnerLimits, FileSizeLimitThatEndsAProgramIsToldApart) {
  ChildLimits limits;
  limits.fileSizeLimitBytes = 4096;
  // The shell's own exit says that its last program was ended so; a program ended itself
  // says it through its signal.
  SpawnResult viaShell = runShell("head -c 100000 /dev/zero > \"$1/big\"", limits);
  EXPECT_TRUE(viaShell.endedByFileSize);
  EXPECT_NE(viaShell.exitStatus, 0);
  SpawnResult fine = runShell("head -c 100 /dev/zero > \"$1/small\"", limits);
  EXPECT_FALSE(fine.endedByFileSize);
  EXPECT_EQ(fine.exitStatus, 0);
}

TEST_F(PosixSpawnerLimits, StandardOutputGoesToANewFileAndNeverThroughALink) {
  SpawnOptions options;
  options.outputFile = dir + "/out.txt";
  SpawnResult result = spawner.run("/bin/sh", {"-c", "echo listed"}, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(testHost.readFile("out.txt"), "listed\n");
  fs::create_symlink(dir + "/target", dir + "/link");
  options.outputFile = dir + "/link";
  EXPECT_FALSE(spawner.run("/bin/sh", {"-c", "echo x"}, options).started);
  EXPECT_FALSE(fs::exists(dir + "/target"));
}

TEST_F(PosixSpawnerLimits, StandardErrorGoesToItsOwnNewFileOrIntoTheOutputsFile) {
  SpawnOptions options;
  options.outputFile = dir + "/out.txt";
  options.errorFile = dir + "/said.txt";
  EXPECT_EQ(spawner.run("/bin/sh", {"-c", "echo listed; echo said >&2"}, options).exitStatus, 0);
  EXPECT_EQ(testHost.readFile("out.txt"), "listed\n");
  EXPECT_EQ(testHost.readFile("said.txt"), "said\n");
  options.outputFile = dir + "/both.txt";
  options.errorFile = options.outputFile;
  EXPECT_EQ(spawner.run("/bin/sh", {"-c", "echo listed; echo said >&2"}, options).exitStatus, 0);
  EXPECT_EQ(testHost.readFile("both.txt"), "listed\nsaid\n");
  // Made new, never through a link.
  fs::create_symlink(dir + "/target", dir + "/link");
  options.outputFile = dir + "/out2.txt";
  options.errorFile = dir + "/link";
  EXPECT_FALSE(spawner.run("/bin/sh", {"-c", "echo x >&2"}, options).started);
  EXPECT_FALSE(fs::exists(dir + "/target"));
}

TEST_F(PosixSpawnerLimits, WorkerReturnsItsStatusAndReportAndIsHeldToTheLimits) {
  std::string report;
  SpawnResult done = spawner.runWorker(
      [](std::string& out) {
        out = "from the worker";
        return 7;
      },
      SpawnOptions{}, &report);
  EXPECT_TRUE(done.started);
  EXPECT_EQ(done.exitStatus, 7);
  EXPECT_EQ(report, "from the worker");

  clock.step = milliseconds(100);
  SpawnOptions options;
  options.limits.timeLimitMs = 300;
  options.limits.graceMs = 200;
  SpawnResult endless = spawner.runWorker(
      [](std::string& out) {
        out = "never sent";
        for (;;) ::pause();
        return 0;
      },
      options, &report);
  EXPECT_EQ(endless.stoppedBy, ChildStop::kTimeLimit);
  EXPECT_GE(clock.steady, milliseconds(300));
  EXPECT_EQ(report, "");
}

TEST_F(PosixSpawnerLimits, ChildReadsTheNullDeviceAndHasNoTerminal) {
  // Its standard input is the null device, and /proc gives 0 for its controlling
  // terminal: a session of its own, outside any terminal's foreground group.
  SpawnResult result = runShell(
      "[ \"$(readlink /proc/self/fd/0)\" = /dev/null ] || exit 3\n"
      "read -r _ _ _ _ _ _ tty _ < /proc/$$/stat; [ \"$tty\" = 0 ] || exit 4\n"
      "(exec 3</dev/tty) 2>/dev/null && exit 5; exit 0",
      {});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST_F(PosixSpawnerLimits, ProgramThatCannotStartThroughTheGuardIsReportedAsBefore) {
  SpawnResult result = spawner.run(dir + "/no-such-program", {}, {});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.errorCode, DosError::kFileNotFound);
}

TEST_F(PosixSpawnerLimits, WorkerEndsAtItsMemoryAndProcessorBounds) {
  std::string report;
  if (PosixSpawner::boundsWorkerMemory()) {
    SpawnOptions options;
    options.limits.workerMemoryBytes = 64u * 1024 * 1024;
    SpawnResult greedy = spawner.runWorker(
        [](std::string&) {
          static char* volatile kept = nullptr;
          kept = new char[256u * 1024 * 1024];
          kept[0] = 1;
          return 0;
        },
        options, &report);
    EXPECT_EQ(greedy.stoppedBy, ChildStop::kMemoryLimit);
    SpawnResult modest = spawner.runWorker(
        [](std::string&) {
          static char* volatile kept = nullptr;
          kept = new char[16u * 1024 * 1024];
          kept[0] = 1;
          return 0;
        },
        options, &report);
    EXPECT_EQ(modest.stoppedBy, ChildStop::kNone);
    EXPECT_EQ(modest.exitStatus, 0);
  }
  // Processor time passes only in real time: the real clock's time limit guards against
  // a bound that never ends the worker.
  PosixClock real;
  PosixSpawner realSpawner{real};
  SpawnOptions options;
  options.limits.workerProcessorSeconds = 1;
  options.limits.timeLimitMs = 20000;
  SpawnResult spinning = realSpawner.runWorker(
      [](std::string&) {
        volatile unsigned long counter = 0;
        for (;;) counter = counter + 1;
        return 0;
      },
      options, &report);
  EXPECT_EQ(spinning.stoppedBy, ChildStop::kProcessorTimeLimit);
}

}  // namespace
