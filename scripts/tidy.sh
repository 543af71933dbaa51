#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the engine, the app folders and the tests; fails on any
# finding. Usage: scripts/tidy.sh [BUILD_DIR]; QUILBY_JOBS caps the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-tidy"}
"$root/scripts/setup.sh"
# Only the compile database is needed. clang's flags, so that the database reads as the compiler would;
# no precompiled headers, since clang-tidy cannot read GCC's and they would hide each file's own includes.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DQUILBY_BENCH=OFF \
  >/dev/null
run-clang-tidy -quiet -p "$build" -j "${QUILBY_JOBS:-$(nproc)}" "^$root/(engine|launcher|channels|animations|editor|settings|shop|input|app|server|tests)/"
