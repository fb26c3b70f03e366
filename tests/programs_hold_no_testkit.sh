#!/usr/bin/env bash
# The programs hold none of the test kit: no symbol the kit's library defines (its own
# functions and data, not the inline ones it shares with the library) is defined in a
# program. A kit without such symbols, or a program nm cannot read, fails the check.
# Usage: programs_hold_no_testkit.sh NM KIT_LIBRARY PROGRAM...
set -uo pipefail
nm_tool="$1" kit="$2"
shift 2
kit_symbols=$("$nm_tool" --defined-only "$kit" | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u)
[ -n "$kit_symbols" ] || { echo "$kit defines no symbol of its own"; exit 1; }
status=0
for program in "$@"; do
  program_symbols=$("$nm_tool" --defined-only "$program" | awk '{print $3}' | sort -u)
  [ -n "$program_symbols" ] || { echo "$program: nm reads no symbol"; exit 1; }
  held=$(comm -12 <(printf '%s\n' "$kit_symbols") <(printf '%s\n' "$program_symbols"))
  if [ -n "$held" ]; then
    echo "$program holds the test kit's $(wc -l <<<"$held") symbol(s), among them:"
    head -5 <<<"$held"
    status=1
  fi
done
exit $status
