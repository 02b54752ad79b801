#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# A warning in the project's own code fails the build here, and so CI.
GLIMMERODE_WARNINGS_AS_ERRORS=ON bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --timeout 300 -j"$(nproc)"
