#include <signal.h>

#include <system_error>

#include "host/background_writer.h"

bool startHelperThread(std::thread* thread, std::function<void()> body) {
  // The thread takes the mask of the thread that starts it: every signal blocked while it
  // starts, the main thread's own mask back at once after.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &before) != 0) return false;
  bool started = true;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    started = false;  // no thread to be had: the caller writes the file itself
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}
