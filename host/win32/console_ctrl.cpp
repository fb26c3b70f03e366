/*
 * Keeps the running child's job and the run's private directories in one record, which the run
 * updates and the handler's thread reads. On a console event the handler ends the job, removes the
 * directories and exits the process. Every access to the record's contents is made under its one
 * mutex.
 */
#include "host/win32/console_ctrl.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/win32/private_directory.h"

namespace {

// What the handler's thread shares with the run: guarded, since Windows runs it beside it.
struct Shared {
  std::mutex lock;
  std::vector<std::string> directories;
  HANDLE job = nullptr;
};

Shared& shared() {
  static Shared* state = new Shared();  // never destroyed: the handler may run at exit
  return *state;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    // The five events share one ending: ExitProcess does not return, so control never falls
    // through to the default.
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ::ExitProcess(static_cast<UINT>(cleanupAfterConsoleEvent()));
    default:
      return FALSE;
  }
}

}  // namespace

void notePrivateDirectory(const std::string& hostPath) {
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().directories.push_back(hostPath);
}

void forgetPrivateDirectory(const std::string& hostPath) {
  std::lock_guard<std::mutex> guard(shared().lock);
  // Drops every equal entry; the text must match the noted one exactly.
  std::erase(shared().directories, hostPath);
}

void noteChildJob(void* job) {
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().job = static_cast<HANDLE>(job);
}

void forgetChildJob() {
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().job = nullptr;
}

unsigned long cleanupAfterConsoleEvent() {
  std::lock_guard<std::mutex> guard(shared().lock);
  // The child goes first, with up to two seconds to end, since files it holds open could keep a
  // directory from being removed.
  if (shared().job != nullptr) {
    ::TerminateJobObject(shared().job, STATUS_CONTROL_C_EXIT);
    ::WaitForSingleObject(shared().job, 2000);
  }
  // Latest first, so a directory made inside an earlier one goes before it.
  for (auto it = shared().directories.rbegin(); it != shared().directories.rend(); ++it) {
    (void)removeHostTree(*it, false);
  }
  shared().directories.clear();
  return STATUS_CONTROL_C_EXIT;
}

void installConsoleCtrlCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
