// The start-up banner and the usage screen: the first lines every run shows, and the list
// of arguments that -?, a bare ? or too many arguments bring up before the run ends.
#pragma once

#include "host/host.h"
#include "support/run_end.h"

void showBanner(const Host& host);
// The banner and the usage lines; the run then ends with 1.
RunStop showUsage(const Host& host);
// --help: the banner and the usage lines once, with no installation looked for.
void showHelp(const Host& host);
// --version: one line, the program's name and its whole version ("melditor 1.10.0").
void showVersion(const Host& host);
