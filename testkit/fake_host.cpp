/*
 * Implements the fakes that let program code run inside a test process: environment, probes, child
 * processes and program exit are answered from memory, while files go through the real
 * NativeFileSystem, started in the test's root directory. The fakes record what they are asked,
 * and a test steers their answers through plain members and callbacks. Ending the program becomes
 * a FakeExit exception, thrown by FakeProcess::exit and turned back into a code by runUntilExit; a
 * failed screen write takes the same route.
 */
#include "testkit/fake_host.h"

#include <fstream>
#include <sstream>

#include "host/native_file_system.h"

// Every request is counted, found or not. A missing variable and an empty one both give an empty
// text; isSet tells them apart and does not count as a read.
std::string FakeEnvironment::get(std::string_view name) {
  ++reads_[std::string(name)];
  auto it = variables.find(std::string(name));
  return it == variables.end() ? std::string() : it->second;
}

bool FakeEnvironment::isSet(std::string_view name) {
  return variables.count(std::string(name)) != 0;
}

int FakeEnvironment::reads(std::string_view name) const {
  auto it = reads_.find(name);
  return it == reads_.end() ? 0 : it->second;
}

bool FakeProbes::interrupt(std::uint8_t number, Registers& registers) {
  calls.emplace_back(number, registers);
  // With no handler set, the answer is false and the registers stay as they came.
  return onInterrupt ? onInterrupt(number, registers) : false;
}

bool FakeProbes::readMemory(std::uint32_t linearAddress, std::uint8_t* out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    auto it = memory.find(linearAddress + i);
    // One unmapped address fails the whole read, but the bytes before it have already been written
    // to out.
    if (it == memory.end()) return false;
    out[i] = it->second;
  }
  return true;
}

// All three ways of starting a child share this counter, so faultAtChild numbers them together and
// only the child with exactly that number is hit.
std::optional<SpawnResult> RecordingSpawner::faulted() {
  if (++children != faultAtChild) return std::nullopt;
  switch (childFault) {
    case ChildFault::kNone:
      return std::nullopt;
    case ChildFault::kCannotStart:
      return SpawnResult{DosError::kOutOfMemory, DosError::kOutOfMemory, false};
    case ChildFault::kKilled:
      // 128 plus the signal number, 9 being SIGKILL.
      return SpawnResult{128 + 9, 0, true};
  }
  return std::nullopt;
}

SpawnResult RecordingSpawner::run(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const SpawnOptions& options) {
  // Recorded before the fault is looked at, so a child that fails still appears in calls.
  calls.push_back(Call{program, arguments, {}, options.limits});
  if (std::optional<SpawnResult> fault = faulted()) return *fault;
  if (onRun) onRun(calls.back());
  // Read after onRun, so a result set by the handler already holds for this call.
  return result;
}

// Runs the work in the test's own process and leaves no entry in calls; an exception from the work
// reaches the caller. The report is emptied first, so a faulted worker leaves none, and is cut at
// kWorkerReportBytes.
SpawnResult RecordingSpawner::runWorker(const std::function<int(std::string& report)>& work,
                                        const SpawnOptions&, std::string* report) {
  report->clear();
  if (std::optional<SpawnResult> fault = faulted()) return *fault;
  SpawnResult done;
  done.started = true;
  done.exitStatus = work(*report);
  if (report->size() > kWorkerReportBytes) report->resize(kWorkerReportBytes);
  return done;
}

SpawnResult RecordingSpawner::runCommandProcessor(const std::string& program,
                                                  const std::string& tail,
                                                  const ChildLimits& limits) {
  calls.push_back(Call{program, {}, tail, limits});
  if (std::optional<SpawnResult> fault = faulted()) return *fault;
  if (onRun) onRun(calls.back());
  return result;
}

FakeServices::FakeServices() {
  // The callback holds this object's address, so the object must not move while the screen can
  // call it. The error line has to come first, since exit throws.
  screen.whenWriteFails = [this] {
    screen.errorLine(lostOutputReport());
    process.exit(DosError::kDiskWrite);
  };
}

void FakeProcess::exit(int code) {
  std::vector<std::function<void()>> pending;
  // Emptying the list before running it keeps a nested exit from running the same cleanups again.
  pending.swap(cleanups);
  runCleanups(pending);
  throw FakeExit{code};
}

TestHost::TestHost()
    : files_(std::make_unique<NativeFileSystem>(DriveMap{}, clock)),
      host_{*files_, clock, environment, screen, probes, spawner, process} {
  static_cast<NativeFileSystem&>(*files_).setCurrentDirectory(root().string());
}

TestHost::~TestHost() = default;

// Each "@/" stands for the root: with root /r, "@/dos" becomes "/r/dos". The variable and the file
// system get the same expanded text, so both views of the drives agree.
void TestHost::setDrives(const std::string& mlddrives) {
  std::string expanded;
  for (std::size_t i = 0; i < mlddrives.size(); ++i) {
    if (mlddrives.compare(i, 2, "@/") == 0) {
      expanded += root().string() + "/";
      ++i;
    } else {
      expanded += mlddrives[i];
    }
  }
  environment.variables["MLDDRIVES"] = expanded;
  static_cast<NativeFileSystem&>(*files_).setDriveMap(parseDriveMap(expanded));
}

std::string TestHost::writeFile(const std::string& relative, const std::string& bytes) {
  std::filesystem::path target = root_ / relative;
  std::filesystem::create_directories(target.parent_path());
  // Binary mode keeps line ends byte for byte; an existing file is replaced.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return target.string();
}

// A file that cannot be opened reads as empty text; exists tells the difference.
std::string TestHost::readFile(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TestHost::exists(const std::string& relative) const {
  return std::filesystem::exists(root_ / relative);
}

// In the host's own separators, as the program's host paths come out.
std::string TestHost::path(const std::string& relative) const {
  return (root_ / relative).make_preferred().string();
}

// Returns -1 when fn comes back without exiting, so an exit with code -1 looks the same. Other
// exceptions pass through.
int TestHost::runUntilExit(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const FakeExit& ended) {
    return ended.code;
  }
  return -1;
}
