#include "testkit/posix/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "testkit/posix/exec_texts.h"

namespace {

// Reads the terminal until every holder of its other side has closed it (EIO then), and
// kills the child's process group once the time limit passes: true then.
bool drainTerminal(int master, std::string* out, pid_t child, unsigned timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  std::array<char, 65536> buffer = {};
  for (;;) {
    int waitMs = -1;
    if (timeoutSeconds > 0 && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        killed = true;
        continue;
      }
      waitMs = static_cast<int>(std::min<long long>(left.count(), 1000));
    }
    pollfd fd = {master, POLLIN, 0};
    int ready = ::poll(&fd, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    ssize_t got = ::read(master, buffer.data(), buffer.size());
    if (got > 0) {
      out->append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;  // EIO: nobody holds the terminal any more
    }
  }
  return killed;
}

}  // namespace

ChildRunResult runChildInTerminal(const ChildRunRequest& request) {
  ChildRunResult result;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return result;
  const char* slaveName = nullptr;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      (slaveName = ::ptsname(master)) == nullptr) {
    ::close(master);
    return result;
  }
  const std::string slave = slaveName;

  ExecTexts exec(request);

  pid_t child = ::fork();
  if (child < 0) {
    ::close(master);
    return result;
  }
  if (child == 0) {
    // A session leader that opens a terminal takes it as its controlling terminal, and
    // its process group is then the terminal's foreground group.
    ::setsid();
    int terminal = ::open(slave.c_str(), O_RDWR);
    if (terminal < 0) ::_exit(127);
    (void)::ioctl(terminal, TIOCSCTTY, 0);
    winsize size = {25, 80, 0, 0};
    (void)::ioctl(terminal, TIOCSWINSZ, &size);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
    if (terminal > 2) ::close(terminal);
    if (!request.workingDirectory.empty() && ::chdir(request.workingDirectory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(request.program.c_str(), exec.argv(), exec.envp());
    ::_exit(127);
  }
  result.started = true;
  result.timedOut = drainTerminal(master, &result.standardOutput, child, request.timeoutSeconds);
  ::close(master);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitCode = 128 + WTERMSIG(status);
  }
  return result;
}
