#!/usr/bin/env bash
# Configures and builds Quilby. Usage: scripts/build.sh [BUILD_DIR] [extra cmake options...]; QUILBY_JOBS caps the parallel jobs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DQUILBY_WERROR="$werror" "$@" >/dev/null
cmake --build "$build" --parallel "${QUILBY_JOBS:-$(nproc)}"
