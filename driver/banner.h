// The start-up banner and the usage screen: the first lines every run shows, and the list
// of arguments that -? or a wrong command line brings up before the run ends.
#pragma once

#include "host/host.h"
#include "support/run_end.h"

void showBanner(const Host& host);
// The banner and the usage lines; the run then ends with 1.
RunStop showUsage(const Host& host);
