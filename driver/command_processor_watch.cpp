#include "driver/command_processor_watch.h"

#include "host/dos_error.h"
#include "support/startup_hints.h"

SpawnResult CommandProcessorWatch::runCommandProcessor(const std::string& program,
                                              const std::string& tail,
                                              const ChildLimits& limits) {
  SpawnResult result = inner_.runCommandProcessor(program, tail, limits);
  // Short of memory or of open files, any program fails: that is no fault of COMSPEC's.
  bool hostShort = result.errorCode == DosError::kOutOfMemory ||
                   result.errorCode == DosError::kTooManyOpenFiles ||
                  result.errorCode == 10;  // arguments and environment too long
  if (!result.started && !hostShort && !hinted_) {
    hinted_ = true;
    hintCommandProcessor(console_, program, environment_.isSet("COMSPEC"), result.errorCode);
  }
  return result;
}
