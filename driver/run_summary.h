// The run summary between the banner and the area walk: the operating environment,
// SHARE, where duplicates go, the temporary directory and the wrapping mode.
#pragma once

#include "run/context.h"

void showRunSummary(const Context& context);
