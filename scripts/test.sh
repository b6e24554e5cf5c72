#!/usr/bin/env bash
# Sets everything up, builds the tests under the sanitizers and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Refuses the statement shapes around co_await that this compiler miscompiles.
python3 "$root/scripts/check_await_temporaries.py"
bash "$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" "$@"
