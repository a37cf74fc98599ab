#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the debug suites, the
# sanitizer build's share (engine and game suites, a short bot soak, a short run of each fuzz
# target), and the browser test.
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
# The sanitizers' share (scripts/sanitize.sh --ci): the engine and game suites and a two-level bot
# soak under ASan and UBSan, and each fuzz target for a few seconds (EMBER_SKIP_FUZZ=1 skips it).
if [ "${EMBER_SKIP_FUZZ:-0}" != 1 ]; then
  ./scripts/sanitize.sh --ci
fi
# The browser build and its test in headless chromium, a separate step (EMBER_SKIP_WEB=1 skips it).
if [ "${EMBER_SKIP_WEB:-0}" != 1 ]; then
  ./tests/web/run.sh
fi
