#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs" "$@"
# The browser build and its test in headless chromium, a separate step (EMBER_SKIP_WEB=1 skips it).
if [ "${EMBER_SKIP_WEB:-0}" != 1 ]; then
  ./tests/web/run.sh
fi
