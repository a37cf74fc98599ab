#!/bin/sh
# How much of a finger's imprecision the steering forgives: the bot plays each level once and
# records its input, then the recording is replayed RUNS times with every sideways stretch of its
# drags SHARE further or shorter at random (`--stretch-drags`, one seed a replay). A replay wins
# when the lava reaches the goal without a failure first. Prints the wins per level and in all.
#
#   tools/forgiveness.sh [LEVELS] [RUNS] [SHARE]     defaults: 5 levels, 10 runs, 0.1
#   EMBER_BIN=build/release/app/emberline EMBER_ASSETS=Assets tools/forgiveness.sh 20 10 0.03
set -eu
levels=${1:-5}
runs=${2:-10}
share=${3:-0.1}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${EMBER_BIN:-$root/build/release/app/emberline}
assets=${EMBER_ASSETS:-$root/Assets}
[ -x "$bin" ] || { echo "no $bin: build it first (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

total=0
won=0
level=1
while [ "$level" -le "$levels" ]; do
  rec="$work/level$level.txt"
  "$bin" --headless --autoplay --levels 1 --start-level "$level" --record "$rec" \
    --data-dir "$work/record$level" --assets "$assets" >"$work/bot.txt" 2>/dev/null || true
  if ! grep -q "complete" "$work/bot.txt"; then
    echo "level $level: the bot did not win, nothing to replay"
    level=$((level + 1))
    continue
  fi
  # The recording runs to the claim; a replay gets a little longer in case its goal comes later.
  frames=$(( $(grep -v '^#' "$rec" | tail -n 1 | cut -d' ' -f1) + 300 ))
  wins=0
  seed=1
  while [ "$seed" -le "$runs" ]; do
    dir="$work/replay$level-$seed"
    "$bin" --headless --script "$rec" --stretch-drags "$share" --seed "$seed" --start-level "$level" \
      --levels 1 --frames "$frames" --log "$work/log.txt" --data-dir "$dir" --assets "$assets" \
      >"$work/out.txt" 2>/dev/null || true
    if grep -q "Goal碰撞到岩浆" "$work/log.txt" && ! grep -q "^level [0-9]* fail" "$work/out.txt"; then
      wins=$((wins + 1))
    fi
    rm -rf "$dir"
    seed=$((seed + 1))
  done
  echo "level $level: $wins of $runs replays won"
  won=$((won + wins))
  total=$((total + runs))
  level=$((level + 1))
done
[ "$total" -gt 0 ] && echo "all: $won of $total replays won ($((100 * won / total))%) with drags $share off"
