// mldfix: mends an installation's file bases between tosses. Its one command, reindex,
// writes FILES.IDX again from every area's .FB under the installation's lock, as a toss
// into a new index would have written it, the old index kept as FILES.BAK; with -n it
// only tells what would change.
//
//   mldfix [--data DIR] reindex [-n]
//   mldfix --help | --version
#pragma once

#include "host/host.h"

// Exit codes beside the installation-busy code melditor gives.
namespace FixExit {
inline constexpr int kDone = 0;       // done; with -n: nothing would change
inline constexpr int kWouldChange = 1;  // -n: the rebuilt index differs from the one in place
inline constexpr int kFailed = 2;     // usage, no installation, a file not read or written
}  // namespace FixExit

// The whole program over the host; the exit code is the result.
int runFixProgram(Host& host);
