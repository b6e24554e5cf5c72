#!/usr/bin/env bash
# Configures and builds one flavour of the project incrementally.
#   scripts/build.sh release   optimised program, no sanitizers, no tests
#   scripts/build.sh trial     the optimised program and the loopback test backend program, for trying
#                              the program on one machine (scripts/run.sh passes the backend address)
#   scripts/build.sh test      tests and benchmarks under ASan and UBSan, each layer a shared library
#   scripts/build.sh bench     optimised benchmarks, for measuring
# Further arguments are CMake settings (-DNAME=VALUE); given to a configured flavour, they are
# applied to it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:?release, trial, test or bench}"
shift || true

case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DORSEL_SANITIZE=OFF -DORSEL_BUILD_TESTS=OFF -DORSEL_BUILD_BENCHMARKS=OFF) ;;
  trial) args=(-DCMAKE_BUILD_TYPE=Release -DORSEL_SANITIZE=OFF -DORSEL_BUILD_TESTS=OFF -DORSEL_BUILD_BENCHMARKS=OFF -DORSEL_BUILD_TEST_BACKEND=ON) ;;
  test) args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DORSEL_SANITIZE=ON -DORSEL_SHARED_LAYERS=ON -DORSEL_BUILD_TESTS=ON -DORSEL_BUILD_BENCHMARKS=ON) ;;
  bench) args=(-DCMAKE_BUILD_TYPE=Release -DORSEL_SANITIZE=OFF -DORSEL_BUILD_TESTS=OFF -DORSEL_BUILD_BENCHMARKS=ON) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

build="$root/build/$flavour"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${args[@]}" "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$root" -B "$build" "$@" >/dev/null
fi
# Headers added since the last build are globbed in by CMake, but moc only looks again when its
# stamp is gone; it regenerates nothing that did not change.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" --parallel "${ORSEL_BUILD_JOBS:-$(nproc)}"
