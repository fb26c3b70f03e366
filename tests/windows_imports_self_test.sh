#!/usr/bin/env bash
# The import check itself, on small programs built with the cross compiler: one that
# calls zlib through zlib1.dll (what mingw's import library libz.dll.a gives) is refused
# with that DLL named; the same program with zlib linked in, and one of Windows' own DLLs
# alone, pass.
set -uo pipefail
check="$1"
cc="${2:-x86_64-w64-mingw32-gcc-posix}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '#include <zlib.h>\nint main(void) { return zlibVersion()[0] == 0; }\n' >"$dir/z.c"
printf '#include <windows.h>\nint main(void) { return (int)GetCurrentProcessId() == 0; }\n' >"$dir/k.c"
"$cc" -o "$dir/dynamic.exe" "$dir/z.c" -lz || { echo "cannot build the zlib1.dll program"; exit 1; }
"$cc" -static -o "$dir/static.exe" "$dir/z.c" /usr/x86_64-w64-mingw32/lib/libz.a ||
  { echo "cannot build the static zlib program"; exit 1; }
"$cc" -o "$dir/plain.exe" "$dir/k.c" || { echo "cannot build the plain program"; exit 1; }

if out=$(bash "$check" "$dir/dynamic.exe" 2>&1); then
  echo "a program importing zlib1.dll passed the check"; exit 1
fi
grep -qi 'imports zlib1.dll' <<<"$out" || { echo "zlib1.dll not named: $out"; exit 1; }
# One bad program among good ones still fails the whole check.
if bash "$check" "$dir/plain.exe" "$dir/dynamic.exe" >/dev/null 2>&1; then
  echo "a bad program after a good one passed the check"; exit 1
fi
if bash "$check" "$dir/missing.exe" >/dev/null 2>&1; then
  echo "a program that is not there passed the check"; exit 1
fi
bash "$check" "$dir/static.exe" "$dir/plain.exe" || { echo "programs of system DLLs alone were refused"; exit 1; }
echo "the check refuses zlib1.dll and passes Windows' own DLLs"
