#include "host/posix/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

void openMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is fd itself, as the ones below it are open.
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

namespace {

// SIGPIPE is blocked around the write; one that the write raised is taken back before
// it is let through again, unless one was waiting already (sent from outside).
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigset_t pipeOnly;
    ::sigemptyset(&pipeOnly);
    ::sigaddset(&pipeOnly, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous_);
    sigset_t pending;
    ::sigemptyset(&pending);
    waitingBefore_ = ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  void takeBackRaised() {
    if (waitingBefore_) return;
    sigset_t pipeOnly;
    ::sigemptyset(&pipeOnly);
    ::sigaddset(&pipeOnly, SIGPIPE);
    timespec now = {0, 0};
    while (::sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
    }
  }

 private:
  sigset_t previous_ = {};
  bool waitingBefore_ = false;
};

}  // namespace

int writeWhole(int fd, std::string_view bytes) {
  PipeSignalHeld held;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    int error = n == 0 ? EIO : errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A descriptor another program left non-blocking: wait until it takes more.
      pollfd ready = {fd, POLLOUT, 0};
      (void)::poll(&ready, 1, -1);
      continue;
    }
    if (error == EPIPE) held.takeBackRaised();
    return error;
  }
  return 0;
}
