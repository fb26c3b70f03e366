/*
 * Runs a program through fork and execve and collects what it writes through two pipes. What the
 * child needs is laid out before the fork; after it, the child only rewires descriptors, changes
 * directory and execs, while the parent closes its write ends, reads both pipes to their end and
 * then reaps the child. The parent must drop those write ends first, or the reads would never see
 * end of file.
 */
#include "host/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace {

void closeBoth(int (&pipeEnds)[2]) {
  if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
}

// Reads both pipes until the child has closed them, so that neither can fill up and
// stall the child.
void drain(int outFd, int errFd, std::string* out, std::string* err) {
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {out, err};
  int open = 2;
  std::array<char, 65536> buffer = {};
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // Reached on a hang-up too, not just on POLLIN: with no data left, read returns 0 and the
      // slot is closed below.
      ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe keeps its slot while the loop goes
        // on with the other.
        fds[i].fd = -1;
        --open;
      }
    }
  }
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

  std::vector<std::string> texts;
  texts.push_back(request.program);
  texts.insert(texts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of texts, which must not grow from here on, or they would
  // dangle.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> envTexts;
  for (const auto& [name, value] : request.environment) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envTexts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) {
    closeBoth(outPipe);
    closeBoth(errPipe);
    return result;
  }
  if (child == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    closeBoth(outPipe);
    closeBoth(errPipe);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, 0);
    if (!request.workingDirectory.empty() && ::chdir(request.workingDirectory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(request.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // Set once fork has worked: a failed chdir or execve shows only as exit code 127.
  result.started = true;
  drain(outPipe[0], errPipe[0], &result.standardOutput, &result.standardError);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A child ended by SIGKILL (9) gives 137, as shells report it.
    result.exitCode = 128 + WTERMSIG(status);
  }
  return result;
}
