// The host's spawner as the run uses it, watching the command processor: the first time
// the program COMSPEC names (or the default one) cannot be started, a hint says so, once
// a run; everything else passes through unchanged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_device.h"
#include "host/environment.h"
#include "host/spawner.h"

class CommandProcessorWatch : public Spawner {
 public:
  CommandProcessorWatch(Spawner& inner, Environment& environment, ConsoleDevice& console)
      : inner_(inner), environment_(environment), console_(console) {}

  SpawnResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options = {}) override {
    return inner_.run(program, arguments, options);
  }
  SpawnResult runWorker(const std::function<int(std::string& report)>& work,
                        const SpawnOptions& options, std::string* report) override {
    return inner_.runWorker(work, options, report);
  }
  void initialise(const std::string& swapDir, std::uint16_t swapKind, int third,
                  int fourth) override {
    inner_.initialise(swapDir, swapKind, third, fourth);
  }
  std::string defaultCommandProcessor() override { return inner_.defaultCommandProcessor(); }
  // The host's own quoting: cmd.exe reads no POSIX shell's quotes.
  std::string quotedForCommandProcessor(std::string_view hostPath) override {
    return inner_.quotedForCommandProcessor(hostPath);
  }
  SpawnResult runCommandProcessor(const std::string& program, const std::string& tail,
                                  const ChildLimits& limits) override;

 private:
  Spawner& inner_;
  Environment& environment_;
  ConsoleDevice& console_;
  bool hinted_ = false;
};
