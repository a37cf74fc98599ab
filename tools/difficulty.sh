#!/usr/bin/env bash
# How hard each level is for a person: 200 seeded runs of the player-like bot per level
# (emberline-difficulty, built in release, runs shared out over all cores), as a table.
#
#   tools/difficulty.sh                      prints the table for every level
#   tools/difficulty.sh --runs 50 --levels 1-10 --jobs 8
#   tools/difficulty.sh --write              also puts the table into docs/levels.md, the numbers
#                                            into docs/difficulty.csv and the curve into
#                                            docs/difficulty.png
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
args=()
for a in "$@"; do
  if [ "$a" = --write ]; then write=1; else args+=("$a"); fi
done

./scripts/deps.sh
cmake --preset release > /dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target emberline-difficulty > /dev/null

table=$(mktemp)
csv=$(mktemp)
trap 'rm -f "$table" "$csv"' EXIT
build/release/tools/difficulty/emberline-difficulty --assets Assets --csv "$csv" "${args[@]}" > "$table"
cat "$table"

if [ "$write" = 1 ]; then
  # The table sits between two markers in docs/levels.md.
  python3 - "$table" docs/levels.md <<'PY'
import sys
table, doc = open(sys.argv[1]).read(), open(sys.argv[2]).read()
begin, end = "<!-- difficulty table: begin -->", "<!-- difficulty table: end -->"
head, rest = doc.split(begin, 1)
_, tail = rest.split(end, 1)
open(sys.argv[2], "w").write(head + begin + "\n" + table + end + tail)
PY
  cp "$csv" docs/difficulty.csv
  EMBER_EXTRA_PACKAGES=python3-matplotlib ./scripts/deps.sh
  # matplotlib comes from Debian, so the chart is drawn by the system python it was built for.
  /usr/bin/python3 tools/difficulty_chart.py docs/difficulty.csv docs/difficulty.png
  echo "wrote docs/levels.md, docs/difficulty.csv, docs/difficulty.png"
fi
