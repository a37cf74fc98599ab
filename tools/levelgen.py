#!/usr/bin/env python3
"""Emberline level drafts and the level economy check.

Each level has one source. For the levels drafted here (all but those in HAND_MADE) the draft
below is the source and its file in Assets/Levels is what the draft writes: CI runs --verify,
which fails when a file and its draft differ. A level listed in HAND_MADE has left the drafts,
and a level added by hand (a file with no draft) never had one: its file is the source, this
tool never writes it and --verify passes it by. So a hand edit is never wiped: --write leaves a
file that differs from its draft alone (unless --force), and --verify names it until the change
is moved into the draft or the level into HAND_MADE. The level list
(Assets/Data/LevelFactory.json) is its file's own; --write writes it only when it is missing.

  tools/levelgen.py --write           writes Assets/Levels/LevelNN.json for every drafted level
                                      whose file is missing (one that differs from its draft is
                                      kept and named), and the level list when it is missing
  tools/levelgen.py --write --only 7  writes the draft of level 7 alone
  tools/levelgen.py --write --force   overwrites files that differ from their drafts too (after
                                      a change to a draft)
  tools/levelgen.py --verify          every drafted level's file is what its draft writes (exit
                                      1 and the first difference of each when not)
  tools/levelgen.py --check           reads the level list and every level file and prints, per
                                      level, its length, the run time, the power left at the
                                      goal on the straight line and on the best line the planner
                                      finds (the bot uses the same planner)
  tools/levelgen.py --obstacle-types  prints the obstacle types this tool reads, as JSON (a test
                                      holds them against the types the game declares)

The drafts are deterministic: every level has its own seeded random source.

Coordinates: a level flows along world -x from its start anchor at the level's origin; "s" below
is the distance travelled (s = -x) and "z" the lateral offset (+z is screen right).
"""
import argparse
import json
import math
import os
import random
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "Assets")

# Values of the lava stream in Scenes/Main (kept in step with it; see docs/levels.md).
MOVE_SPEED = 4.0       # HeadNode.moveSpeed, units per second
START_POWER = 12.0     # LavaBehaviour.power
DOWN_VALUE = -1.5      # LavaBehaviour.downValue
INTERVAL = 1.0         # LavaBehaviour.interval, seconds
HEAD_RADIUS = 0.35     # the head's SphereCollider

PLAY_CAMERA = {"position": [10, 13, 0], "rotation": [38, -90, 0]}
GROUND_WIDTH = 16
GROUND_BEHIND = 8      # the ground starts this far behind the start anchor
GROUND_BEYOND = 16     # and ends this far beyond the goal
# The edge zones (Prefab/Edge) that end a run on leaving the ground: their inner faces lie this
# far beyond the ground's edges, so the head (radius 0.35) touches one once its centre is 0.25
# over the sea: the player sees the lava leave the ground, and the run ends a moment later.
EDGE_OUTSIDE = 0.6
EDGE_DEPTH = 3.0
LANE_LIMIT = 6.0       # the bot and the drafts keep within |z| <= 6

# Levels whose file is their source (edited by hand since their draft): never written, not
# verified against a draft.
HAND_MADE = set()


# ---- drafts -------------------------------------------------------------------------------------

class Draft:
    def __init__(self, number, title, length, blurb):
        self.number = number
        self.title = title
        self.length = length
        self.blurb = blurb
        self.items = []  # (prefab, s, z, overrides)
        self.rng = random.Random(1000 + number)

    def add(self, prefab, s, z, overrides):
        # Quarter units: easy to read and edit, and on the planner's lanes.
        self.items.append((prefab, round(s * 4) / 4, round(z * 4) / 4, overrides))

    def stone(self, s, z, power=None):
        self.add("Stone", s, z, {"power": power} if power is not None else {})

    def feed(self, s, z, power=None):
        self.add("LavaPositive", s, z, {"power": power} if power is not None else {})

    def drain(self, s, z, power=None):
        self.add("LavaNegative", s, z, {"power": power} if power is not None else {})

    def trap(self, s, z):
        self.add("Trap", s, z, {})

    def gate(self, s, z, gap=2.6, stone=True):
        """Two traps with a passage of `gap` between their centres, a stone in the passage."""
        z = round(z * 4) / 4
        self.trap(s, z - gap / 2)
        self.trap(s, z + gap / 2)
        if stone:
            self.stone(s, z)

    def wall(self, s, gap_z, gap=2.6, spacing=1.5, stone=True):
        """A line of traps across the level with one passage."""
        gap_z = round(gap_z * 4) / 4
        z = -LANE_LIMIT - 0.5
        while z <= LANE_LIMIT + 0.5:
            if abs(z - gap_z) >= gap / 2 + 0.9:
                self.trap(s, z)
            z += spacing
        # The passage's own edges, so it is exactly `gap` wide whatever the spacing.
        self.trap(s, gap_z - gap / 2)
        self.trap(s, gap_z + gap / 2)
        if stone:
            self.stone(s, gap_z)

    def jitter(self, amount=0.4):
        return self.rng.uniform(-amount, amount)


# ---- the sixty levels -----------------------------------------------------------------------------
#
# Every level follows one route, a line a player can steer (its slope stays gentle), and lays its
# pieces along it: stones on it, hazards beside it or on the line the player would take without
# steering. A level is a list of segments, each of one kind of piece; `k` (0 to 1) sets how
# demanding the pieces are: how far and how often the route swings, how sparse the stones are and
# how close the hazards come. The curve itself (k per level) is set from the measured table.

def make_route(d, length, amplitude, slope, start_z=0.0):
    """Keypoints (s, z) alternating sides, joined by cosine curves of at most `slope`."""
    pts = [(0.0, 0.0), (6.0, start_z)]
    s, z, side = 6.0, start_z, 1 if d.rng.random() < 0.5 else -1
    while s < length + 20:
        target = side * d.rng.uniform(0.45, 1.0) * amplitude
        dz = abs(target - z)
        # A cosine step from z to target is steepest in its middle: pi/2 * dz / run.
        run = max(8.0, math.pi / 2 * dz / slope) * d.rng.uniform(1.0, 1.3)
        hold = d.rng.uniform(2.0, 6.0)
        pts.append((s + run, target))
        pts.append((s + run + hold, target))
        s, z, side = s + run + hold, target, -side
    def route(x):
        for (s0, z0), (s1, z1) in zip(pts, pts[1:]):
            if x <= s1:
                t = 0.0 if s1 == s0 else (x - s0) / (s1 - s0)
                return z0 + (z1 - z0) * (1 - math.cos(math.pi * max(0.0, min(1.0, t)))) / 2
        return pts[-1][1]
    return route


def lay(d, kind, a, b, route, k):
    """Pieces of one kind between forward distances a and b."""
    sp = max(4.5, 7.0 + 4.0 * k)            # distance between stones on the route
    off = min(2.8, 2.2 - 0.8 * k)           # how close hazards come beside the route
    gap = min(3.3, 2.9 - 0.5 * k)           # gate and corridor width, centre to centre
    s = a
    if kind == "reach":                     # stones off the straight line, by turns on each side
        i = 0
        while s < b:
            # The first is straight ahead, to show what a stone does.
            d.stone(s, 0.0 if i == 0 else (1.0 if i % 2 == 0 else -1.0) * (1.7 + 0.3 * (i % 3)))
            s += sp
            i += 1
    elif kind == "sides":                   # stones two by two on each side, none on the straight line
        i = 0
        while s < b:
            d.stone(s, (1.0 if (i // 2) % 2 == 0 else -1.0) * (1.5 + 0.3 * (i % 3)))
            s += sp
            i += 1
    elif kind == "ahead":                   # stones on the straight line: a rest
        while s < b:
            d.stone(s, 0.0)
            s += sp
    elif kind == "spike_ahead":             # a spike on the straight line, then stones on the route
        d.trap(s + 2, 0.0)
        s += 9
        while s < b:
            d.stone(s, route(s))
            s += sp
    elif kind == "stones":
        while s < b:
            d.stone(s, route(s))
            s += sp
    elif kind == "pairs":                   # two stones close together: hold the turn
        while s < b:
            d.stone(s, route(s))
            d.stone(s + 2.5, route(s + 2.5))
            s += sp + 4
    elif kind == "feeds":
        while s < b:
            d.feed(s, route(s))
            if s + sp < b:
                d.stone(s + sp, route(s + sp))
            s += 2 * sp + 3
    elif kind == "cold":                    # cold pools on the straight line and near the route
        i = 0
        while s < b:
            d.stone(s, route(s))
            h = s + sp / 2
            side = 1 if i % 2 == 0 else -1
            if abs(route(h)) > 1.6 + off:
                d.drain(h, 0.0)
            else:
                d.drain(h, route(h) + side * (off + 0.4))
            s += sp
            i += 1
    elif kind == "spikes":                  # spikes flank the stones
        i = 0
        while s < b:
            d.stone(s, route(s))
            h = s + 1.5
            d.trap(h, route(h) + (1 if i % 2 == 0 else -1) * off)
            if k > 0.4:
                d.trap(s - 1.5, route(s - 1.5) - (1 if i % 2 == 0 else -1) * off)
            s += sp
            i += 1
    elif kind == "gates":
        while s < b:
            d.gate(s, route(s), gap=gap)
            s += sp + 1
    elif kind == "walls":
        while s < b:
            d.wall(s, route(s), gap=gap + 0.3)
            if s + sp / 2 + 2 < b:
                d.stone(s + sp / 2 + 2, route(s + sp / 2 + 2))
            s += sp + 5
    elif kind == "corridor":
        t = a
        while t < b:
            c = route(t)
            d.trap(t, c - gap / 2 - 0.2)
            d.trap(t, c + gap / 2 + 0.2)
            t += 2.0
        while s < b:
            d.stone(s + 1, route(s + 1))
            s += sp - 1
    elif kind == "slalom":                  # spikes on the route's line, stones to the sides
        i = 0
        while s < b:
            c = route(s)
            d.trap(s, c)
            d.stone(s + sp / 2, c + (2.0 if i % 2 == 0 else -2.0))
            s += sp + 1
            i += 1
    elif kind == "drainfield":              # rows of cold pools with the route's gap open
        while s < b:
            c = route(s)
            z = -6.0
            while z <= 6.0:
                if abs(z - c) >= 1.35 + gap / 2 - 0.5:
                    d.drain(s, z)
                z += 2.2
            d.stone(s + sp / 2, route(s + sp / 2))
            s += sp + 1
    elif kind == "edges":                   # stones out by the ground's edges, the sea beyond
        side = 1 if d.rng.random() < 0.5 else -1
        while s < b:
            z = side * max(3.5, 4.8 + 1.0 * k)
            d.stone(s, z)
            d.stone(s + 3, z)
            s += 16 - 3 * k
            side = -side
    else:
        raise ValueError(kind)


# One line per level: title, length, kinds of its segments (in order), what it teaches, and k.
LEVELS = [
    ("Reach for it", 84, ["reach"], "stones just off the straight line: without a drag the lava runs dry", -0.08),
    ("Left and right", 88, ["sides"], "stones two by two on either side: swing from side to side", 0.00),
    ("Hold the turn", 92, ["pairs"], "stones in pairs further out: hold a drag", 0.40),
    ("Fresh lava", 96, ["feeds"], "feeding pools give more than stones", 0.39),
    ("Cold pools", 100, ["cold"], "draining pools on the straight line: steer round them", 0.60),
    ("First spikes", 104, ["spikes"], "spikes beside the stones", 0.18),
    ("Stepping out", 96, ["stones", "feeds"], "a breather: stones and pools", 0.52),
    ("The sea's edge", 104, ["edges", "stones"], "stones out by the edges: overshoot and the sea takes you", -0.45),
    ("Gates", 108, ["spike_ahead", "gates"], "a spike on the straight line, then a stone between two spikes", 0.43),
    ("Slalom", 112, ["stones", "slalom"], "spikes on the line, stones to either side", 0.00),
    ("Easy does it", 100, ["ahead"], "a breather after the slalom: the straight line feeds you", 0.50),
    ("Cold and sharp", 112, ["cold", "spikes"], "cold pools, then spikes", 0.57),
    ("Walls", 116, ["walls"], "walls of spikes with one way through", 0.69),
    ("Warm feet", 112, ["feeds", "edges"], "pools in the middle, stones by the sea", 0.48),
    ("Corridor", 120, ["corridor", "stones"], "a bending corridor of spikes", 0.92),
    ("Open ground", 104, ["stones", "pairs"], "a breather: long swings", 0.85),
    ("Drain field", 120, ["drainfield"], "rows of cold pools, one gap each", 0.35),
    ("Gate and wall", 124, ["gates", "walls"], "gates, then walls", 0.86),
    ("Edge slalom", 124, ["slalom", "edges"], "spikes in the middle, stones by the sea", -0.80),
    ("Long haul", 136, ["stones", "feeds", "cold"], "a longer run, fewer stops", 1.34),
    ("Rest stop", 108, ["feeds", "pairs"], "a breather with pools", 0.91),
    ("Spiked pools", 128, ["cold", "gates"], "cold pools before narrow gates", 0.75),
    ("Narrow walk", 132, ["corridor", "spikes"], "a corridor, then flanked stones", 1.10),
    ("Frozen rows", 128, ["drainfield", "stones"], "cold rows, then open ground", 0.54),
    ("Hard edges", 136, ["edges", "walls"], "the sea's edge, then walls", -0.01),
    ("Breather", 112, ["stones", "feeds"], "open ground again", 1.22),
    ("Zigzag", 136, ["slalom", "gates"], "slalom into gates", -0.34),
    ("Two walls", 140, ["walls", "cold"], "walls and cold pools", 1.43),
    ("Pool hopping", 136, ["feeds", "drainfield"], "warm pools between cold rows", 0.97),
    ("Gauntlet", 148, ["corridor", "gates", "spikes"], "corridor, gates and spikes in a row", 0.79),
    ("Sunny side", 120, ["pairs", "stones"], "a breather: swings only", 1.60),
    ("Cold edges", 144, ["edges", "cold"], "the sea on one side, cold pools on the other", -0.04),
    ("Slalom walls", 148, ["slalom", "walls"], "slalom, then walls", -0.08),
    ("Deep field", 148, ["drainfield", "spikes"], "cold rows, then spikes", 0.82),
    ("Tight gates", 152, ["gates", "corridor"], "narrower gates into a corridor", 1.04),
    ("Warm break", 128, ["feeds", "stones"], "a breather with warm pools", 1.20),
    ("Everything once", 156, ["stones", "cold", "spikes", "gates"], "every piece so far", 1.16),
    ("Sea walls", 156, ["edges", "walls", "slalom"], "edges, walls, slalom", 0.26),
    ("Cold corridor", 156, ["corridor", "drainfield"], "a corridor and cold rows", 0.89),
    ("Endurance", 168, ["stones", "spikes", "cold"], "a long run: every stone counts", 1.33),
    ("Easy street", 132, ["pairs", "feeds"], "a breather", 1.60),
    ("Gate field", 164, ["gates", "drainfield"], "gates between cold rows", 1.03),
    ("Spike garden", 168, ["spikes", "slalom", "spikes"], "spikes everywhere", 0.84),
    ("Edge run", 168, ["edges", "corridor"], "by the sea, then a corridor", 0.59),
    ("Caldera", 176, ["walls", "gates", "cold"], "walls, gates and cold pools", 1.20),
    ("Lull", 140, ["stones", "pairs"], "a breather", 1.40),
    ("Cold gates", 172, ["cold", "gates", "cold"], "cold pools round narrow gates", 1.23),
    ("Long corridor", 176, ["corridor", "corridor", "stones"], "a long bending corridor", 1.28),
    ("Frost", 176, ["drainfield", "edges", "drainfield"], "cold rows and the sea", 0.49),
    ("Fire walk", 184, ["slalom", "walls", "gates"], "slalom, walls, gates", 1.27),
    ("Calm", 148, ["feeds", "stones"], "a breather", 1.50),
    ("Needle", 184, ["gates", "corridor", "gates"], "gates and corridors, tight", 1.00),
    ("Cold sea", 184, ["edges", "cold", "stones"], "by the sea, then cold in the middle", 0.20),
    ("Thorns", 188, ["spikes", "drainfield", "spikes"], "spikes and cold rows", 1.04),
    ("Long way round", 196, ["walls", "slalom", "corridor"], "walls, slalom and a corridor", 1.30),
    ("Last rest", 156, ["pairs", "feeds", "stones"], "the last breather", 1.60),
    ("Crucible", 196, ["cold", "gates", "walls", "spikes"], "everything, tight", 0.98),
    ("Ember road", 200, ["corridor", "edges", "drainfield"], "corridor, sea and cold", 0.98),
    ("Magma gates", 204, ["gates", "slalom", "gates", "cold"], "the hardest gates", 1.06),
    ("The vent", 212, ["walls", "corridor", "gates", "spikes", "drainfield"], "everything on the way to the last vent", 1.26),
]


LONGEST_FAST = 16.0  # most units between two things to eat: the low-power warning gives 20 of reach


def fill_gaps(d, route, length):
    """A stone on the route in the middle of every stretch without food longer than LONGEST_FAST."""
    food = sorted(s for prefab, s, z, o in d.items if prefab == "Stone" or (prefab == "LavaPositive"))
    food = [0.0] + food + [float(length)]
    for s0, s1 in zip(food, food[1:]):
        if s1 - s0 > LONGEST_FAST:
            mid = (s0 + s1) / 2
            d.stone(mid, route(mid))


def draft_levels():
    levels = []
    for n, (title, length, kinds, teaches, k) in enumerate(LEVELS, start=1):
        d = Draft(n, title, length, teaches)
        amplitude = max(1.0, 1.8 + 2.6 * k)
        slope = max(0.2, 0.3 + 0.25 * k)
        route = make_route(d, length, amplitude, slope, start_z=0.0)
        a, b = 8.0, length - 8.0
        seg = (b - a) / len(kinds)
        for i, kind in enumerate(kinds):
            lay(d, kind, a + i * seg, a + (i + 1) * seg - 2.0, route, k)
        fill_gaps(d, route, length)
        levels.append(d)
    return levels


# ---- writing ------------------------------------------------------------------------------------

def fmt(v):
    v = round(v, 2)
    if v == 0:
        v = 0.0
    return ("%g" % v)


def edge_zones(ground_len):
    """Fail zones along both sides of the ground and across its far end."""
    half = GROUND_WIDTH / 2 + EDGE_OUTSIDE + EDGE_DEPTH / 2
    mid = GROUND_BEHIND - ground_len / 2
    far = GROUND_BEHIND - ground_len - EDGE_OUTSIDE - EDGE_DEPTH / 2
    across = 2 * (GROUND_WIDTH / 2 + EDGE_OUTSIDE + EDGE_DEPTH)
    zone = '{"prefab": "Prefab/Edge", "name": "%s", "position": [%s, 0, %s], "scale": [%s, 1, %s]}'
    return [zone % ("EdgeLeft", fmt(mid), fmt(-half), fmt(ground_len), fmt(EDGE_DEPTH)),
            zone % ("EdgeRight", fmt(mid), fmt(half), fmt(ground_len), fmt(EDGE_DEPTH)),
            zone % ("EdgeEnd", fmt(far), 0, fmt(EDGE_DEPTH), fmt(across))]


def level_text(d):
    names = {}
    lines = []
    for prefab, s, z, overrides in sorted(d.items, key=lambda it: (it[1], it[2])):
        names[prefab] = names.get(prefab, 0) + 1
        base = {"Stone": "Stone", "LavaPositive": "Feed", "LavaNegative": "Cold", "Trap": "Spike"}[prefab]
        entry = '{"prefab": "Prefab/%s", "name": "%s%02d", "position": [%s, 0, %s]' % (
            prefab, base, names[prefab], fmt(-s), fmt(z))
        comps = []
        if prefab == "Stone":
            seed = d.rng.randrange(1, 40)
            comps.append('{"type": "MeshRenderer", "mesh": "rock:seed=%d"}' % seed)
            entry += ', "rotation": [0, %d, 0]' % d.rng.randrange(0, 360, 15)
        if prefab == "Trap":
            comps.append('{"type": "MeshRenderer", "mesh": "spike:seed=%d"}' % d.rng.randrange(1, 40))
        if "power" in overrides and overrides["power"] is not None:
            comp_type = "StoneObject" if prefab == "Stone" else "LavaObject"
            comps.append('{"type": "%s", "power": %s}' % (comp_type, fmt(overrides["power"])))
        if comps:
            entry += ', "components": [' + ", ".join(comps) + "]"
        lines.append(entry + "}")
    lines.append('{"prefab": "Prefab/Goal", "name": "Goal", "position": [%s, 0, 0]}' % fmt(-d.length))

    ground_len = d.length + GROUND_BEHIND + GROUND_BEYOND
    boulders = []
    s = 4.0
    while s < d.length + 10:
        for side in (-1, 1):
            z = side * (GROUND_WIDTH / 2 - 0.6 + d.jitter(0.3))
            sc = round(d.rng.uniform(0.9, 1.6), 2)
            boulders.append('{"name": "Boulder", "position": [%s, 0, %s], "scale": [%s, %s, %s], '
                            '"components": [{"type": "MeshRenderer", "mesh": "rock:seed=%d", '
                            '"material": "asset:Materials/Boulder"}]}'
                            % (fmt(-s), fmt(z), sc, round(sc * 0.8, 2), sc, d.rng.randrange(40, 99)))
        s += d.rng.uniform(5.0, 9.0)

    out = []
    out.append("// Level %d, \"%s\": %s." % (d.number, d.title, d.blurb))
    out.append("// The lava starts at Start and flows along -x; the vent (Goal) is %d units ahead, about %d s" % (
        d.length, round(d.length / MOVE_SPEED)))
    out.append("// of play. First drafted by tools/levelgen.py; this file is the level, edit it freely.")
    out.append("{")
    out.append('  "prefab": {')
    out.append('    "name": "Level%02d",' % d.number)
    out.append('    "components": [{"type": "Scene", "playCameraTrans": "#play", "startTrans": "#start"}],')
    out.append('    "children": [')
    out.append('      {"name": "Start", "id": "start"},')
    out.append('      {"name": "PlayCamera", "id": "play", "position": %s, "rotation": %s},' % (
        json.dumps(PLAY_CAMERA["position"]), json.dumps(PLAY_CAMERA["rotation"])))
    out.append('      {"name": "Ground", "position": [%s, 0, 0], "rotation": [0, -90, 0], "components": [' % fmt(GROUND_BEHIND))
    out.append('        {"type": "MeshRenderer", "mesh": "ground:w=%d,l=%d,seed=%d", "material": "asset:Materials/Ground"}]},' % (
        GROUND_WIDTH, ground_len, d.number))
    out.append('      {"name": "Boulders", "children": [')
    out.append(",\n".join("        " + b for b in boulders))
    out.append("      ]},")
    out.append(",\n".join("      " + l for l in lines + edge_zones(ground_len)))
    out.append("    ]")
    out.append("  }")
    out.append("}")
    return "\n".join(out) + "\n"


def level_path(number):
    return os.path.join(ASSETS, "Levels", "Level%02d.json" % number)


def factory_text(levels):
    return ("// The levels in the order they are played (level 1 first). A level is one file in\n"
            "// Assets/Levels and one line here; levels past the end wrap round to the first.\n"
            '{\n  "asset": "LevelFactory",\n  "scenes": [\n'
            + ",\n".join('    "asset:Levels/Level%02d"' % d.number for d in levels)
            + "\n  ]\n}\n")


def drafted_files(levels):
    """(path, text the drafts write) for every file the drafts are the source of."""
    return [(level_path(d.number), level_text(d)) for d in levels if d.number not in HAND_MADE]


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


def first_difference(have, want):
    """'line N: the file has ..., the draft writes ...' for the first line where they part."""
    a, b = have.split("\n"), want.split("\n")
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "(end of file)"
        y = b[i] if i < len(b) else "(end of file)"
        if x != y:
            return "line %d: the file has %s, the draft writes %s" % (i + 1, x.strip()[:90], y.strip()[:90])
    return "the same"


def write(levels, only, force):
    os.makedirs(os.path.join(ASSETS, "Levels"), exist_ok=True)
    os.makedirs(os.path.join(ASSETS, "Data"), exist_ok=True)
    kept = 0
    for path, text in drafted_files(levels):
        number = re.search(r"Level(\d+)\.json$", path)
        if only and (not number or int(number.group(1)) not in only):
            continue
        have = read_text(path)
        if have == text:
            continue
        if have is not None and not force:
            # Differs from its draft: a hand edit, or a draft changed since it was written.
            print("kept %s: it differs from its draft (%s); --force overwrites it" % (
                os.path.relpath(path, ROOT), first_difference(have, text)))
            kept += 1
            continue
        with open(path, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    # The level list is its file's own (levels are added by hand too): written only when missing.
    factory = os.path.join(ASSETS, "Data", "LevelFactory.json")
    if read_text(factory) is None:
        with open(factory, "w") as f:
            f.write(factory_text(levels))
        print("wrote", os.path.relpath(factory, ROOT))
    return kept == 0


def verify(levels):
    ok = True
    for path, text in drafted_files(levels):
        have = read_text(path)
        if have == text:
            continue
        ok = False
        what = "missing" if have is None else "differs from its draft, " + first_difference(have, text)
        print("%s: %s (move a hand edit into the draft in tools/levelgen.py, or add the level to "
              "HAND_MADE to make its file the source)" % (os.path.relpath(path, ROOT), what))
    return ok


# ---- reading the files as they are --------------------------------------------------------------

def load_json(path):
    with open(path) as f:
        text = f.read()
    # Strip // and /* */ comments outside strings.
    out, i, n, in_str = [], 0, len(text), False
    while i < n:
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\":
                out.append(text[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            i = text.index("*/", i) + 2
            continue
        else:
            out.append(c)
        i += 1
    return json.loads("".join(out))


def resource(path):
    return load_json(os.path.join(ASSETS, path + ".json"))


def hull_radius(points, scale):
    r = 0.0
    for i in range(0, len(points), 3):
        r = max(r, math.hypot(points[i] * scale[0], points[i + 2] * scale[2]))
    return r


# The obstacle types a level file can hold, by their component's type, each with this tool's
# name for it and what the planner makes of a component of it: (kind, power), or None when it
# plays no part. The game declares the same types (game/obstacles, obstacles::Declare); a test
# holds this table against them, so a new type cannot be left out here unseen.
OBSTACLE_TYPES = {
    "StoneObject": ("stone", lambda c: ("gain", c.get("power", 0))),
    "LavaObject": ("pool", lambda c: ("gain" if c.get("power", 0) >= 0 else "drain", c.get("power", 0))),
    "TrapObject": ("spike", lambda c: ("trap", 2 * DOWN_VALUE)),
    "SwtichState": ("state", lambda c: ("goal", 0) if c.get("target") == "Complete" else None),
}


def obstacles_of(level_path):
    """(kind, s, z, radius, power) of every obstacle in a level file (prefab values + overrides)."""
    root = resource(level_path)["prefab"]
    found = []

    def walk(obj, offset):
        pos = obj.get("position", [0, 0, 0])
        comps = {}
        scale = [1, 1, 1]
        if "prefab" in obj:
            pre = resource(obj["prefab"])["prefab"]
            scale = pre.get("scale", scale)
            for c in pre.get("components", []):
                comps[c["type"]] = dict(c)
        scale = obj.get("scale", scale)
        for c in obj.get("components", []):
            comps.setdefault(c["type"], {}).update(c)
        world = [offset[0] + pos[0], offset[2] + pos[2]]
        mc = comps.get("MeshCollider")
        r = hull_radius(mc.get("points", []), scale) if mc else 0.0
        for type_name, (_, plan_of) in OBSTACLE_TYPES.items():
            if type_name in comps:
                seen = plan_of(comps[type_name])
                if seen:
                    found.append((seen[0], -world[0], world[1], r, seen[1]))
                break
        for ch in obj.get("children", []):
            walk(ch, [offset[0] + pos[0], 0, offset[2] + pos[2]])

    walk(root, [0, 0, 0])
    return found


# ---- the planner (the bot's, in game/automation/LavaPlanner.cpp, does the same) ---------------

LANE = 0.25
STEP = 1.0
JUMP = 3
MARGIN = 2.0


def seg_dist(s0, z0, s1, z1, ps, pz):
    ds, dz = s1 - s0, z1 - z0
    L2 = ds * ds + dz * dz
    t = 0.0 if L2 == 0 else max(0.0, min(1.0, ((ps - s0) * ds + (pz - z0) * dz) / L2))
    return math.hypot(s0 + t * ds - ps, z0 + t * dz - pz)


def plan(obs, power):
    goal = [o for o in obs if o[0] == "goal"][0]
    lanes = int(round(LANE_LIMIT / LANE))
    nz = 2 * lanes + 1
    steps = int(math.ceil(goal[1] / STEP))
    drain_per_step = -DOWN_VALUE / INTERVAL / MOVE_SPEED * STEP
    by_step = [[] for _ in range(steps + 1)]
    for o in obs:
        if o[0] == "goal":
            continue
        k = int(math.floor(o[1] / STEP))
        for kk in (k - 1, k, k + 1):
            if 0 <= kk < steps:
                by_step[kk].append((o, kk == k))
    NEG = -1e9
    score = [NEG] * nz
    pw = [NEG] * nz
    score[lanes] = pw[lanes] = power
    back = []
    for k in range(steps):
        ns, npw, nb = [NEG] * nz, [NEG] * nz, [-1] * nz
        s0, s1 = k * STEP, (k + 1) * STEP
        for a in range(nz):
            if score[a] == NEG:
                continue
            za = (a - lanes) * LANE
            for b in range(max(0, a - JUMP), min(nz, a + JUMP + 1)):
                zb = (b - lanes) * LANE
                p = pw[a] - drain_per_step
                sc = score[a] - drain_per_step - 0.02 * abs(b - a)
                for o, own in by_step[k]:
                    dist = seg_dist(s0, za, s1, zb, o[1], o[2])
                    if o[0] == "gain":
                        if own and dist < HEAD_RADIUS + 0.92 * o[3] - 0.25:
                            p += o[4]
                            sc += o[4]
                    elif dist < HEAD_RADIUS + o[3] + 0.3:
                        if own:
                            p += o[4]
                        sc += o[4] - 4.0
                if p < MARGIN:
                    sc -= 1000.0
                if sc > ns[b]:
                    ns[b], npw[b], nb[b] = sc, p, a
        back.append(nb)
        score, pw = ns, npw
    reach = HEAD_RADIUS + 0.92 * goal[3] - 0.4
    best = None
    for b in range(nz):
        if score[b] > NEG and abs((b - lanes) * LANE - goal[2]) < reach:
            if best is None or score[b] > score[best]:
                best = b
    if best is None:
        return None, None
    path = [best]
    for k in range(steps - 1, -1, -1):
        path.append(back[k][path[-1]])
    path.reverse()
    return pw[best], [(i * STEP, (l - lanes) * LANE) for i, l in enumerate(path)]


def straight(obs, power):
    p = power
    low = p
    for o in sorted(obs, key=lambda o: o[1]):
        if o[0] == "goal":
            break
        reach = HEAD_RADIUS + (0.92 * o[3] - 0.25 if o[0] == "gain" else o[3])
        if abs(o[2]) < reach:
            p += o[4]
    goal = [o for o in obs if o[0] == "goal"][0]
    return p + DOWN_VALUE / INTERVAL / MOVE_SPEED * goal[1]


def check():
    factory = resource("Data/LevelFactory")
    ok = True
    for i, ref in enumerate(factory["scenes"]):
        path = ref[len("asset:"):]
        obs = obstacles_of(path)
        goals = [o for o in obs if o[0] == "goal"]
        if len(goals) != 1:
            print("%s: expected one goal, found %d" % (path, len(goals)))
            ok = False
            continue
        length = goals[0][1]
        left, _ = plan(obs, START_POWER)
        counts = {k: sum(1 for o in obs if o[0] == k) for k in ("gain", "drain", "trap")}
        print("level %2d %-16s %4.0f units %5.1f s  gains %2d drains %2d traps %3d  straight %6.1f  best %s" % (
            i + 1, os.path.basename(path), length, length / MOVE_SPEED, counts["gain"], counts["drain"],
            counts["trap"], straight(obs, START_POWER), "none" if left is None else "%.1f" % left))
        if left is None or left < MARGIN:
            ok = False
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--only", type=int, action="append")
    ap.add_argument("--force", action="store_true")
    ap.add_argument("--verify", action="store_true")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--obstacle-types", action="store_true")
    a = ap.parse_args()
    if a.obstacle_types:
        print(json.dumps({name: tool for name, (tool, _) in OBSTACLE_TYPES.items()}, sort_keys=True))
        return 0
    if not (a.write or a.verify or a.check):
        ap.print_help()
        return 2
    ok = True
    if a.write:
        ok = write(draft_levels(), a.only, a.force) and ok
    if a.verify:
        ok = verify(draft_levels()) and ok
    if a.check:
        ok = check() and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
