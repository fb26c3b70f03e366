// The real host of the platform the programs are built for: files, clock, environment,
// console, probes, spawn and process control, built once by main(). Each platform's host
// files implement it; nothing above host/ knows which one it runs on.
#pragma once

#include <memory>

#include "host/host.h"
#include "host/text_console.h"

struct NativeHostParts;

class NativeHost {
 public:
  NativeHost(int argc, char** argv);
  ~NativeHost();
  Host& host();

 private:
  std::unique_ptr<NativeHostParts> parts_;
};

// How standard output takes text: escape sequences when it is a terminal that reads them
// and NO_COLOR is not set, UTF-8 when the output's character set is.
ConsoleOutputOptions standardOutputOptions();
