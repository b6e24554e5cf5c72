#!/usr/bin/env bash
# Runs one Windows test program under wine. Its output goes through a file: processes that wine
# starts on the side (its services, the desktop window) outlive the test and would hold a pipe
# to CTest open, which then waits for them instead of the test.
set -uo pipefail
: "${ORSEL_WINE:?}"
log="$(mktemp)"
"$ORSEL_WINE" "$@" >"$log" 2>&1
status=$?
cat "$log"
rm -f "$log"
exit "$status"
