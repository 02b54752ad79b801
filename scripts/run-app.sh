#!/usr/bin/env bash
# Installs what is missing, builds the stand-alone app and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" --target Glimmerode_Standalone
exec "$root/build/Glimmerode_artefacts/Release/Standalone/Glimmerode"
