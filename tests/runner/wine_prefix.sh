#!/usr/bin/env bash
# Fixture of the Windows tests: "start" makes the wine prefix on its first use and keeps one wine
# server running for all the tests; "stop" ends that server, and with it the prefix's processes.
set -euo pipefail
: "${WINEPREFIX:?}" "${ORSEL_WINE:?}" "${ORSEL_WINESERVER:?}" "${ORSEL_WINEBOOT:?}"
ready="$WINEPREFIX/.orsel_prefix_ready"

# The server and the processes it starts outlive this script: none of them may hold its output
# open, or CTest would wait for them.
quietly() { "$@" </dev/null >/dev/null 2>&1; }

case "${1:?start or stop}" in
  start)
    if [ -z "${DISPLAY:-}" ]; then
      echo "The Windows tests need a display: run them through scripts/test_windows.sh (Xvfb)." >&2
      exit 1
    fi
    # A server left from an interrupted run would keep processes of another display.
    quietly "$ORSEL_WINESERVER" --kill || true
    "$ORSEL_WINESERVER" --wait
    if [ ! -f "$ready" ]; then
      # No Mono or Gecko installers (nothing here uses .NET or HTML), and no menu entries or file
      # associations written for the desktop outside the prefix.
      WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" quietly "$ORSEL_WINEBOOT" --init
      # Nor later, when wine's desktop starts with the first window.
      quietly "$ORSEL_WINE" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f
      # Xvfb runs no window manager: with unmanaged windows, hiding or destroying a shown window
      # does not wait for a window manager to answer.
      quietly "$ORSEL_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
      # Until every process of the first start has finished writing the prefix.
      "$ORSEL_WINESERVER" --wait
      touch "$ready"
    fi
    quietly "$ORSEL_WINESERVER" --persistent
    ;;
  stop)
    quietly "$ORSEL_WINESERVER" --kill || true
    ;;
esac
