#!/usr/bin/env bash
# Sets everything up, builds, and runs the launcher with its default data, with the reference service on
# 127.0.0.1:8765 beside it (stopped when the launcher exits). Extra arguments go to quilby.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"

# The service keeps its data in a folder of its own beside the launcher's data folder.
data="${XDG_DATA_HOME:-$HOME/.local/share}/Quilby/Quilby"
previous=
for argument in "$@"; do
  [ "$previous" = "--data-dir" ] && data=$argument
  previous=$argument
done

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  mkdir -p "$root/out"
  echo "run: no display here; running a first start headless (data in out/data) and saving out/quilby.png"
  rm -rf "$root/out/data"
  exec "$root/scripts/with-service.sh" "$root/out/data-service" \
    "$root/build/app/quilby" --headless --run-for 11 --fixed-step 0.016666667 --data-dir "$root/out/data" \
    --input "$root/scripts/first-run.input" --screenshot "$root/out/quilby.png"
fi
exec "$root/scripts/with-service.sh" "${data%/}-service" "$root/build/app/quilby" "$@"
