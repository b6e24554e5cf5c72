#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with mingw-w64 in build/windows (preset
# "windows") and runs them under wine on a virtual display. scripts/test.sh runs this after the
# main suite; the packages come from scripts/setup.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/windows"

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset windows)
fi
cmake --build "$build" --parallel "${ORSEL_BUILD_JOBS:-$(nproc)}"
# A screen larger than the largest window the tests make (1920 x 1080 at 150 %).
xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
