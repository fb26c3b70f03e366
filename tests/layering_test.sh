#!/usr/bin/env bash
# The folders form layers, from the ground up:
#   host support records run console desc filebase toss dryrun driver|view fix
# A file of the library includes its own folder and the folders below it, never one above
# it or a peer (driver/ and view/ are peers; fix/, mldfix, stands above both).
#
# host/ holds the interfaces and the portable pieces; host/posix/ and host/win32/ each
# platform's implementations. Both count as host/ and include host/ freely, but neither
# includes the other, and nothing outside them includes either, but for the one place that
# builds the native host: host/native_*.h. The operating system's headers (POSIX, Windows in
# any letter case as its compilers find them, libarchive) are taken in the platform folders
# alone; host/'s portable part takes libarchive's only.
#
# Outside the layers:
#   testkit/  the test kit: may include every library folder; its platform folders
#             (testkit/posix, testkit/win32) also their host folder and the system's headers,
#             its portable part libarchive's only. No library file includes it but a test.
#   tests/    end-to-end tests and fixtures: the library, testkit/ and tests/.
#   tools/ fuzz/ bench/  programs, fuzz targets, benchmarks: the library, testkit/ and their
#             own folder.
# A library folder's tests (*_test.cpp) may also take testkit/ and the fixtures of tests/.
# Outside the layers any system header may be taken. Nothing includes a source file (a
# .cpp: a program's main or another unit), nothing lies in a folder the check does not
# know, and no two headers of one folder include each other, however long the loop.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([host]=0 [support]=1 [records]=2 [run]=3 [console]=4 [desc]=5 [filebase]=6
                 [toss]=7 [dryrun]=8 [driver]=9 [view]=9 [fix]=10)
declare -A outside=([testkit]=1 [tests]=1 [tools]=1 [fuzz]=1 [bench]=1)
declare -A platform_folder=([host/posix]=posix [host/win32]=win32 [testkit/posix]=posix
                            [testkit/win32]=win32)
system_headers='<(unistd|fcntl|dirent|pwd|grp|signal|spawn|termios|poll)\.h>|<sys/'
archive_headers='<(archive|archive_entry)\.h>'
windows_headers='<(windows|winbase|windef|winnt|winerror|winternl|winioctl|winsock2?|ws2tcpip|shellapi|shlobj|shlwapi|objbase|bcrypt|aclapi|accctrl|sddl|tlhelp32|psapi|userenv|lmcons|io|direct|process|conio|share|wchar_t|[a-z]*api)\.h>'
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]+'

failures=0
refuse() {
  echo "$1"
  failures=$((failures + 1))
}

# May file $5 of folder $1 (room $2, a test when $4 is set) include folder $3?
include_refusal() {
  local dir="$1" room="$2" target_dir="$3" is_test="$4" file="$5"
  local target_room="${target_dir%%/*}"
  if [ -z "${rank[$target_room]+set}" ] && [ -z "${outside[$target_room]+set}" ]; then
    echo "which is no folder of the project"
    return
  fi
  if [ "$target_dir" != "$target_room" ] && [ -z "${platform_folder[$target_dir]+set}" ]; then
    echo "which is no folder of the project"
    return
  fi
  local own_platform="${platform_folder[$dir]-}" target_platform="${platform_folder[$target_dir]-}"
  if [ -n "$own_platform" ] && [ -n "$target_platform" ] && [ "$own_platform" != "$target_platform" ]; then
    echo "the other platform's folder"
    return
  fi
  if [ "$target_room" = host ] && [ -n "$target_platform" ] && [ "$dir" != "$target_dir" ] &&
     [ "$dir" != "testkit/$target_platform" ] && ! [[ "$dir" == host && "$file" == host/native_*.h ]]; then
    echo "a platform's host folder, which only host/native_*.h includes"
    return
  fi
  if [ -n "${rank[$room]+set}" ]; then
    if [ -n "${rank[$target_room]+set}" ]; then
      if [ "$target_room" != "$room" ] && (( rank[$target_room] >= rank[$room] )); then
        echo "which is not below $room/"
      fi
    elif ! [[ -n "$is_test" && ( "$target_room" == testkit || "$target_room" == tests ) ]]; then
      echo "which only the folder's tests may include"
    fi
    return
  fi
  if [ -n "${rank[$target_room]+set}" ] || [ "$target_room" = testkit ] || [ "$target_room" = "$room" ]; then
    return
  fi
  echo "which $room/ may not include"
}

files=()
for room in "${!rank[@]}" "${!outside[@]}"; do
  [ -d "$room" ] || continue
  while IFS= read -r file; do files+=("${file#./}"); done < <(
    find "$room" -path tests/fixtures -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print)
done

declare -A edges=()
for file in "${files[@]}"; do
  dir="${file%/*}"
  room="${file%%/*}"
  if [ "$dir" != "$room" ] && [ -z "${platform_folder[$dir]+set}" ]; then
    refuse "$file lies in $dir/, which is no folder of the project"
    continue
  fi
  is_test=""
  [[ "$file" == *_test.cpp ]] && is_test=1
  while IFS= read -r target; do
    target_dir="${target%/*}"
    if [[ "$target" == *.cpp ]]; then
      refuse "$file includes $target, a source file"
      continue
    fi
    reason=$(include_refusal "$dir" "$room" "$target_dir" "$is_test" "$file")
    [ -n "$reason" ] && refuse "$file includes $target_dir/, $reason"
    [ "$target_dir" = "$dir" ] && edges[$file]+="$target "
  done < <(sed -n -E 's@'"$include_line"'"([a-z_0-9]+(/[a-z_0-9]+)*/[a-z_0-9.]+)".*@\1@p' "$file")
  if [ -n "${platform_folder[$dir]+set}" ] || [ "$room" = tests ] || [ "$room" = tools ] ||
     [ "$room" = fuzz ] || [ "$room" = bench ]; then
    continue
  fi
  if grep -nE "$include_line($system_headers)" "$file" ||
     grep -niE "$include_line$windows_headers" "$file"; then
    refuse "$file takes an operating-system header outside a platform's folder"
  elif [ "$room" != host ] && [ "$room" != testkit ] && grep -nE "$include_line$archive_headers" "$file"; then
    refuse "$file takes libarchive's header outside host/ and testkit/"
  fi
done

# Include loops within one folder: a walk from each file, marking the files on its path.
declare -A state=()
loop_from() {
  local file="$1" path="$2" next
  state[$file]=open
  for next in ${edges[$file]-}; do
    if [ "${state[$next]-}" = open ]; then
      refuse "include loop in ${file%/*}/: $path -> $next"
    elif [ -z "${state[$next]-}" ]; then
      loop_from "$next" "$path -> $next"
    fi
  done
  state[$file]=done
}
for file in "${!edges[@]}"; do
  [ -z "${state[$file]-}" ] && loop_from "$file" "$file"
done

if (( failures > 0 )); then
  echo "$failures include(s) break the layers: host support records run console desc filebase toss dryrun driver|view fix"
  exit 1
fi
