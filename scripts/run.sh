#!/usr/bin/env bash
# Sets everything up, builds, and runs the launcher with its default data. Extra arguments go to quilby.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  mkdir -p "$root/out"
  echo "run: no display here; running a first start headless (data in out/data) and saving out/quilby.png"
  rm -rf "$root/out/data"
  exec "$root/build/app/quilby" --headless --run-for 11 --fixed-step 0.016666667 --data-dir "$root/out/data" \
    --input "$root/scripts/first-run.input" --screenshot "$root/out/quilby.png"
fi
exec "$root/build/app/quilby" "$@"
