#include "host/signal_cleanup_posix.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/signal_safe_removal_posix.h"

namespace {

// Fixed slots, written outside the handler and read inside it: nothing the handler
// touches allocates, and a slot counts only once its path is whole.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
std::array<std::array<char, kPathBytes>, kSlots> paths = {};
std::array<volatile sig_atomic_t, kSlots> used = {};

constexpr int kOutsideSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGVTALRM, SIGPROF, SIGIO,   SIGXCPU, SIGXFSZ,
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
// sanitizer its reporting handler, which takes the signal over again after the cleanup.
std::array<struct sigaction, NSIG> before = {};
pid_t owner = 0;  // the process that made the directories; a child being started makes none
bool installed = false;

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

bool programIgnores(int signal) {
  struct sigaction current = {};
  return ::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
  int savedErrno = errno;
  (void)::sigaction(signal, &before[static_cast<std::size_t>(signal)], nullptr);
  if (::getpid() == owner) {
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (used[i] != 0) (void)removePrivateDirectoryTree(paths[i].data());
    }
  }
  errno = savedErrno;
  // A fault that a sanitizer reports happens again at its instruction once this returns,
  // so the report shows where. Every other signal is raised again; it is blocked until
  // the handler returns and then ends the process by the action put back.
  bool faultAtInstruction = isFault(signal) && info != nullptr && info->si_code > 0;
  if (faultAtInstruction && hasHandler(before[static_cast<std::size_t>(signal)])) return;
  ::raise(signal);
}

}  // namespace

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

void installSignalCleanup() {
  if (installed) return;
  installed = true;
  owner = ::getpid();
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
