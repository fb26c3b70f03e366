#include <system_error>

#include "host/background_writer.h"

// Windows has no signals to keep from the thread: Ctrl-C reaches the console handler on
// a thread of its own.
bool startHelperThread(std::thread* thread, std::function<void()> body) {
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the caller writes the file itself
  }
  return true;
}
