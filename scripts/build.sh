#!/usr/bin/env bash
# Configures and builds everything (plug-in, app, tests, benchmarks) into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
# GLIMMERODE_WARNINGS_AS_ERRORS=ON (scripts/run-tests.sh sets it) fails the build on a warning in the
# project's own code; unset, the build folder keeps what it was configured with.
warnings=()
if [[ -n "${GLIMMERODE_WARNINGS_AS_ERRORS:-}" ]]; then
    warnings=(-DGLIMMERODE_WARNINGS_AS_ERRORS="$GLIMMERODE_WARNINGS_AS_ERRORS")
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release ${warnings[@]+"${warnings[@]}"} > /dev/null
cmake --build build -j"$(nproc)" "$@"
