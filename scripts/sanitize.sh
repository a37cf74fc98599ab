#!/usr/bin/env bash
# The sanitizer preset (clang; AddressSanitizer and UndefinedBehaviorSanitizer with
# float-cast-overflow): builds everything, runs every test suite under it, lets the bot play all
# twenty levels (the soak) and gives each fuzz target a short run. FUZZ_SECONDS sets that run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "bot soak under the sanitizers: 20 levels"
soak=$(mktemp -d)
trap 'rm -rf "$soak"' EXIT
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  build/asan/app/emberline --headless --autoplay --levels 20 --frames 150000 --data-dir "$soak" --assets Assets \
  > "$soak/levels.txt"
grep -c complete "$soak/levels.txt" | sed 's/^/levels completed: /'

./fuzz/run.sh "${FUZZ_SECONDS:-5}"
