#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 5) over a seed corpus made from Assets and
# fuzz/seeds, after building them with the sanitizer preset. A crash stops the run with the input
# saved as fuzz/crashes/<target>-*; it then belongs in a test (see docs/robustness.md).
#   fuzz/run.sh          short run, as CI does it
#   fuzz/run.sh 1800     the longer run, half an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs" --target fuzz_prefs fuzz_assets fuzz_font fuzz_atlas fuzz_script fuzz_options
bin=build/asan/fuzz
work=build/asan/fuzz-corpus
mkdir -p fuzz/crashes

# The seed corpus: the shipped files, each in the form its target reads.
rm -rf "$work"
mkdir -p "$work"/{prefs,assets,font,atlas,script,options}
cp fuzz/seeds/prefs/* "$work/prefs/"
cp fuzz/seeds/script/* "$work/script/"
cp fuzz/seeds/options/* "$work/options/"
cp Assets/fonts/*.ttf "$work/font/"
cp Assets/fonts/*.atlas "$work/atlas/"
seed() {  # kind byte, file
  { printf "\\x$1"; cat "$2"; } > "$work/assets/$1-$(basename "$(dirname "$2")")-$(basename "$2")"
}
for f in Assets/Levels/*.json Assets/Prefab/*.json Assets/UI/*.json; do seed 00 "$f"; done
for f in Assets/Scenes/*.json; do seed 01 "$f"; done
for f in Assets/Materials/*.json Assets/Data/*.json; do seed 02 "$f"; done

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in prefs assets font atlas script options; do
  echo "fuzz_$t: ${seconds}s"
  "$bin/fuzz_$t" "$work/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/crashes/$t-" -print_final_stats=1 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|Done)' || true
  # libFuzzer leaves the input that crashed it; any such file fails the run.
  if compgen -G "fuzz/crashes/$t-*" >/dev/null; then
    echo "fuzz_$t found a failing input: $(ls fuzz/crashes/$t-*)"
    exit 1
  fi
done
