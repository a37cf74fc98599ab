#!/usr/bin/env bash
# Writes the game's screenshots at 1080x1920 and 390x844 into docs/screenshots/, each the last
# frame of a headless run of emberline driven by a short input script: the ready screen, play
# with the steering hint, play with a "+5" over an eaten stone, the low-power warning, the fail
# panel with its reason, the pause with the settings open, the win with the counter counting up,
# and the "turn your phone" notice of a landscape screen.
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

# Scripts use pixels from the lower left; a press in the upper middle of the screen starts play,
# which begins 90 frames later when the camera has flown in.
script() {  # name width height
  local w=$2 h=$3 x=$(( $2 / 2 )) y=$(( $3 * 2 / 3 ))
  local start="20 down $x $y
21 up $x $y"
  case $1 in
    ready) : ;;
    hint) echo "$start" ;;
    play)
      echo "$start"
      # Steer once (the hint leaves) and then run straight into the stones ahead.
      echo "115 down $x $y"; echo "117 move $(( x + w / 40 )) $y"; echo "119 move $x $y"; echo "121 up $x $y" ;;
    lowpower|fail)
      echo "$start"
      # A tenth of the screen to the left and back two seconds later: a lane with no stones,
      # on the ground, where the stream runs dry.
      echo "115 down $x $y"
      for i in $(seq 1 18); do echo "$(( 115 + i )) move $(( x - w * i / 180 )) $y"; done
      for i in $(seq 1 18); do echo "$(( 235 + i )) move $(( x - w / 10 + w * i / 180 )) $y"; done
      echo "256 up $x $y" ;;
    pause) echo "$start"; echo "200 tap Setting/SettingBtn" ;;
    complete) echo "$start"; echo "200 key F5"; echo "560 tap Complete/CompleteBtn" ;;
    landscape) echo "$start" ;;  # shot on the screen turned on its side
  esac
}
frames_of() {
  case $1 in
    ready) echo 150 ;; hint) echo 170 ;; play) echo 236 ;; lowpower) echo 330 ;; fail) echo 600 ;;
    pause) echo 240 ;; complete) echo 600 ;; landscape) echo 240 ;;
  esac
}

for size in 1080x1920 390x844; do
  w=${size%x*} h=${size#*x}
  for shot in ready hint play lowpower fail pause complete landscape; do
    script "$shot" "$w" "$h" > "$work/$shot.txt"
    run=$size
    [ "$shot" = landscape ] && run="${h}x${w}"
    "$exe" --headless --size "$run" --seed 1 --frames "$(frames_of "$shot")" --data-dir "$work/data-$shot-$size" \
      --script "$work/$shot.txt" --screenshot "$out/${shot}_${size}.png" >/dev/null
    echo "$out/${shot}_${size}.png"
  done
done
