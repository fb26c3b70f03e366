#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each of them, as many at a time
# as there are cores:
#
#   fuzz/run_all.sh SECONDS     each target for that long
#   fuzz/run_all.sh --runs N    each target for N executions
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and the inputs earlier runs
# kept in build-fuzz/corpus/<target>/, where the new ones go too. The table at the end
# gives per target the executions, the coverage (cov: edges, ft: features, from libFuzzer's
# last line), the corpus and the time. An input that crashes a target, or breaks one of its
# checks, is saved in build-fuzz/crashes/ and makes the script exit with 1.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: fuzz/run_all.sh SECONDS | --runs N" >&2; exit 2; }
number() { [[ "${1:-}" =~ ^[0-9]+$ ]] || usage; }
if [ "${1:-}" = --runs ]; then
  number "${2:-}"
  limit=(-runs="$2")
else
  number "${1:-}"
  limit=(-max_total_time="$1")
fi

targets=(records_fuzz list_reader_fuzz description_file_fuzz text_helpers_fuzz
         console_writer_fuzz command_line_fuzz file_base_view_fuzz file_index_fuzz)
# The longest input each target takes: CONFIG.QV's record is 7076 bytes.
declare -A max_len=([records_fuzz]=8192)

bash scripts/install-deps --fuzz
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DMELDITOR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target melditor_fuzzers >/dev/null

mkdir -p "$dir/logs" "$dir/crashes"
rm -f "$dir/logs/"*.log "$dir/logs/"*.status
# mldview's target lays out installations in a temporary directory: in memory when it can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local target=$1
  mkdir -p "$dir/corpus/$target"
  local status=0
  "$dir/fuzz/$target" "${limit[@]}" -max_len="${max_len[$target]:-4096}" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crashes/$target-" \
    "$dir/corpus/$target" "fuzz/corpus/$target" >"$dir/logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$dir/logs/$target.status"
}

jobs=$(nproc)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

failed=0
printf '%-22s %12s %7s %8s %18s %8s  %s\n' target executions cov ft corpus seconds result
for target in "${targets[@]}"; do
  log="$dir/logs/$target.log"
  status=$(cat "$dir/logs/$target.status")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  runs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
  seconds=$(sed -n -E 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log" | tail -n 1)
  cov=$(sed -n -E 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")
  ft=$(sed -n -E 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")
  corp=$(sed -n -E 's/.* corp: ([^ ]+).*/\1/p' <<<"$done_line")
  result="no crash"
  if [ "$status" != 0 ] || [ -z "$done_line" ]; then
    result="FAILED (exit $status, see $log)"
    failed=1
  fi
  printf '%-22s %12s %7s %8s %18s %8s  %s\n' "$target" "${runs:--}" "${cov:--}" "${ft:--}" \
    "${corp:--}" "${seconds:--}" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "A target crashed or broke a check: the inputs are in $dir/crashes/" >&2
  for target in "${targets[@]}"; do
    if [ "$(cat "$dir/logs/$target.status")" != 0 ]; then
      grep -E 'ERROR|SUMMARY|deadly|Test unit written' "$dir/logs/$target.log" | sed "s/^/$target: /" >&2 || true
    fi
  done
  exit 1
fi
