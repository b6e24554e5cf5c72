#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
#   bash scripts/run.sh             a trial on this machine: starts the loopback test backend, then
#                                   the program built for it (development build)
#   bash scripts/run.sh --second    one more program beside the first, for a second user, with data
#                                   folders of its own; it uses the test backend the first one started
#   bash scripts/run.sh --demo      the demonstration inbox, without any backend
# With SUPABASE_URL and SUPABASE_PUBLISHABLE_KEY set (and APP_ENV, ORSEL_SERVICE_WEB_URL if wanted),
# the program is built for that backend project instead. ORSEL_TRIAL_PORT changes the loopback port
# of the trial (54329).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="trial"
case "${1:-}" in
  --demo) mode="demo"; shift ;;
  --second) mode="second"; shift ;;
esac

bash "$root/scripts/setup.sh"

if [ -n "${SUPABASE_URL:-}" ] || [ -n "${SUPABASE_PUBLISHABLE_KEY:-}" ]; then
  settings=(-DSUPABASE_URL="${SUPABASE_URL:-}" -DSUPABASE_PUBLISHABLE_KEY="${SUPABASE_PUBLISHABLE_KEY:-}"
            -DAPP_ENV="${APP_ENV:-development}" -DORSEL_SERVICE_WEB_URL="${ORSEL_SERVICE_WEB_URL:-}")
  bash "$root/scripts/build.sh" release "${settings[@]}"
  exec "$root/build/release/orsel_bim" "$@"
fi

if [ "$mode" = "demo" ]; then
  bash "$root/scripts/build.sh" release -DSUPABASE_URL= -DSUPABASE_PUBLISHABLE_KEY=
  exec "$root/build/release/orsel_bim" "$@"
fi

port="${ORSEL_TRIAL_PORT:-54329}"
trial="$root/build/trial"
bash "$root/scripts/build.sh" trial -DAPP_ENV=development -DSUPABASE_URL="http://127.0.0.1:$port" \
  -DSUPABASE_PUBLISHABLE_KEY=test-publishable-key -DORSEL_SERVICE_WEB_URL="${ORSEL_SERVICE_WEB_URL:-}"

# Each user of the trial keeps its database, preferences and login apart from the other's and from
# a real installation of the program.
user="first"
[ "$mode" = "second" ] && user="second"
export XDG_DATA_HOME="$trial/users/$user/data" XDG_CONFIG_HOME="$trial/users/$user/config" \
  XDG_CACHE_HOME="$trial/users/$user/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

backend_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if [ "$mode" = "second" ]; then
  if ! backend_answers; then
    echo "No test backend answers on 127.0.0.1:$port: start the first program with 'bash scripts/run.sh'." >&2
    exit 1
  fi
  exec "$trial/orsel_bim" "$@"
fi

# The process that holds the first user's data folder (the program's lock file names it), if any.
running_first_program() {
  local lock="$XDG_DATA_HOME/com.orselbim/orsel_bim/orsel_bim.lock" pid
  [ -f "$lock" ] || return 1
  pid="$(head -n 1 "$lock" 2>/dev/null | tr -cd '0-9')"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "orsel_bim" ] || return 1
  echo "$pid"
}

# A new backend would have new accounts and tokens: the running program would meet it, have its
# login refused and sign out. So beside a running first program no backend is started; the new
# start only brings that program's window forward and ends.
if first_pid="$(running_first_program)"; then
  if backend_answers; then
    echo "The trial's first program already runs (process $first_pid); its window is brought forward."
  else
    echo "The trial's first program already runs (process $first_pid), but its test backend on" \
      "127.0.0.1:$port is gone. No new backend is started: end that program (tray menu \"종료\")," \
      "then run 'bash scripts/run.sh' again." >&2
  fi
  exec "$trial/orsel_bim" "$@"
fi

if backend_answers; then
  echo "A test backend already answers on 127.0.0.1:$port; this program uses it."
  exec "$trial/orsel_bim" "$@"
fi
log="$trial/test_backend.log"
"$trial/test_backend/orsel_test_backend" --port "$port" > >(tee "$log") 2>&1 &
backend=$!
trap 'kill "$backend" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  backend_answers && break
  kill -0 "$backend" 2>/dev/null || { echo "The test backend did not start." >&2; exit 1; }
  sleep 0.1
done
echo "The test backend keeps running while this program runs; its accounts and codes are above and in $log."
"$trial/orsel_bim" "$@"
