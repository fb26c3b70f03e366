#!/usr/bin/env bash
# The Windows manual reads in an 80-column console and in Notepad, and speaks cmd.exe:
# plain ASCII lines of at most 80 columns without TABs, no POSIX shell forms among its
# examples, every option of melditor described, and the cmd.exe forms it promises.
set -uo pipefail
manual="$1"
failed=0
fail() { echo "$*"; failed=1; }

[ -s "$manual" ] || { echo "no manual at $manual"; exit 1; }
long=$(awk 'length > 80 { print FNR ": " length " columns" }' "$manual")
[ -z "$long" ] || fail "lines wider than 80 columns: $long"
grep -nP '[^\x20-\x7e]' "$manual" | head -3 | grep -q . &&
  fail "characters other than printable ASCII: $(grep -nP '[^\x20-\x7e]' "$manual" | head -3)"
# The examples are the lines indented by four blanks.
examples=$(grep -n '^    ' "$manual")
for posix in '^[0-9]+:    export ' 'sh -c' "(melditor|mldview)(\\.exe)? .*'[-/]" '\$\(' '\$[0-9A-Z]' '/dev/null' '~/' '/srv/' '/usr/' \
             ' [A-Z]+=[^ ]* (melditor|mldview)'; do
  if grep -E -- "$posix" <<<"$examples" >/dev/null; then
    fail "a POSIX form in an example: $(grep -E -- "$posix" <<<"$examples" | head -1)"
  fi
done
for letter in A B E M P U; do
  grep -q "^-$letter\"" "$manual" || fail "the value option -$letter is not described"
done
for letter in C D F H I K L N O R S T V W X Z '?'; do
  grep -qF -- "-$letter  " "$manual" || fail "the switch -$letter is not described"
done
for form in '"-B\"UTIL\""' 'set QUORVANE=' '%INCOMING%' 'PKUNZIP' 'TEMP' 'MLDDRIVES'; do
  grep -qF -- "$form" "$manual" || fail "the manual lacks $form"
done
[ "$failed" -eq 0 ] && echo "the Windows manual fits 80 columns and gives cmd.exe's forms"
exit "$failed"
