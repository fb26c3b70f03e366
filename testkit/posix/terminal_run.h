// Running a program as the tests run it (testkit/child_run.h), but as the leader of a new
// session whose controlling terminal is a new pseudo-terminal, as from a sysop's shell:
// what it writes on standard output and error both comes back in standardOutput.
#pragma once

#include "testkit/child_run.h"

ChildRunResult runChildInTerminal(const ChildRunRequest& request);
