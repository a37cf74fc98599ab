#!/usr/bin/env bash
# Writes the game's screenshots (ready screen, play with a trail and cracks, the settings open,
# the complete panel with coins in flight, the fail panel) at 1080x1920 and 1536x2048 into
# docs/screenshots/, each from a headless run of emberline driven by a short input script.
# Usage: tools/screenshots.sh [emberline binary]   (default: build/release/app/emberline)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release/app/emberline}
if [ ! -x "$exe" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target emberline
fi
out=docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Scripts use pixels from the lower left; a press in the upper middle of the screen starts play.
script() {  # name width height
  local w=$2 h=$3 x=$(( $2 / 2 )) y=$(( $3 * 2 / 3 ))
  case $1 in
    ready) : ;;
    play)
      echo "20 down $x $y"; echo "21 up $x $y"
      # Steer in a long wave once the lava runs, so the trail bends and eats stones.
      echo "130 down $x $y"
      for f in $(seq 132 4 470); do
        echo "$f move $(awk -v f="$f" -v x="$x" -v w="$w" 'BEGIN { printf "%d", x + w * 0.12 * sin((f - 132) / 40) }') $y"
      done
      echo "472 up $x $y" ;;
    settings) echo "20 down $x $y"; echo "21 up $x $y"; echo "200 tap Setting/SettingBtn" ;;
    complete) echo "20 down $x $y"; echo "21 up $x $y"; echo "200 key F5"; echo "560 tap Complete/CompleteBtn" ;;
    fail) echo "20 down $x $y"; echo "21 up $x $y"; echo "260 key F4" ;;
  esac
}
frames_of() {
  case $1 in ready) echo 150 ;; play) echo 480 ;; settings) echo 240 ;; complete) echo 592 ;; fail) echo 330 ;; esac
}

for size in 1080x1920 1536x2048; do
  w=${size%x*} h=${size#*x}
  for shot in ready play settings complete fail; do
    script "$shot" "$w" "$h" > "$work/$shot.txt"
    "$exe" --headless --size "$size" --seed 1 --frames "$(frames_of "$shot")" --data-dir "$work/data-$shot-$size" \
      --script "$work/$shot.txt" --screenshot "$out/${shot}_${size}.png" >/dev/null
    echo "$out/${shot}_${size}.png"
  done
done
