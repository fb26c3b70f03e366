/*
 * Runs child programs, each inside its own job object, and turns the way they end into a
 * SpawnResult. run and runCommandProcessor both resolve the program to a file, build one command
 * line and hand it to runInJob, which starts the child, polls it against the limits and closes the
 * job. For a command, quotedForCommandProcessor has to be called first: it stores a path and
 * returns a reference for the command text, and the next runCommandProcessor puts the stored paths
 * in the environment and uses them up. runWorker starts no process and calls its function
 * directly.
 */
#include "host/win32/spawner.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/cmd_quoting.h"
#include "host/win32/console_ctrl.h"
#include "host/dos_error.h"
#include "host/win32/error_numbers.h"
#include "host/win32/wide_text.h"

namespace {

// The wait returns as soon as the child ends, but a passed limit is noticed only between waits, so
// a child can overrun by about this long plus the time of a directory walk.
constexpr DWORD kPollMs = 50;
constexpr std::uint64_t kBlockBytes = 4096;

// The exit status repeats the error code, so a caller that looks at the status alone still sees
// the failure.
SpawnResult notStarted(DWORD error) {
  SpawnResult result;
  // A missing program is "file not found", whether or not its directory is there.
  result.errorCode = error == ERROR_PATH_NOT_FOUND ? DosError::kFileNotFound
                                                   : dosErrorFromWin32(error, true, false);
  result.exitStatus = result.errorCode;
  return result;
}

// The program's file: a name with a directory as it is, else searched in PATH; .EXE is
// added to a name without an extension.
bool findProgram(const std::string& program, std::wstring* found) {
  std::wstring name = widened(program);
  wchar_t path[MAX_PATH + 1] = {};
  // On success the length excludes the terminator; when the buffer is too small it is the size
  // needed, which is above MAX_PATH. Both that and 0 count as not found, and *found is then left
  // untouched.
  DWORD length = ::SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH, path, nullptr);
  if (length == 0 || length > MAX_PATH) return false;
  *found = path;
  return true;
}

// What the directory's contents take, each entry at least one block, counted until they
// pass the limit. Reparse points are counted, never entered.
bool directoryHoldsMore(const std::wstring& dir, std::uint64_t limitBytes, std::uint64_t* total) {
  // The total runs on through the recursion, so the limit applies to the whole tree and the caller
  // must start it at 0.
  WIN32_FIND_DATAW data = {};
  HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
  // A directory that can't be listed adds nothing and doesn't stop the count.
  if (search == INVALID_HANDLE_VALUE) return false;
  bool more = false;
  do {
    std::wstring name = data.cFileName;
    // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
    if (name == L"." || name == L"..") continue;
    // The size comes in two 32-bit halves. With a limit of 10000, two 1-byte files count 8192 and
    // pass; a third makes 12288 and ends the walk.
    std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    *total += std::max(kBlockBytes, size);
    bool enter = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                 (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    more = *total > limitBytes || (enter && directoryHoldsMore(dir + L"\\" + name, limitBytes, total));
  } while (!more && ::FindNextFileW(search, &data));
  ::FindClose(search);
  return more;
}

// Gives the child a duplicate, so closing it later leaves this process's own standard handle open.
// A missing handle gives null.
HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

HANDLE openForChild(const std::wstring& path, DWORD disposition, DWORD access = GENERIC_WRITE) {
  // TRUE makes the handle inheritable; without it the child could not use it.
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the command line in a new job and waits for it within the limits.
// *exitCode (when given) takes the child's whole exit code, before it is cut to a DOS one.
SpawnResult runInJob(Clock& clock, const std::wstring& application, std::wstring commandLine,
                     const SpawnOptions& options, DWORD* exitCode = nullptr) {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return notStarted(::GetLastError());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  // Closing the last job handle kills the processes still in it, and a crash ends the child
  // without an error box that would wait for a user.
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::vector<HANDLE> handed;
  // STARTF_USESTDHANDLES replaces the three standard handles together, so redirecting one means
  // supplying the other two as well. Without any redirection, no handles are inherited.
  bool redirect = options.discardOutput || !options.outputFile.empty() || options.discardErrors ||
                  !options.errorFile.empty();
  if (redirect) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    // A program given its handles reads nothing: a question it asks fails at once.
    startup.hStdInput = openForChild(L"NUL", OPEN_EXISTING, GENERIC_READ);
    startup.hStdOutput = options.discardOutput          ? openForChild(L"NUL", OPEN_EXISTING)
                         : !options.outputFile.empty() ? openForChild(widened(options.outputFile), CREATE_NEW)
                                                        : inheritable(::GetStdHandle(STD_OUTPUT_HANDLE));
    // Output and errors sent to the same file share one open file through a duplicate: they
    // advance a common position, and a second CREATE_NEW would fail because the file already
    // exists.
    startup.hStdError = options.discardErrors ? openForChild(L"NUL", OPEN_EXISTING)
                        : options.errorFile.empty() ? inheritable(::GetStdHandle(STD_ERROR_HANDLE))
                        : options.errorFile == options.outputFile
                            ? inheritable(startup.hStdOutput)
                            : openForChild(widened(options.errorFile), CREATE_NEW);
    handed = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
  }
  auto closeHanded = [&handed] {
    for (HANDLE h : handed) {
      if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
  };
  std::wstring workingDir = widened(options.workingDirectory);
  PROCESS_INFORMATION process = {};
  // Writes out this process's buffered text first, so that it comes before the child's output.
  std::fflush(nullptr);
  // The child is created suspended so that it can't start anything before it is in the job.
  // CreateProcessW may write to the command line buffer, which is why commandLine is taken by
  // value.
  if (!::CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.data(),
                        nullptr, nullptr, redirect ? TRUE : FALSE,
                        CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT,
                        nullptr, workingDir.empty() ? nullptr : workingDir.c_str(), &startup,
                        &process)) {
    // Read before the handles are closed, because those calls can change the last error.
    DWORD error = ::GetLastError();
    closeHanded();
    ::CloseHandle(job);
    return notStarted(error);
  }
  // The child has its own inherited handles by now; keeping these would hold the output files open
  // here.
  closeHanded();
  ::AssignProcessToJobObject(job, process.hProcess);
  // Noted before the child first runs, and forgotten again before the job handle is closed, so
  // that no closed handle stays noted.
  noteChildJob(job);
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);

  SpawnResult result;
  result.started = true;
  const ChildLimits& limit = options.limits;
  const std::chrono::milliseconds started = clock.steadyNow();
  std::wstring watched = widened(limit.watchedDirectory);
  for (;;) {
    // Anything but a timeout ends the loop, a failed wait included.
    if (process.hProcess == nullptr ||
        ::WaitForSingleObject(process.hProcess, kPollMs) != WAIT_TIMEOUT) {
      break;
    }
    const std::chrono::milliseconds ranMs = clock.steadyNow() - started;
    std::uint64_t held = 0;
    // A limit of 0 means no limit. The time is tested first, so the directory is not walked once
    // the time is up.
    if (limit.timeLimitMs != 0 && ranMs.count() >= static_cast<long long>(limit.timeLimitMs)) {
      result.stoppedBy = ChildStop::kTimeLimit;
    } else if (!watched.empty() && limit.directoryLimitBytes != 0 &&
               directoryHoldsMore(watched, limit.directoryLimitBytes, &held)) {
      result.stoppedBy = ChildStop::kDirectoryLimit;
    }
    // Termination doesn't wait for the processes to be gone, so the child gets a grace period,
    // 2000 ms when none is set.
    if (result.stoppedBy != ChildStop::kNone) {
      ::TerminateJobObject(job, 255);
      ::WaitForSingleObject(process.hProcess, limit.graceMs == 0 ? 2000 : limit.graceMs);
      break;
    }
  }
  DWORD code = 255;
  if (process.hProcess != nullptr) {
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
  }
  forgetChildJob();
  ::CloseHandle(job);  // ends whatever the child left running
  // Keeps the low byte, as a DOS exit code has: 9009 (0x2331) becomes 49 (0x31). The uncut code
  // goes out through exitCode.
  result.exitStatus = result.stoppedBy != ChildStop::kNone ? 255 : static_cast<int>(code & 0xFF);
  if (exitCode != nullptr) *exitCode = code;
  return result;
}

}  // namespace

// The file found is passed separately, while the command line starts with the name as the caller
// gave it.
SpawnResult Win32Spawner::run(const std::string& program, const std::vector<std::string>& arguments,
                              const SpawnOptions& options) {
  std::wstring application;
  if (program.empty() || !findProgram(program, &application)) {
    return notStarted(ERROR_FILE_NOT_FOUND);
  }
  std::string line = quotedForRuntime(program);
  for (const std::string& argument : arguments) line += " " + quotedForRuntime(argument);
  return runInJob(clock_, application, widened(line), options);
}

// The options have no effect here: the work runs to its end on the calling thread, and a report
// that is too long is cut at the end.
SpawnResult Win32Spawner::runWorker(const std::function<int(std::string& report)>& work,
                                    const SpawnOptions&, std::string* report) {
  report->clear();
  SpawnResult result;
  result.started = true;
  result.exitStatus = work(*report);
  if (report->size() > kWorkerReportBytes) report->resize(kWorkerReportBytes);
  return result;
}

std::string Win32Spawner::quotedForCommandProcessor(std::string_view hostPath) {
  std::string value(hostPath);
  // A last backslash would escape the closing quote for the C run-time.
  if (!value.empty() && value.back() == '\\') value += '.';
  // Numbered from 1 for each command, so the first path travels in MELDITOR_PATH1.
  std::string name = "MELDITOR_PATH" + std::to_string(commandPaths_.size() + 1);
  commandPaths_.emplace_back(name, value);
  return variableReference(name);
}

SpawnResult Win32Spawner::runCommandProcessor(const std::string& program, const std::string& tail,
                                              const ChildLimits& limits) {
  // Taken before the program is looked up, so a command that never starts doesn't leave its paths
  // to the next one. The clear makes the moved-from list surely empty, which restarts the
  // numbering.
  std::vector<std::pair<std::string, std::string>> paths = std::move(commandPaths_);
  commandPaths_.clear();
  std::wstring application;
  if (program.empty() || !findProgram(program, &application)) {
    // DOS finds no program of an empty name.
    return notStarted(ERROR_FILE_NOT_FOUND);
  }
  // The child inherits the variables; the program's own environment drops them again.
  for (const auto& [name, value] : paths) {
    ::SetEnvironmentVariableW(widened(name).c_str(), widened(value).c_str());
  }
  SpawnOptions options;
  options.limits = limits;
  DWORD exitCode = 0;
  SpawnResult result = runInJob(
      clock_, application, widened(quotedForRuntime(program) + commandProcessorTail(tail)),
      options, &exitCode);
  // The command processor's code for an unknown command. It needs the whole exit code, since the
  // cut status would be 49, and a child stopped at a limit doesn't count.
  constexpr DWORD kCmdNotFound = 9009;
  result.programNotFound =
      result.started && result.stoppedBy == ChildStop::kNone && exitCode == kCmdNotFound;
  // A null value deletes the variable. The child got its own copy of the environment when it was
  // created.
  for (const auto& [name, value] : paths) ::SetEnvironmentVariableW(widened(name).c_str(), nullptr);
  return result;
}
