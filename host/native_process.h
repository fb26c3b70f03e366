// The process control of the real host, the same on every platform: the run ends through
// the C run time's exit once the console is flushed and the cleanups have run.
#pragma once

#include <functional>
#include <vector>

#include "host/console_device.h"
#include "host/host.h"

class NativeProcess : public ProcessControl {
 public:
  explicit NativeProcess(ConsoleDevice& console) : console_(console) {}
  [[noreturn]] void exit(int code) override;
  void atExit(std::function<void()> cleanup) override;

 private:
  ConsoleDevice& console_;
  std::vector<std::function<void()>> cleanups_ = {};
};
