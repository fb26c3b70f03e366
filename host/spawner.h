// Starting child programs and waiting for them: the stand-in for the swapping spawn kit.
// A command line goes through a command processor, as DOS runs "COMMAND.COM /C ..."; a
// program can also be started from an argument list, and either can be held to limits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_tail.h"

// Bounds on a child and everything it starts, for a program whose input nobody vouches
// for (an archiver reading an uploaded archive). A zero is no bound.
struct ChildLimits {
  // How long the child may run; then it and everything it started are ended.
  std::uint32_t timeLimitMs = 0;
  // How long an ended child has to go on its own before it is killed.
  std::uint32_t graceMs = 2000;
  // The largest file the child or its children may write; a write beyond it fails.
  std::uint64_t fileSizeLimitBytes = 0;
  // A host directory whose contents are counted while the child runs, and what they may
  // take (each entry at least one 4 KiB block); beyond it the child is ended.
  std::string watchedDirectory = {};
  std::uint64_t directoryLimitBytes = 0;
  // What an extraction carried out in the process may decompress in all, the members it
  // passes over included; beyond it the extraction is ended. A child is not held to it.
  std::uint64_t decompressedLimitBytes = 0;
  // What a worker (runWorker) may map beyond what the program had mapped when it started
  // it; an allocation beyond it fails, and the worker ends there. A child is not held to
  // it, nor is a worker in a build whose sanitizer reserves the address space itself.
  std::uint64_t workerMemoryBytes = 0;
  // The processor time a worker may use, in whole seconds; then the host ends it.
  std::uint32_t workerProcessorSeconds = 0;
};

// Why the parent ended a child before it returned.
enum class ChildStop {
  kNone,            // it returned (or was never started)
  kTimeLimit,       // it ran past timeLimitMs
  kDirectoryLimit,  // the watched directory held more than directoryLimitBytes
  kDecompressedLimit,  // an extraction in the process decompressed more than its bound
  kMemoryLimit,        // a worker needed more memory than workerMemoryBytes
  kProcessorTimeLimit,  // a worker used more than workerProcessorSeconds of processor time
};

struct SpawnResult {
  int exitStatus = 0;       // the child's exit status; non-zero also when it failed to start
  std::uint16_t errorCode = 0;  // DOS number of a failure to start (2, 5, 8 ...), else 0
  bool started = false;
  ChildStop stoppedBy = ChildStop::kNone;
  // The file-size limit ended it (SIGXFSZ), or ended the last program a shell ran.
  bool endedByFileSize = false;
  // The command processor found no program for the command it was given (a POSIX shell's
  // exit 127, cmd.exe's 9009, of which a DOS exit code keeps only the low byte).
  bool programNotFound = false;
};

// How a program given by its arguments is started.
struct SpawnOptions {
  std::string workingDirectory = {};  // empty: the program's own
  bool discardOutput = false;         // standard output to the null device
  std::string outputFile = {};        // else, when set: standard output to this new file
  bool discardErrors = false;         // standard error to the null device
  ChildLimits limits = {};
  // Else, when set: standard error to this new file, or into the output's file when it
  // names the same one (what an archiver says is kept for the sysop's hint, off the
  // console).
  std::string errorFile = {};
};

class Spawner {
 public:
  virtual ~Spawner() = default;
  // Runs program (searched in PATH) with the arguments (argv[1..]); the child's standard
  // output and error stay the console's unless the options discard the output.
  virtual SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                          const SpawnOptions& options = {}) = 0;
  // Runs work in a child of its own that is no other program (the host's own extraction
  // of an uploaded archive), held to the same limits as a program: what it returns is the
  // exit status, and what it puts into its report (at most kWorkerReportBytes) comes
  // back in *report.
  static constexpr std::size_t kWorkerReportBytes = 4096;
  // The exit status of a worker that could not get the memory it asked for.
  static constexpr int kWorkerOutOfMemoryExit = 121;
  virtual SpawnResult runWorker(const std::function<int(std::string& report)>& work,
                                const SpawnOptions& options, std::string* report) = 0;
  // The kit's set-up for the run: where it may swap to, and how. Nothing is swapped on a
  // host with virtual memory, so the values only need to be taken.
  virtual void initialise(const std::string& swapDir, std::uint16_t swapKind, int third,
                          int fourth) = 0;
  // The command processor to use when COMSPEC names none.
  virtual std::string defaultCommandProcessor() = 0;
  // Runs the command processor with a DOS command tail (" /c COMMAND> nul"), which the
  // host turns into its own processor's arguments, within the limits.
  virtual SpawnResult runCommandProcessor(const std::string& program, const std::string& tail,
                                          const ChildLimits& limits) = 0;
  // A host path as one word of a command for runCommandProcessor, whatever characters it
  // holds: each command processor reads its own quoting. By default a POSIX shell's.
  virtual std::string quotedForCommandProcessor(std::string_view hostPath) {
    return shellQuoted(hostPath);
  }
};
