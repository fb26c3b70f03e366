/*
 * Runs a program as a child process, captures its standard output and error, and reports how it
 * ended and its peak memory. runChild makes two pipes, forks and hands the read ends to drain,
 * which collects until both are closed; the child is reaped after that. Waiting for it first could
 * hang on a child blocked by a full pipe. installedProgram stands apart and looks a program up in
 * fixed directories.
 */
#include "testkit/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "testkit/posix/exec_texts.h"

namespace {

void closeBoth(int (&pipeEnds)[2]) {
  if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
}

// Reads both pipes until the child has closed them, so that neither can fill up and
// stall the child. With a time limit the child is killed when it is reached; true then.
bool drain(int outFd, int errFd, std::string* out, std::string* err, pid_t child,
           unsigned timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  bool killed = false;
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {out, err};
  int open = 2;
  std::array<char, 65536> buffer = {};
  while (open > 0) {
    int waitMs = -1;
    if (timeoutSeconds > 0 && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        ::kill(child, SIGKILL);
        // Reading goes on after the kill, now without a time limit, to gather what is still in the
        // pipes.
        killed = true;
        continue;
      }
      // The cap of 1000 keeps the value inside int; with 90000 ms left, poll returns after about
      // 1000 at the latest and the rest is worked out anew.
      waitMs = static_cast<int>(std::min<long long>(left.count(), 1000));
    }
    int ready = ::poll(fds.data(), fds.size(), waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll passes over a negative descriptor, so the finished pipe's slot can stay in the
        // array.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return killed;
}

}  // namespace

ChildRunResult runChild(const ChildRunRequest& request) {
  ChildRunResult result;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // Closed at exec, so that a child started meanwhile by another thread keeps neither.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    closeBoth(outPipe);
    return result;
  }

  ExecTexts exec(request);

  pid_t child = ::fork();
  if (child < 0) {
    closeBoth(outPipe);
    closeBoth(errPipe);
    return result;
  }
  if (child == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // The copies on 1 and 2 lack the close-on-exec flag and so outlive execve.
    closeBoth(outPipe);
    closeBoth(errPipe);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    if (!request.workingDirectory.empty() && ::chdir(request.workingDirectory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(request.program.c_str(), exec.argv(), exec.envp());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // This tells that fork worked, not that the program ran: a failed chdir or execve shows as exit
  // code 127. The parent closed its write ends just before, as drain would otherwise not see the
  // pipes end.
  result.started = true;
  result.timedOut = drain(outPipe[0], errPipe[0], &result.standardOutput, &result.standardError,
                          child, request.timeoutSeconds);

  int status = 0;
  struct rusage usage = {};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return result;
  }
  // Linux gives ru_maxrss in kilobytes.
  result.maxResidentKb = static_cast<std::uint64_t>(usage.ru_maxrss);
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // As in a shell: a child killed by SIGKILL, signal 9, gives 137.
    result.exitCode = 128 + WTERMSIG(status);
  }
  return result;
}

// The first directory that holds an executable of that name wins; an empty string means none does.
std::string installedProgram(const std::string& name) {
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    std::string candidate = std::string(dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}
