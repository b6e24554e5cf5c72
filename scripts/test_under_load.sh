#!/usr/bin/env bash
# Runs the whole test suite again and again while the machine is kept busy, to catch tests that
# depend on timing. Builds first (as scripts/test.sh does), then starts its own load, runs CTest
# with eight tests at a time, and stops the load when it ends, also on failure or interruption.
#   scripts/test_under_load.sh [runs=10] [busy processes=nproc]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-10}"
busy="${2:-$(nproc)}"

bash "$root/scripts/build.sh" test

load_pids=()
stop_load() {
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_load EXIT INT TERM
for _ in $(seq "$busy"); do
  ( while :; do :; done ) &
  load_pids+=("$!")
done

cd "$root/build/test"
green=0
for run in $(seq "$runs"); do
  if ctest --output-on-failure --parallel 8 >"/tmp/orsel_load_run_$run.log" 2>&1; then
    green=$((green + 1))
    echo "run $run: green ($(grep -o 'Total Test time (real) = *[0-9.]* sec' "/tmp/orsel_load_run_$run.log"))"
  else
    echo "run $run: RED, see /tmp/orsel_load_run_$run.log"
    grep -E '^\s+[0-9]+ - |FAIL!' "/tmp/orsel_load_run_$run.log" || true
  fi
done
echo "$green of $runs runs green under a load of $busy busy processes"
[ "$green" -eq "$runs" ]
