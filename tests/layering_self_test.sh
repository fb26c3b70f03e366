#!/usr/bin/env bash
# The layering check itself: quiet on a tree that keeps the order, failing on an include
# of a higher folder or a peer, on an operating-system header (POSIX or Windows) outside
# a platform's folder, on a platform's host folder included from outside the native host,
# on the test kit in the library, on the folders outside the layers reaching each other,
# on an included source file, on a file in an unknown folder and on an include loop.
set -uo pipefail
check="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{host/posix,host/win32,support,records,run,console,desc,filebase,toss,dryrun,driver,view}
mkdir -p "$root"/{testkit/posix,testkit/win32,tests,tools,fuzz,bench}
printf '#include <unistd.h>\n#include "host/file_system.h"\n' >"$root/host/posix/ok.cpp"
printf '#include <windows.h>\n#include "host/win32/ok.h"\n' >"$root/host/win32/ok.cpp"
printf '#include <archive.h>\n' >"$root/host/extraction.cpp"
printf '#include "host/posix/ok.h"\n#include "host/win32/ok.h"\n' >"$root/host/native_ok.h"
printf '#include <string_view>\n#include <cstdio>\n' >"$root/support/ok.cpp"
printf '#include "host/x.h"\n#include "records/y.h"\n#include "run/context.h"\n' >"$root/toss/step.cpp"
printf '#include "records/host_config.h"\n' >"$root/run/context.h"
printf '#include "toss/step.h"\n#include "tests/fixture.h"\n#include "testkit/fake_host.h"\n' \
  >"$root/driver/step_test.cpp"
printf '#include "dryrun/overlay_file_system.h"\n#include "host/native_ok.h"\n' >"$root/driver/program.cpp"
printf '#include "host/file_system.h"\n' >"$root/dryrun/overlay_file_system.h"
printf '#include "view/x.h"\n#include "dryrun/overlay_file_system.h"\n#include <archive.h>\n' \
  >"$root/testkit/sample.cpp"
printf '#include <unistd.h>\n#include "host/posix/ok.h"\n#include "testkit/child_run.h"\n' \
  >"$root/testkit/posix/child_run.cpp"
printf '#include <sys/stat.h>\n#include "testkit/sample.h"\n#include "tests/fixture.h"\n' >"$root/tests/e2e_test.cpp"
printf '#include "testkit/sample.h"\n#include "tools/x.h"\n' >"$root/tools/main.cpp"
printf '#include "testkit/sample.h"\n#include "fuzz/x.h"\n#include "view/x.h"\n' >"$root/fuzz/x_fuzz.cpp"
printf '#include "testkit/sample.h"\n#include "bench/x.h"\n#include <dirent.h>\n' >"$root/bench/x.cpp"
printf '#include "desc/b.h"\n' >"$root/desc/a.h"
printf '#include "desc/c.h"\n' >"$root/desc/b.h"
bash "$check" "$root" || { echo "a tree in order was refused"; exit 1; }

# Each case: pairs of a file and its one line, written together; the check must refuse them.
expect_refused() {
  local written=()
  while (( $# > 0 )); do
    mkdir -p "$(dirname "$root/$1")"
    printf '%s\n' "$2" >"$root/$1"
    written+=("$root/$1")
    shift 2
  done
  if bash "$check" "$root" >/dev/null; then
    echo "not refused: ${written[*]#"$root/"}"
    exit 1
  fi
  rm "${written[@]}"
}
expect_refused filebase/bad.h '#include "toss/toss_state.h"'
expect_refused view/bad.cpp '#include "driver/program.h"'
expect_refused records/bad.cpp '#include "tests/fixture.h"'
expect_refused records/bad.h '#include "run/context.h"'
expect_refused run/bad.cpp '#include "console/activity_log.h"'
expect_refused console/bad.cpp '#include <sys/stat.h>'
expect_refused support/bad.h '#include "elsewhere/thing.h"'
expect_refused driver/bad.cpp '#include <windows.h>'
expect_refused view/bad.cpp '#include <Windows.h>'
expect_refused toss/bad.cpp '#include <io.h>'
expect_refused records/bad.h '#include <consoleapi.h>'
expect_refused desc/bad.cpp '#include <archive.h>'
# The dry run's folder lies below driver/ and above toss/.
expect_refused dryrun/bad.cpp '#include "driver/program.h"'
expect_refused toss/bad.cpp '#include "dryrun/overlay_file_system.h"'
# The platform folders: reached only from the native host, never from each other.
expect_refused toss/bad.cpp '#include "host/posix/spawner.h"'
expect_refused tests/bad_test.cpp '#include "host/posix/spawner.h"'
expect_refused host/bad.h '#include "host/win32/file_system.h"'
expect_refused host/native_bad.cpp '#include "host/posix/file_system.h"'
expect_refused host/posix/bad.cpp '#include "host/win32/wide_text.h"'
expect_refused testkit/bad.cpp '#include "host/posix/spawner.h"'
expect_refused testkit/posix/bad.cpp '#include "host/win32/wide_text.h"'
expect_refused testkit/win32/bad.cpp '#include "testkit/posix/terminal_run.h"'
expect_refused host/bad.cpp '#include <unistd.h>'
expect_refused host/bad.cpp '#include <windows.h>'
expect_refused host/other/bad.cpp '#include <string>'
expect_refused host/bad.cpp '#include "host/other/thing.h"'
# The test kit: taken by tests alone, and it takes no test, program, fuzz target or benchmark.
expect_refused records/bad.cpp '#include "testkit/fake_host.h"'
expect_refused host/bad.h '#include "testkit/memory_file_system.h"'
expect_refused testkit/bad.cpp '#include "tests/installation_fixture.h"'
expect_refused testkit/bad.cpp '#include "tools/x.h"'
expect_refused testkit/bad.cpp '#include <unistd.h>'
# The folders outside the layers keep to their own.
expect_refused tests/bad_test.cpp '#include "tools/x.h"'
expect_refused tests/bad_test.cpp '#include "bench/x.h"'
expect_refused tools/bad.cpp '#include "tests/installation_fixture.h"'
expect_refused fuzz/bad.cpp '#include "bench/bench_toss.h"'
expect_refused bench/bad.cpp '#include "fuzz/fuzz_host.h"'
expect_refused bench/bad.cpp '#include "tests/installation_fixture.h"'
# No program's main, nor any other source file, is included.
expect_refused tests/bad_test.cpp '#include "driver/main.cpp"'
expect_refused toss/bad_test.cpp '#include "toss/area_walk.cpp"'
# Include loops inside one folder, of two headers and of three.
expect_refused toss/a.h '#include "toss/b.h"' toss/b.h '#include "toss/a.h"'
expect_refused desc/c.h '#include "desc/a.h"'
expect_refused host/posix/x.h '#include "host/posix/x.h"'
echo "the check refuses every broken tree"
