// testkit/: the test kit that the tests, benchmarks, fuzz targets and mldsample link and
// the programs never hold: the fake host and screen, the memory and faulting file systems,
// the scoped temporary directory, the ZIP writer, the sample builder and the child runners
// (testkit/posix/, testkit/win32/).
//
// Fakes of the host for tests: a settable clock (whose sleeps take no time) and
// environment, probes that answer as a test says, a spawner that records what it was
// asked to run, process control whose exit throws (so a test sees the exit code and the
// screen), and TestHost, which bundles them with the real file system over a temporary
// folder (its lock waits on the fake clock) and a recording screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/drive_map.h"
#include "testkit/fake_screen.h"
#include "host/host.h"
#include "testkit/scoped_temp_dir.h"

// The date and time stay as a test sets them. The monotonic time moves only when a test
// sets it or something sleeps: a sleep returns at once, its time passed, and is recorded.
class FakeClock : public Clock {
 public:
  LocalTime time = {1996, 6, 7, 5, 14, 3, 27, 0};  // Friday, 06/07/1996 14:03:27
  std::chrono::milliseconds steady = std::chrono::milliseconds(0);
  std::vector<std::chrono::milliseconds> sleeps = {};  // each sleep asked for, in order
  // What happens in the world while a sleep lasts (another holder lets go), run after
  // the time has moved on.
  std::function<void()> duringSleep = {};

  LocalTime now() override { return time; }
  std::chrono::milliseconds steadyNow() override { return steady; }
  void sleepFor(std::chrono::milliseconds duration) override {
    steady += duration;
    sleeps.push_back(duration);
    if (duringSleep) duringSleep();
  }
};

class FakeEnvironment : public Environment {
 public:
  std::map<std::string, std::string> variables = {};
  std::vector<std::string> params = {};
  std::string get(std::string_view name) override;
  bool isSet(std::string_view name) override;
  std::vector<std::string> parameters() override { return params; }
  // The build host's own, since the tests' paths are its paths (a drive's ':' on Windows).
#if defined(_WIN32)
  char pathListSeparator() override { return ';'; }
#else
  char pathListSeparator() override { return ':'; }
#endif
  int reads(std::string_view name) const;  // how often a variable was read

 private:
  std::map<std::string, int, std::less<>> reads_ = {};
};

class FakeProbes : public Probes {
 public:
  // Answers an interrupt; by default every probe fails, as on a POSIX host.
  std::function<bool(std::uint8_t, Registers&)> onInterrupt = {};
  std::map<std::uint32_t, std::uint8_t> memory = {};
  std::uint16_t flags = 0x0002;  // bits 12-15 clear: an 80286 or better
  FreeMemory free = {640u * 1024u, 600u * 1024u};
  HostSystemName system = {"Linux", "LNX", 6, 1};
  std::vector<std::pair<std::uint8_t, Registers>> calls = {};

  bool interrupt(std::uint8_t number, Registers& registers) override;
  bool readMemory(std::uint32_t linearAddress, std::uint8_t* out, std::uint32_t count) override;
  std::uint16_t flagsAfterClearingHighBits() override { return flags; }
  FreeMemory freeMemory() override { return free; }
  HostSystemName hostSystem() override { return system; }
};

class RecordingSpawner : public Spawner {
 public:
  // A child whose start fails (as a fork the system refuses: 8), or that a signal kills
  // (SIGKILL) before it does anything.
  enum class ChildFault { kNone, kCannotStart, kKilled };

  struct Call {
    std::string program = {};
    std::vector<std::string> arguments = {};
    std::string tail = {};  // the command tail of a command-processor run
    ChildLimits limits = {};
  };
  struct Init {
    std::string swapDir = {};
    std::uint16_t swapKind = 0;
    int third = 0;
    int fourth = 0;
  };
  std::vector<Call> calls = {};
  std::vector<Init> inits = {};
  std::string commandProcessor = "/bin/sh";
  SpawnResult result = {0, 0, true};
  std::function<void(const Call&)> onRun = {};  // e.g. to drop extracted files
  // The nth child from now on (of run, runWorker and runCommandProcessor) meets the fault.
  void failChild(ChildFault kind, int n) {
    children = 0;
    childFault = kind;
    faultAtChild = n;
  }
  int children = 0;  // children asked for since failChild
  ChildFault childFault = ChildFault::kNone;
  int faultAtChild = 0;
  SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options = {}) override;
  // Runs the work at once, in the test's own process.
  SpawnResult runWorker(const std::function<int(std::string& report)>& work,
                        const SpawnOptions& options, std::string* report) override;
  void initialise(const std::string& swapDir, std::uint16_t swapKind, int third,
                  int fourth) override {
    inits.push_back(Init{swapDir, swapKind, third, fourth});
  }
  std::string defaultCommandProcessor() override { return commandProcessor; }
  SpawnResult runCommandProcessor(const std::string& program, const std::string& tail,
                                  const ChildLimits& limits) override;

 private:
  // Counts a child; the result of its fault, when it meets one.
  std::optional<SpawnResult> faulted();
};

// What the fake exit throws. Only tests catch it.
struct FakeExit {
  int code = 0;
};

// Runs the cleanups (once) before it throws, as the real exit runs them.
class FakeProcess : public ProcessControl {
 public:
  [[noreturn]] void exit(int code) override;
  void atExit(std::function<void()> cleanup) override { cleanups.push_back(std::move(cleanup)); }
  std::vector<std::function<void()>> cleanups = {};
};

// Every fake but the file system, for a test host to put around a file system of its own.
// A failed write of the screen ends the run as the real host ends it.
struct FakeServices {
  FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  FakeClock clock = {};
  FakeEnvironment environment = {};
  FakeScreen screen = {};
  FakeProbes probes = {};
  RecordingSpawner spawner = {};
  FakeProcess process = {};
};

// The fakes and a real file system over a fresh temporary folder, removed afterwards.
class TestHost : public FakeServices {
 public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  Host& host() { return host_; }
  // The same fakes over another file system (a spy over host().files, say).
  Host hostWith(FileSystem& files) {
    return Host{files, clock, environment, screen, probes, spawner, process};
  }
  const std::filesystem::path& root() const { return root_.path(); }
  // Maps drive letters (MLDDRIVES form, host dirs relative to root() allowed as "@/x").
  void setDrives(const std::string& mlddrives);
  // Writes a file below root() (parents created) and returns its host path.
  std::string writeFile(const std::string& relative, const std::string& bytes);
  std::string readFile(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  std::string path(const std::string& relative) const;

  // Runs fn and returns the exit code it ended with, or -1 when it returned.
  int runUntilExit(const std::function<void()>& fn);

 private:
  ScopedTempDir root_{"mldtest-"};
  std::unique_ptr<FileSystem> files_ = {};
  Host host_;
};
