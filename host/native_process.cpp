/*
 * atExit gathers callbacks in a list that exit hands to runCleanups before the process ends.
 */
#include "host/native_process.h"

#include <cstdlib>
#include <utility>

void NativeProcess::exit(int code) {
  console_.flush();
  runCleanups(cleanups_);
  std::exit(code);
}

void NativeProcess::atExit(std::function<void()> cleanup) {
  cleanups_.push_back(std::move(cleanup));
}
