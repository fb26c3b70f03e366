#!/usr/bin/env bash
# The layering check itself: quiet on a tree that keeps the order, failing on an include
# of a higher folder, of a peer, and on an operating-system header (POSIX or Windows)
# outside host/.
set -uo pipefail
check="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{host,support,records,run,console,desc,filebase,toss,driver,view}
printf '#include <unistd.h>\n' >"$root/host/ok_posix.cpp"
printf '#include <windows.h>\n' >"$root/host/ok_win32.cpp"
printf '#include <string_view>\n#include <cstdio>\n' >"$root/support/ok.cpp"
printf '#include "host/x.h"\n#include "records/y.h"\n#include "run/context.h"\n' >"$root/toss/step.cpp"
printf '#include "records/host_config.h"\n' >"$root/run/context.h"
printf '#include "toss/step.h"\n#include "tests/fixture.h"\n' >"$root/driver/step_test.cpp"
bash "$check" "$root" || { echo "a tree in order was refused"; exit 1; }

expect_refused() {
  local file="$1" line="$2"
  printf '%s\n' "$line" >"$root/$file"
  if bash "$check" "$root" >/dev/null; then
    echo "not refused: $file with $line"
    exit 1
  fi
  rm "$root/$file"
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
echo "the check refuses every broken tree"
