#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: a window where there is a display,
# otherwise a headless run of the first level played by the bot, with screenshots.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target emberline
exe=build/release/app/emberline
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${EMBER_HEADLESS:-0}" != "1" ]; then
  exec "$exe" "$@"
fi
shots=build/shots
mkdir -p "$shots"
echo "No display found: playing level 1 headless with the self-playing bot."
"$exe" --headless --autoplay --levels 1 --size 540x960 --seed 1 --data-dir build/play-data \
  --shots "$shots" --every 120 --screenshot "$shots/last.png" "$@"
echo "Screenshots are in $(pwd)/$shots (the last frame is $(pwd)/$shots/last.png)."
