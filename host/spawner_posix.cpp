/*
 * Starts a child program through posix_spawnp, blocks until it ends and turns its end into one
 * exit status. A command tail is first split into shell arguments and then takes the same path as
 * a program given by its arguments. A failure to start is reported as a DOS error number instead,
 * with nothing to wait for.
 */
#include "host/spawner_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/command_tail.h"
#include "host/dos_error.h"

extern char** environ;

SpawnResult PosixSpawner::run(const std::string& program,
                              const std::vector<std::string>& arguments,
                              const SpawnOptions& options) {
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  // The pointers lead into the strings of texts, so texts must stay unchanged until the spawn call
  // returns.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // What the program wrote through the C streams goes out before the child's output.
  std::fflush(nullptr);

  SpawnResult result;
  pid_t child = 0;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (options.discardOutput) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (!options.workingDirectory.empty()) {
    ::posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
  }
  int error = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; errno is not consulted here.
  if (error != 0) {
    // A missing program is "file not found", whether or not its directory is there.
    result.errorCode = dosErrorFromErrno(error, true, false);
    result.exitStatus = result.errorCode;
    result.started = false;
    return result;
  }
  result.started = true;

  int status = 0;
  pid_t waited = 0;
  // A signal handled by the parent can interrupt the wait; without the retry the child's status
  // would be lost.
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.exitStatus = 255;
  } else if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // The shell's convention: a child killed by SIGKILL (9) gives 137.
    result.exitStatus = 128 + WTERMSIG(status);
  } else {
    result.exitStatus = 255;
  }
  return result;
}

SpawnResult PosixSpawner::runCommandProcessor(const std::string& program,
                                              const std::string& tail) {
  if (program.empty()) {
    // DOS finds no program of an empty name.
    return SpawnResult{DosError::kFileNotFound, DosError::kFileNotFound, false};
  }
  return run(program, shellArgumentsForTail(tail));
}
