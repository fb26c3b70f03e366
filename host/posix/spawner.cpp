#include "host/posix/spawner.h"

#include <fcntl.h>
#include <signal.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>

#include "host/command_tail.h"
#include "host/dos_error.h"
#include "host/posix/signal_cleanup.h"

extern char** environ;

namespace {

// How often a running child's directory and time are looked at; its end wakes the
// parent at once.
constexpr long kPollMs = 50;
constexpr std::uint64_t kBlockBytes = 4096;

// What the kernel sends the guard when the run that started it ends (on Linux).
constexpr int kParentGoneSignal = SIGHUP;
// The exit of a guard whose run was gone before it could start the program.
constexpr int kGuardOrphaned = 126;

// The sanitizers reserve terabytes of address space for themselves, so that a bound on
// it would end every worker at once: such a build leaves the workers' memory unbounded.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceIsOurs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kAddressSpaceIsOurs = false;
#else
constexpr bool kAddressSpaceIsOurs = true;
#endif
#else
constexpr bool kAddressSpaceIsOurs = true;
#endif

// Where the program is looked for: the name itself when it holds a directory, otherwise
// each PATH directory in turn (an empty entry is the current directory).
std::vector<std::string> candidatesFor(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* pathValue = std::getenv("PATH");
  std::string path = pathValue == nullptr ? "/bin:/usr/bin" : pathValue;
  std::vector<std::string> candidates;
  std::size_t start = 0;
  for (;;) {
    std::size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? colon : colon - start);
    candidates.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return candidates;
}

void setLimit(int resource, std::uint64_t value) {
  rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  (void)::setrlimit(resource, &limit);
}

// In the program's process, between fork and exec (so only calls that are safe there):
// the parent's signal mask, the limits, the null device as standard input, then the
// program. What keeps the program from starting goes back to the parent as an errno
// through reportFd.
[[noreturn]] void becomeChild(const std::vector<std::string>& candidates, char** argv,
                              const SpawnOptions& options, const sigset_t& originalMask,
                              int reportFd) {
  ::signal(SIGXFSZ, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &originalMask, nullptr);
  if (options.limits.fileSizeLimitBytes != 0) {
    // Hard and soft alike, so the child cannot raise it; no core file either.
    setLimit(RLIMIT_FSIZE, options.limits.fileSizeLimitBytes);
    setLimit(RLIMIT_CORE, 0);
  }
  int error = 0;
  // Nothing it asks (a password for an encrypted member) can wait for an answer.
  int input = ::open("/dev/null", O_RDONLY);
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) error = errno;
  if (input > STDIN_FILENO) ::close(input);
  if (error == 0 && (options.discardOutput || !options.outputFile.empty())) {
    // A file of the program's is made new, never through a link someone put there.
    int output = options.discardOutput
                     ? ::open("/dev/null", O_WRONLY)
                     : ::open(options.outputFile.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0) error = errno;
    if (output > STDOUT_FILENO) ::close(output);
  }
  if (error == 0 && options.discardErrors) {
    int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull < 0 || ::dup2(devNull, STDERR_FILENO) < 0) error = errno;
    if (devNull > STDERR_FILENO) ::close(devNull);
  } else if (error == 0 && !options.errorFile.empty()) {
    int errors = options.errorFile == options.outputFile
                     ? ::dup(STDOUT_FILENO)
                     : ::open(options.errorFile.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) error = errno;
    if (errors > STDERR_FILENO) ::close(errors);
  }
  if (error == 0 && !options.workingDirectory.empty() &&
      ::chdir(options.workingDirectory.c_str()) != 0) {
    error = errno;
  }
  if (error == 0) {
    error = ENOENT;
    for (const std::string& candidate : candidates) {
      ::execve(candidate.c_str(), argv, environ);
      if (errno == EACCES) {
        error = EACCES;  // a later directory may still hold one that runs
      } else if (errno != ENOENT && errno != ENOTDIR) {
        error = errno;
        break;
      }
    }
  }
  (void)!::write(reportFd, &error, sizeof error);
  ::_exit(127);
}

// The guard ends as the program did: with its exit status, or by its signal.
[[noreturn]] void endAsTheProgramDid(int status) {
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  ::signal(signal, SIG_DFL);
  ::kill(::getpid(), signal);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
  ::_exit(128 + signal);
}

// The direct child of the run: the leader of a session of its own, so that its program
// has no controlling terminal (it can neither read the terminal nor be stopped for trying)
// and, with everything it starts, forms one process group that the run ends as a whole.
// It starts the program, waits for it and ends as it did. When the run that started it is
// gone (the kernel's parent-death signal, or a parent already gone before that was asked
// for), it kills its whole group, itself included, so that no archiver outlives the run.
// Every signal is held for sigwaitinfo, so that none of the program's handlers runs here
// and a TERM to the group ends the program, which the guard then follows. (The kernel
// sends the parent-death signal when the thread that forked ends: children are started
// from the program's main thread alone.)
[[noreturn]] void becomeGuard(const std::vector<std::string>& candidates, char** argv,
                              const SpawnOptions& options, const sigset_t& originalMask,
                              int reportFd, pid_t run) {
  ::setsid();
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP && !programIgnores(signal)) {
      ::signal(signal, SIG_DFL);
    }
  }
  ::signal(SIGCHLD, SIG_DFL);  // an ignored one would reap the program unseen
  setLimit(RLIMIT_CORE, 0);
#if defined(__linux__)
  ::prctl(PR_SET_NAME, "melditor-guard");
  ::prctl(PR_SET_PDEATHSIG, kParentGoneSignal);
#endif
  if (::getppid() != run) ::_exit(kGuardOrphaned);
  pid_t program = ::fork();
  if (program < 0) {
    int error = errno;
    (void)!::write(reportFd, &error, sizeof error);
    ::_exit(127);
  }
  if (program == 0) becomeChild(candidates, argv, options, originalMask, reportFd);
  ::close(reportFd);
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WNOHANG) == program) endAsTheProgramDid(status);
    if (::getppid() != run) {
      ::kill(0, SIGKILL);
      ::_exit(kGuardOrphaned);
    }
    siginfo_t info = {};
    (void)::sigwaitinfo(&all, &info);  // the program's end, the run's, or any other: look
  }
}

// True once the child has ended; it stays a zombie, so its process group cannot go to
// another process while the parent still signals it.
bool hasEnded(pid_t child) {
  siginfo_t info = {};
  if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;
  }
  return info.si_pid != 0;
}

// What the directory's contents take, each entry at least one block, counted until they
// pass the limit. Links are counted, never followed.
bool directoryHoldsMore(const std::string& dir, std::uint64_t limitBytes) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::uint64_t total = 0;
  for (auto it = fs::recursive_directory_iterator(dir, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat st = {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    total += std::max({kBlockBytes, static_cast<std::uint64_t>(st.st_size),
                       static_cast<std::uint64_t>(st.st_blocks) * 512u});
    if (total > limitBytes) return true;
  }
  return false;
}

// Waits at most ms for a child's end (SIGCHLD, blocked meanwhile); any other signal stays
// pending for later.
void awaitChildEnd(long ms) {
  sigset_t childEnd;
  sigemptyset(&childEnd);
  sigaddset(&childEnd, SIGCHLD);
  timespec timeout = {ms / 1000, (ms % 1000) * 1000000L};
  (void)::sigtimedwait(&childEnd, nullptr, &timeout);
}

// Waits for the child to end, or to pass a limit, or for a signal that ends the program
// (*endingSignal). The time limit is the clock's; between looks the wait wakes at once
// for the child's end or a signal.
ChildStop waitWithinLimits(Clock& clock, pid_t child, const ChildLimits& limits,
                           const sigset_t& waited, int* endingSignal) {
  const std::chrono::milliseconds start = clock.steadyNow();
  const bool watching = limits.directoryLimitBytes != 0 && !limits.watchedDirectory.empty();
  for (;;) {
    if (hasEnded(child)) return ChildStop::kNone;
    if (watching && directoryHoldsMore(limits.watchedDirectory, limits.directoryLimitBytes)) {
      return ChildStop::kDirectoryLimit;
    }
    long waitMs = kPollMs;
    if (limits.timeLimitMs != 0) {
      const long elapsedMs = static_cast<long>((clock.steadyNow() - start).count());
      if (elapsedMs >= static_cast<long>(limits.timeLimitMs)) return ChildStop::kTimeLimit;
      waitMs = std::min(waitMs, static_cast<long>(limits.timeLimitMs) - elapsedMs);
    }
    timespec timeout = {0, waitMs * 1000000L};
    int signal = ::sigtimedwait(&waited, nullptr, &timeout);
    if (signal > 0 && signal != SIGCHLD) {
      noteEndingSignal(signal);
      *endingSignal = signal;
      return ChildStop::kNone;
    }
  }
}

// Asks the child's group to end, and gives its leader the grace to do so, on the clock;
// its end is seen at once.
void askGroupToEnd(Clock& clock, pid_t child, std::uint32_t graceMs) {
  ::kill(-child, SIGTERM);
  ::kill(-child, SIGCONT);  // a stopped member takes the TERM only once it runs
  const std::chrono::milliseconds deadline =
      clock.steadyNow() + std::chrono::milliseconds(graceMs);
  while (!hasEnded(child)) {
    const std::chrono::milliseconds now = clock.steadyNow();
    if (now >= deadline) break;
    awaitChildEnd(static_cast<long>(std::min<std::int64_t>((deadline - now).count(), kPollMs)));
  }
}

// SIGXFSZ ended the program, or the last program of a shell, which exits with 128 + it.
bool endedByFileSize(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGXFSZ);
}

// Blocked from before the fork, so that neither the child's end nor an ending signal can
// slip past the wait.
sigset_t signalsToWaitFor() {
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  // While a child runs the parent takes the ending signals itself, so that the child's
  // group is ended first; then they end the program as they would have. One the program
  // ignores (SIGHUP under nohup) is left alone: blocked, it would be queued for the wait,
  // and end the child for nothing.
  addOutsideEndingSignals(&waited);
  return waited;
}

// Waits for a started child within its limits and ends its group, reaps it and puts the
// program's signal mask back: false when it could not be reaped. An ending signal that
// came meanwhile then ends the program as it would have.
bool waitOut(Clock& clock, pid_t child, const ChildLimits& limits, const sigset_t& waited,
             const sigset_t& originalMask, SpawnResult& result, int* status) {
  int endingSignal = 0;
  if (result.started) {
    result.stoppedBy = waitWithinLimits(clock, child, limits, waited, &endingSignal);
    if (result.stoppedBy != ChildStop::kNone || endingSignal != 0) {
      askGroupToEnd(clock, child, limits.graceMs);
    }
  }
  // Whatever of the group is still there (a job the child left running, a member that
  // ignored the TERM) goes now, while the child's zombie still holds the group's number.
  ::kill(-child, SIGKILL);
  forgetChildGroup();
  pid_t waitedFor = 0;
  do {
    waitedFor = ::waitpid(child, status, 0);
  } while (waitedFor < 0 && errno == EINTR);
  ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
  if (endingSignal != 0) ::raise(endingSignal);
  return waitedFor >= 0;
}

// In a worker child: its own process group, every signal as a fresh program has it (the
// program's handlers would clean up what is the parent's), the parent's mask, the file
// limits; then the work, its report and its end, without the program's exit handlers.
[[noreturn]] void becomeWorker(const std::function<int(std::string& report)>& work,
                               const SpawnOptions& options, const sigset_t& originalMask,
                               int reportFd, pid_t run, std::uint64_t addressSpaceBytes) {
  ::setpgid(0, 0);
#if defined(__linux__)
  // A single process: the kernel ends it with the run that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (::getppid() != run) ::_exit(kGuardOrphaned);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP && !programIgnores(signal)) {
      ::signal(signal, SIG_DFL);
    }
  }
  ::sigprocmask(SIG_SETMASK, &originalMask, nullptr);
  if (options.limits.fileSizeLimitBytes != 0) {
    setLimit(RLIMIT_FSIZE, options.limits.fileSizeLimitBytes);
    setLimit(RLIMIT_CORE, 0);
  }
  if (addressSpaceBytes != 0) {
    setLimit(RLIMIT_AS, addressSpaceBytes);
    setLimit(RLIMIT_CORE, 0);
    std::set_new_handler([] { ::_exit(Spawner::kWorkerOutOfMemoryExit); });
  }
  if (options.limits.workerProcessorSeconds != 0) {
    // SIGXCPU at the soft limit ends it; the hard one a second later kills it regardless.
    ::signal(SIGXCPU, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, SIGXCPU);
    ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
    rlimit limit = {static_cast<rlim_t>(options.limits.workerProcessorSeconds),
                    static_cast<rlim_t>(options.limits.workerProcessorSeconds) + 1};
    (void)::setrlimit(RLIMIT_CPU, &limit);
    setLimit(RLIMIT_CORE, 0);
  }
  std::string report;
  int code = work(report);
  if (report.size() > Spawner::kWorkerReportBytes) report.resize(Spawner::kWorkerReportBytes);
  (void)!::write(reportFd, report.data(), report.size());
  ::_exit(code & 0xFF);
}

// What the program has mapped now, from the kernel's count of its pages (Linux); zero
// when that cannot be read.
std::uint64_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return 0;
  long pageBytes = ::sysconf(_SC_PAGESIZE);
  return pageBytes > 0 ? pages * static_cast<std::uint64_t>(pageBytes) : 0;
}

// The address-space bound of a worker: what the program maps now and what the worker may
// map beyond it; zero for none.
std::uint64_t workerAddressSpace(const ChildLimits& limits) {
  if (!kAddressSpaceIsOurs || limits.workerMemoryBytes == 0) return 0;
  std::uint64_t mapped = mappedBytes();
  return mapped == 0 ? 0 : mapped + limits.workerMemoryBytes;
}

// Why the host ended a worker at one of its own limits, if it did.
ChildStop workerStop(int status, std::uint64_t addressSpaceBytes) {
  if (addressSpaceBytes != 0 && WIFEXITED(status) &&
      WEXITSTATUS(status) == Spawner::kWorkerOutOfMemoryExit) {
    return ChildStop::kMemoryLimit;
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return ChildStop::kProcessorTimeLimit;
  return ChildStop::kNone;
}

int exitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

}  // namespace

SpawnResult PosixSpawner::run(const std::string& program,
                              const std::vector<std::string>& arguments,
                              const SpawnOptions& options) {
  SpawnResult result;
  auto notStarted = [&result](int error) {
    // A missing program is "file not found", whether or not its directory is there.
    result.errorCode = dosErrorFromErrno(error, true, false);
    result.exitStatus = result.errorCode;
    return result;
  };
  if (program.empty()) return notStarted(ENOENT);

  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const std::vector<std::string> candidates = candidatesFor(program);

  // What the program wrote through the C streams goes out before the child's output.
  std::fflush(nullptr);

  sigset_t waitedSignals = signalsToWaitFor();
  sigset_t originalMask;
  ::pthread_sigmask(SIG_BLOCK, &waitedSignals, &originalMask);
  auto restoreMask = [&originalMask] { ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr); };

  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) {
    int error = errno;
    restoreMask();
    return notStarted(error);
  }
  const pid_t self = ::getpid();
  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    restoreMask();
    return notStarted(error);
  }
  if (child == 0) {
    ::close(report[0]);
    becomeGuard(candidates, argv.data(), options, originalMask, report[1], self);
  }
  ::close(report[1]);
  int execError = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // The report's end comes after the guard made its session, so the group is there now
  // (the ending signals wait meanwhile).
  noteChildGroup(child);

  result.started = got != static_cast<ssize_t>(sizeof execError);
  int status = 0;
  bool waited = waitOut(clock_, child, options.limits, waitedSignals, originalMask, result, &status);
  if (!result.started) return notStarted(execError);
  result.exitStatus = waited ? exitStatusOf(status) : 255;
  result.endedByFileSize = waited && endedByFileSize(status);
  return result;
}

SpawnResult PosixSpawner::runWorker(const std::function<int(std::string& report)>& work,
                                    const SpawnOptions& options, std::string* report) {
  report->clear();
  SpawnResult result;
  std::fflush(nullptr);
  const std::uint64_t addressSpaceBytes = workerAddressSpace(options.limits);
  const pid_t self = ::getpid();
  sigset_t waitedSignals = signalsToWaitFor();
  sigset_t originalMask;
  ::pthread_sigmask(SIG_BLOCK, &waitedSignals, &originalMask);
  int pipeFds[2] = {-1, -1};
  pid_t child = -1;
  if (::pipe2(pipeFds, O_CLOEXEC) == 0) child = ::fork();
  if (child < 0) {
    int error = errno;
    if (pipeFds[0] >= 0) {
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
    result.errorCode = dosErrorFromErrno(error, true, false);
    result.exitStatus = result.errorCode;
    return result;
  }
  if (child == 0) {
    ::close(pipeFds[0]);
    becomeWorker(work, options, originalMask, pipeFds[1], self, addressSpaceBytes);
  }
  ::setpgid(child, child);
  noteChildGroup(child);
  ::close(pipeFds[1]);
  result.started = true;
  int status = 0;
  bool waited = waitOut(clock_, child, options.limits, waitedSignals, originalMask, result, &status);
  // The worker wrote its report before it ended, within what the pipe holds.
  ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  std::array<char, kWorkerReportBytes> buffer = {};
  ssize_t got = 0;
  while (report->size() < kWorkerReportBytes &&
         (got = ::read(pipeFds[0], buffer.data(), kWorkerReportBytes - report->size())) > 0) {
    report->append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  result.exitStatus = waited ? exitStatusOf(status) : 255;
  result.endedByFileSize = waited && endedByFileSize(status);
  if (waited && result.stoppedBy == ChildStop::kNone) {
    result.stoppedBy = workerStop(status, addressSpaceBytes);
  }
  if (result.stoppedBy != ChildStop::kNone) report->clear();  // cut short: nothing holds
  return result;
}

bool PosixSpawner::boundsWorkerMemory() { return kAddressSpaceIsOurs; }

SpawnResult PosixSpawner::runCommandProcessor(const std::string& program,
                                              const std::string& tail,
                                              const ChildLimits& limits) {
  if (program.empty()) {
    // DOS finds no program of an empty name.
    return SpawnResult{DosError::kFileNotFound, DosError::kFileNotFound, false};
  }
  SpawnOptions options;
  options.limits = limits;
  SpawnResult result = run(program, shellArgumentsForTail(tail), options);
  constexpr int kShellNotFound = 127;
  result.programNotFound = result.started && result.stoppedBy == ChildStop::kNone &&
                           result.exitStatus == kShellNotFound;
  return result;
}
