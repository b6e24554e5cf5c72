#!/usr/bin/env bash
# Sets everything up, builds the tests under the sanitizers and runs every test: the main suite,
# then the Windows program's tests (cross build, under wine). Arguments go to the main suite's ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Refuses the statement shapes around co_await that this compiler miscompiles.
python3 "$root/scripts/check_await_temporaries.py"
bash "$root/scripts/build.sh" test
status=0
(cd "$root/build/test" && ctest --output-on-failure --parallel "$(nproc)" "$@") || status=$?
bash "$root/scripts/test_windows.sh" || status=$?
exit "$status"
