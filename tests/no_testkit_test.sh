#!/usr/bin/env bash
# The shipped programs hold nothing of the test kit: no host fake, in-memory or faulting
# file system, fake screen, scoped temporary directory, child runner or sample builder.
# The symbols each program defines are read with nm; the check fails on the first one of
# the kit's that a program holds, and on a program with no symbols to read.
#   tests/no_testkit_test.sh PROGRAM...
set -uo pipefail
kit='TestHost|FakeServices|FakeScreen|FakeClock|FakeEnvironment|RecordingSpawner|FakeProcess|MemoryFileSystem|FaultingFileSystem|ScopedTempDir|buildSampleTree|runChild|ZipWriter'
failures=0
for program in "$@"; do
  symbols=$(nm -C --defined-only "$program" 2>/dev/null)
  if [ -z "$symbols" ]; then
    echo "$program: no symbols to read"
    failures=$((failures + 1))
    continue
  fi
  found=$(grep -E "$kit" <<< "$symbols" | head -3)
  if [ -n "$found" ]; then
    echo "$program holds the test kit:"
    echo "$found"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
