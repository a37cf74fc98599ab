#!/usr/bin/env python3
"""The difficulty curve as a small chart: the share of player-like runs that win each level.

  tools/difficulty_chart.py docs/difficulty.csv docs/difficulty.png

Reads the CSV that tools/difficulty.sh --write makes (one row per level) and draws one bar per
level, with the curve's two ends (95% on the first level, 35% on the hardest) as guides.
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[1]) as f:
        rows = list(csv.DictReader(f))
    levels = [int(r["level"]) for r in rows]
    wins = [100.0 * float(r["win_share"]) for r in rows]
    fig, ax = plt.subplots(figsize=(8, 2.6), dpi=100)
    ax.bar(levels, wins, color="#e8642c", width=0.8)
    ax.plot(levels, wins, color="#7a2a10", linewidth=0.8)
    for y in (95, 35):
        ax.axhline(y, color="#888888", linewidth=0.6, linestyle="--")
    ax.set_xlim(0.3, max(levels) + 0.7)
    ax.set_ylim(0, 100)
    ax.set_xlabel("level")
    ax.set_ylabel("runs won (%)")
    runs = rows[0]["runs"] if rows else "0"
    ax.set_title("Share of %s player-like runs that win each level" % runs, fontsize=10)
    fig.tight_layout()
    fig.savefig(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
