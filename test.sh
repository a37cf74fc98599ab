#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the debug suites, a short
# run of each fuzz target, and the browser test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset debug
cmake --build --preset debug -j "$jobs"
log=$(mktemp)
ctest --preset debug -j "$jobs" "$@" | tee "$log"
# Only a missing GPU or sound device may skip a test; say how many did.
echo "skipped: $(grep -c '(Skipped)' "$log" || true)"
rm -f "$log"
# Each fuzz target for a few seconds under the sanitizers (EMBER_SKIP_FUZZ=1 skips it).
if [ "${EMBER_SKIP_FUZZ:-0}" != 1 ]; then
  ./fuzz/run.sh 5
fi
# The browser build and its test in headless chromium, a separate step (EMBER_SKIP_WEB=1 skips it).
if [ "${EMBER_SKIP_WEB:-0}" != 1 ]; then
  ./tests/web/run.sh
fi
