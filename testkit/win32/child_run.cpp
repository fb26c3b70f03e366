// Running a program as a child on Windows, with its own environment block and working
// directory, catching its output and error through pipes read by threads of their own.
#include "testkit/child_run.h"

#include <windows.h>
#include <psapi.h>

#include <string>
#include <thread>

#include "host/cmd_quoting.h"
#include "host/win32/wide_text.h"

namespace {

void readAll(HANDLE pipe, std::string* out) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    out->append(buffer, got);
  }
}

// The environment block: NAME=VALUE texts, each ended by a zero, and a zero after all.
std::wstring environmentBlock(const std::map<std::string, std::string>& environment) {
  std::wstring block;
  for (const auto& [name, value] : environment) block += widened(name + "=" + value) + L'\0';
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

constexpr DWORD kSampleMs = 10;

// The peak working set is the child's resident memory at its highest so far.
void notePeakMemory(HANDLE process, ChildRunResult* result) {
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  if (::K32GetProcessMemoryInfo(process, &memory, sizeof memory)) {
    std::uint64_t kb = memory.PeakWorkingSetSize / 1024;
    if (kb > result->maxResidentKb) result->maxResidentKb = kb;
  }
}

}  // namespace

ChildRunResult runChild(const ChildRunRequest& request) {
  ChildRunResult result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
  if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    ::CloseHandle(outRead);
    ::CloseHandle(outWrite);
    return result;
  }
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::string line = quotedForRuntime(request.program);
  for (const std::string& argument : request.arguments) line += " " + quotedForRuntime(argument);
  std::wstring commandLine = widened(line);
  std::wstring block = environmentBlock(request.environment);
  std::wstring workingDir = widened(request.workingDirectory);
  PROCESS_INFORMATION process = {};
  bool started = false;
  DWORD startError = 0;
  // Under a heavily loaded Wine a start now and then fails for no reason of the program's:
  // it is tried again, a program that is not there is not.
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(250);
    started = ::CreateProcessW(widened(request.program).c_str(), commandLine.data(), nullptr,
                               nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                               workingDir.empty() ? nullptr : workingDir.c_str(), &startup,
                               &process) != 0;
    startError = started ? 0 : ::GetLastError();
    if (startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND) break;
  }
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  std::thread outReader(readAll, outRead, &result.standardOutput);
  std::thread errReader(readAll, errRead, &result.standardError);
  if (started) {
    result.started = true;
    const ULONGLONG deadline = request.timeoutSeconds == 0
                                   ? ~ULONGLONG{0}
                                   : ::GetTickCount64() + request.timeoutSeconds * 1000ull;
    // Sampled while the child runs too: Wine knows a process's memory only while it lives.
    while (::WaitForSingleObject(process.hProcess, kSampleMs) == WAIT_TIMEOUT) {
      notePeakMemory(process.hProcess, &result);
      if (::GetTickCount64() >= deadline) {
        result.timedOut = true;
        ::TerminateProcess(process.hProcess, 137);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        break;
      }
    }
    notePeakMemory(process.hProcess, &result);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  outReader.join();
  if (!started) {
    result.standardError += "the child runner could not start " + request.program +
                            ": error " + std::to_string(startError) + "\n";
  }
  errReader.join();
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return result;
}

std::string installedProgram(const std::string& name) {
  wchar_t found[MAX_PATH + 1] = {};
  DWORD length = ::SearchPathW(nullptr, widened(name).c_str(), L".exe", MAX_PATH, found, nullptr);
  if (length == 0 || length > MAX_PATH) return {};
  return narrowed(found);
}
