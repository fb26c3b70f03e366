#!/usr/bin/env bash
# The folders form layers, from the ground up: a file may include its own folder and the
# folders below it, never one above it or a peer. Tests may also take the fixtures of
# tests/ and tools/. Only host/ talks to the operating system: no POSIX, Windows or
# libarchive header anywhere else (Windows' in any letter case, as its compilers find them).
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([host]=0 [support]=1 [records]=2 [run]=3 [console]=4 [desc]=5 [filebase]=6
                 [toss]=7 [driver]=8 [view]=8 [fix]=9)
system_headers='<(unistd|fcntl|dirent|pwd|grp|signal|spawn|termios|poll|archive|archive_entry)\.h>|<sys/'
windows_headers='<(windows|winbase|windef|winnt|winerror|winternl|winioctl|winsock2?|ws2tcpip|shellapi|shlobj|shlwapi|objbase|bcrypt|aclapi|accctrl|sddl|tlhelp32|psapi|userenv|lmcons|io|direct|process|conio|share|wchar_t|[a-z]*api)\.h>'

failures=0
for dir in "${!rank[@]}"; do
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r target; do
      if [[ "$file" == *_test.cpp && ( "$target" == tests || "$target" == tools ) ]]; then
        continue
      fi
      if [ -z "${rank[$target]+set}" ]; then
        echo "$file includes $target/, which is no layer of the program"
        failures=$((failures + 1))
      elif [ "$target" != "$dir" ] && (( rank[$target] >= rank[$dir] )); then
        echo "$file includes $target/, which is not below $dir/"
        failures=$((failures + 1))
      fi
    done < <(sed -n -E 's@^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)/.*@\1@p' "$file")
    if [ "$dir" != host ] && { grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+($system_headers)" "$file" ||
        grep -niE "^[[:space:]]*#[[:space:]]*include[[:space:]]+$windows_headers" "$file"; }; then
      echo "$file takes an operating-system header outside host/"
      failures=$((failures + 1))
    fi
  done
done
if (( failures > 0 )); then
  echo "$failures include(s) break the layers: host support records run console desc filebase toss driver|view fix"
  exit 1
fi
