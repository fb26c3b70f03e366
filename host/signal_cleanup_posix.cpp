#include "host/signal_cleanup_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Fixed slots, written outside the handler and read inside it: nothing the handler
// touches allocates, and a slot counts only once its path is whole.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
std::array<std::array<char, kPathBytes>, kSlots> paths = {};
std::array<volatile sig_atomic_t, kSlots> used = {};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One level of the directory: what an archiver put there, links removed and never
// followed; a directory inside goes when it is empty. Only calls that are safe in a
// signal handler.
void removeFlat(const char* path) {
  int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) static char entries[8192];
    for (;;) {
      long got = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        const char* name = entry->d_name;
        bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        if (!dots && ::unlinkat(dir, name, 0) != 0) (void)::unlinkat(dir, name, AT_REMOVEDIR);
        at += entry->d_reclen;
      }
    }
    ::close(dir);
  }
  (void)::rmdir(path);
}

void onEndingSignal(int signal) {
  int savedErrno = errno;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (used[i] != 0) removeFlat(paths[i].data());
  }
  errno = savedErrno;
  // SA_RESETHAND has put the default action back: the signal now ends the program.
  ::raise(signal);
}

}  // namespace

void notePrivateDirectory(const std::string& hostPath) {
  if (hostPath.size() >= kPathBytes) return;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (used[i] != 0) continue;
    std::memcpy(paths[i].data(), hostPath.c_str(), hostPath.size() + 1);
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
  for (int signal : kEndingSignals) {
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESETHAND;
    ::sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
  }
}
