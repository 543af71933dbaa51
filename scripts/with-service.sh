#!/usr/bin/env bash
# Runs a command with the reference service beside it, and stops the service when the command ends.
# Usage: scripts/with-service.sh SERVICE_DATA_DIR COMMAND [ARGS...]
# The service listens on 127.0.0.1:${QUILBY_SERVICE_PORT:-8765} (0 takes a free port), keeps its data in
# SERVICE_DATA_DIR and logs to SERVICE_DATA_DIR/service.log. The exit status is the command's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: scripts/with-service.sh SERVICE_DATA_DIR COMMAND [ARGS...]" >&2
  exit 2
fi
data=$1
shift
service_binary=${QUILBY_SERVICE_BIN:-"$root/build/server/quilby-service"}
port=${QUILBY_SERVICE_PORT:-8765}

mkdir -p "$data"
# A port file left by an earlier run would pass for this one's.
rm -f "$data/port"
"$service_binary" --data-dir "$data" --port "$port" >"$data/service.log" 2>&1 &
service=$!

stop_service() {
  kill -TERM "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
}
trap stop_service EXIT

# Waits for the service to write its port, or to give up (a port already taken, a data folder it cannot use).
for _ in $(seq 100); do
  [ -s "$data/port" ] && break
  kill -0 "$service" 2>/dev/null || break
  sleep 0.05
done
if [ -s "$data/port" ]; then
  echo "run: reference service on http://127.0.0.1:$(cat "$data/port") (data in $data)"
else
  echo "run: the reference service did not start (see $data/service.log); the shop cannot reach it" >&2
fi

status=0
"$@" || status=$?
exit "$status"
