#!/usr/bin/env bash
# The sanitizer preset (clang; AddressSanitizer and UndefinedBehaviorSanitizer with
# float-cast-overflow, stopping at the first error): builds it, runs the test suites under it, lets
# the bot play levels through the real executable (the soak) and gives each fuzz target a short run.
#   scripts/sanitize.sh        the whole run: every suite, the bot through every level
#   scripts/sanitize.sh --ci   CI's share (test.sh): the engine and game suites but the tests
#                              that draw frames, and a two-level soak
# FUZZ_SECONDS sets each fuzz target's run (5 s). docs/robustness.md says what each part covers.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
jobs=$(nproc 2>/dev/null || echo 2)
levels=$(grep -c '"asset:Levels/' Assets/Data/LevelFactory.json)
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake --preset asan >/dev/null
case "$mode" in
  all)
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
    ;;
  --ci)
    # The suites of tests/engine and tests/game (each program carries its own name as a label),
    # without the tests that draw frames through the software GL (RendererTest, UiTest,
    # DemoTest): under the sanitizers they are three quarters of this share's time on two cores.
    # They and the whole-game suites (scenario, levels, render, sound, the command line) belong
    # to the whole run.
    cmake --build --preset asan -j "$jobs" --target engine_game_suites emberline
    ctest --preset asan -j "$jobs" -L '^test_(engine|game)_' -E '^(RendererTest|UiTest|DemoTest)\.'
    levels=2
    ;;
  *)
    echo "usage: scripts/sanitize.sh [--ci]" >&2
    exit 2
    ;;
esac

echo "bot soak under the sanitizers: $levels levels"
soak=$(mktemp -d)
trap 'rm -rf "$soak"' EXIT
# A level takes the bot well under a minute and a half (5400 frames). A headless run without
# screenshots loads no GL driver (whose allocations at exit the leak check cannot tell from ours),
# so here leaks count as errors too.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" build/asan/app/emberline --headless --autoplay --levels "$levels" --frames $((levels * 5400)) \
  --data-dir "$soak/data" --assets Assets > "$soak/levels.txt"
completed=$(grep -c '^level [0-9]* complete' "$soak/levels.txt" || true)
echo "levels completed: $completed of $levels"
if [ "$completed" -ne "$levels" ]; then
  cat "$soak/levels.txt"
  exit 1
fi

./fuzz/run.sh "${FUZZ_SECONDS:-5}"
