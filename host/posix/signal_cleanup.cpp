#include "host/posix/signal_cleanup.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/posix/private_directory_mark.h"
#include "host/posix/signal_safe_removal.h"

namespace {

// Fixed slots, written outside the handler and read inside it: nothing the handler
// touches allocates, and a slot counts only once its path is whole.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
std::array<std::array<char, kPathBytes>, kSlots> paths = {};
std::array<volatile sig_atomic_t, kSlots> used = {};

// The partial file: one slot, its path whole before it is marked used.
std::array<char, kPathBytes> partialPath = {};
volatile sig_atomic_t partialUsed = 0;

// From outside the program's own code: another process, a timer, a limit of the process
// (SIGXFSZ here is the program's own; its children's limit raises theirs in them).
constexpr int kOutsideSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGXFSZ,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Raised by the program's own code: a fault at an instruction, abort(), a trap, a system
// call refused.
constexpr int kOwnSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// What each signal did before the handler took it: the default action, or under a
// sanitizer its reporting handler, which takes a fault over again after the cleanup.
std::array<struct sigaction, NSIG> before = {};
pid_t owner = 0;  // the process that made the directories; a child being started makes none
bool installed = false;

// The process group of the child that runs now (0: none). A signal the spawner does not
// take for itself (a fault, or one sent while the child starts) kills the group first, so
// that nothing writes into the directories while they go.
volatile sig_atomic_t childGroup = 0;

// The first signal that is ending the run: whatever arrives after it (a second TERM, an
// INT from the keyboard, a HUP as the terminal goes) ends the run by this one all the same.
volatile sig_atomic_t firstEnding = 0;

// The handler's own stack, so that it runs also when the program's stack has overflowed;
// one set already (a sanitizer's) is kept.
alignas(16) char handlerStack[64 * 1024];

void useHandlerStack() {
  stack_t current = {};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t own = {};
  own.ss_sp = handlerStack;
  own.ss_size = sizeof handlerStack;
  (void)::sigaltstack(&own, nullptr);
}

template <typename Visit>
void forEachCovered(Visit visit) {
  for (int signal : kOutsideSignals) visit(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
  for (int signal : kOwnSignals) visit(signal);
}

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
}

bool hasHandler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 ||
         (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}


// The mark beside a removed private directory: its path and ".PID".
void removeMark(const char* directory) {
  std::array<char, kPathBytes + 8> mark = {};
  std::size_t length = std::strlen(directory);
  if (length + kOwnerMarkSuffix.size() >= mark.size()) return;
  std::memcpy(mark.data(), directory, length);
  std::memcpy(mark.data() + length, kOwnerMarkSuffix.data(), kOwnerMarkSuffix.size());
  (void)::unlink(mark.data());
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (firstEnding == 0) firstEnding = signal;
  const int ending = firstEnding;
  // A fault at an instruction that a sanitizer reports goes back to its handler, and
  // happens again there once this returns, so the report shows where. Every other signal
  // gets the default action of the first ending signal back, and that one is raised again
  // and let through alone: the ones that came after it stay blocked, so it ends the
  // process.
  const struct sigaction& previous = before[static_cast<std::size_t>(signal)];
  bool backToReporter = ending == signal && isFault(signal) && info != nullptr &&
                        info->si_code > 0 && hasHandler(previous);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  (void)::sigaction(ending, backToReporter ? &previous : &byDefault, nullptr);
  if (::getpid() == owner) {
    if (childGroup > 0) (void)::kill(-static_cast<pid_t>(childGroup), SIGKILL);
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (used[i] != 0 && removePrivateDirectoryTree(paths[i].data())) removeMark(paths[i].data());
    }
    if (partialUsed != 0) (void)::unlink(partialPath.data());
  }
  errno = savedErrno;
  if (backToReporter) return;
  ::raise(ending);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, ending);
  (void)::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace

bool programIgnores(int signal) {
  struct sigaction current = {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

void notePrivateDirectory(const std::string& hostPath) {
  if (hostPath.size() >= kPathBytes) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (used[i] != 0) continue;
    std::memcpy(paths[i].data(), hostPath.c_str(), hostPath.size() + 1);
    std::atomic_signal_fence(std::memory_order_release);  // the path before the mark
    used[i] = 1;
    return;
  }
}

void forgetPrivateDirectory(const std::string& hostPath) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (used[i] != 0 && hostPath == paths[i].data()) used[i] = 0;
  }
}

void notePartialFile(const std::string& hostPath) {
  partialUsed = 0;
  if (hostPath.size() >= kPathBytes) return;
  std::memcpy(partialPath.data(), hostPath.c_str(), hostPath.size() + 1);
  std::atomic_signal_fence(std::memory_order_release);  // the path before the mark
  partialUsed = 1;
}

void forgetPartialFile(const std::string& hostPath) {
  if (partialUsed != 0 && hostPath == partialPath.data()) partialUsed = 0;
}

void noteEndingSignal(int signal) {
  if (firstEnding == 0) firstEnding = signal;
}

void noteChildGroup(pid_t group) { childGroup = static_cast<sig_atomic_t>(group); }

void forgetChildGroup() { childGroup = 0; }

void installSignalCleanup() {
  if (installed) return;
  installed = true;
  owner = ::getpid();
  useHandlerStack();
  // While the handler runs, every other covered signal waits: the removal is not
  // reentrant, and a fault inside it ends the process at once.
  struct sigaction action = {};
  action.sa_sigaction = onEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  ::sigemptyset(&action.sa_mask);
  forEachCovered([&action](int signal) { ::sigaddset(&action.sa_mask, signal); });
  forEachCovered([&action](int signal) {
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    before[static_cast<std::size_t>(signal)] = current;
    (void)::sigaction(signal, &action, nullptr);
  });
}

void addOutsideEndingSignals(sigset_t* set) {
  auto add = [set](int signal) {
    if (!programIgnores(signal)) ::sigaddset(set, signal);
  };
  for (int signal : kOutsideSignals) add(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) add(signal);
}
