#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite. Usage: scripts/test.sh [BUILD_DIR [cmake options...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build" "$@"
cd "$build"
ctest --output-on-failure --parallel "${QUILBY_JOBS:-$(nproc)}" --timeout 300
