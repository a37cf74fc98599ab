#!/usr/bin/env python3
"""Emberline level drafts and the level economy check.

The level files in Assets/Levels are the levels: a designer edits them by hand. This tool only
writes first drafts of them and checks the files as they are.

  tools/levelgen.py --write           writes Assets/Levels/LevelNN.json for every draft below and
                                      Assets/Data/LevelFactory.json (overwrites hand edits!)
  tools/levelgen.py --write --only 7  writes the draft of level 7 alone
  tools/levelgen.py --check           reads the level list and every level file and prints, per
                                      level, its length, the run time, the power left at the
                                      goal on the straight line and on the best line the planner
                                      finds (the bot uses the same planner)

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


def draft_levels():
    levels = []

    d = Draft(1, "First steps", 84, "stones straight ahead and a few to either side; nothing to lose")
    for i, s in enumerate(range(8, 80, 10)):
        d.stone(s, 0.0)
        if i % 2 == 1:
            d.stone(s + 5, 2.0 if i % 4 == 1 else -2.0)
    levels.append(d)

    d = Draft(2, "Left and right", 92, "stones alternate a little to the sides: a gentle drag gets them")
    for i, s in enumerate(range(8, 88, 8)):
        d.stone(s, 1.6 if i % 2 == 0 else -1.6)
    levels.append(d)

    d = Draft(3, "Wider swings", 100, "stones further out, in pairs, so a turn has to be held")
    for i, s in enumerate(range(8, 96, 11)):
        z = 3.0 if i % 2 == 0 else -3.0
        d.stone(s, z)
        d.stone(s + 3, z * 0.8)
    levels.append(d)

    d = Draft(4, "Fresh lava", 104, "feeding pools give more than stones")
    for i, s in enumerate(range(10, 100, 15)):
        d.feed(s, 2.5 if i % 2 == 0 else -2.5)
        d.stone(s + 7, 0.5 * d.jitter(2))
    levels.append(d)

    d = Draft(5, "Cold pools", 110, "draining pools sit on the straight line, the stones beside them")
    for i, s in enumerate(range(10, 104, 12)):
        d.drain(s, 0.0)
        d.stone(s + 1, 2.2 if i % 2 == 0 else -2.2)
        d.stone(s + 6, 2.6 if i % 2 == 0 else -2.6)
    levels.append(d)

    d = Draft(6, "Choose a side", 116, "cold on one side, stones on the other, and the sides swap")
    side = 1
    for i, s in enumerate(range(10, 108, 14)):
        d.drain(s, -2.5 * side)
        d.drain(s + 5, -2.0 * side)
        d.stone(s + 2, 2.5 * side)
        d.stone(s + 7, 2.0 * side)
        if i % 2 == 1:
            side = -side
    levels.append(d)

    d = Draft(7, "First spikes", 120, "spikes guard some of the stones; go round them")
    for i, s in enumerate(range(10, 114, 10)):
        z = 2.0 * math.sin(i * 1.3)
        d.stone(s, z)
        if i % 2 == 0:
            d.trap(s - 3, z)
        else:
            d.trap(s + 3, z + (1.5 if z < 0 else -1.5))
    levels.append(d)

    d = Draft(8, "Gates", 126, "pairs of spikes with a stone in the passage")
    for i, s in enumerate(range(12, 120, 12)):
        d.gate(s, 2.5 * math.sin(i * 0.9))
        if i % 3 == 2:
            d.stone(s + 5, -d.jitter(3))
    levels.append(d)

    d = Draft(9, "Slalom", 132, "spikes down the middle, stones on alternating sides")
    for i, s in enumerate(range(8, 126, 9)):
        d.trap(s, 0.0)
        d.stone(s + 4, 2.2 if i % 2 == 0 else -2.2)
    levels.append(d)

    d = Draft(10, "Drain field", 140, "cold pools everywhere; one winding clean line with stones on it")
    path = lambda s: 3.2 * math.sin(s / 13.0)
    for s in range(10, 134, 6):
        z = path(s)
        d.drain(s, z + 2.6)
        d.drain(s + 3, z - 2.6)
        if s % 12 == 10:
            d.stone(s + 1.5, z)
    levels.append(d)

    d = Draft(11, "Spike walls", 146, "walls of spikes with one passage each")
    gaps = [0.0, 3.0, -2.5, 1.0, -4.0, 3.5, -1.0, 2.0]
    for i, s in enumerate(range(14, 140, 16)):
        d.wall(s, gaps[i % len(gaps)])
        d.stone(s + 8, gaps[i % len(gaps)] * 0.5)
    levels.append(d)

    d = Draft(12, "Long haul", 160, "a longer run with fewer, richer stops")
    for i, s in enumerate(range(12, 154, 18)):
        z = 3.5 * math.sin(i * 1.7)
        d.feed(s, z, power=6)
        d.drain(s + 6, z)
        d.stone(s + 9, -z * 0.6)
        d.trap(s + 13, -z * 0.2 + d.jitter(0.5))
    levels.append(d)

    d = Draft(13, "Mixed bag", 168, "a bit of everything so far")
    for i, s in enumerate(range(10, 162, 14)):
        k = i % 4
        z = 3.0 * math.sin(i * 2.1)
        if k == 0:
            d.gate(s, z)
        elif k == 1:
            d.drain(s, z)
            d.stone(s + 2, z + 2.3)
            d.stone(s + 2, z - 2.3)
        elif k == 2:
            d.feed(s, z)
            d.trap(s + 4, z)
        else:
            d.stone(s, z)
            d.drain(s + 4, z + 1.0)
            d.drain(s + 4, z - 2.0)
    levels.append(d)

    d = Draft(14, "Corridor", 176, "a long corridor of spikes with stones inside it")
    for s in range(20, 80, 2):
        d.trap(s, -1.4)
        d.trap(s, 1.4)
    for s in range(22, 80, 6):
        d.stone(s, 0.0)
    for i, s in enumerate(range(90, 170, 10)):
        z = 2.5 if i % 2 == 0 else -2.5
        d.stone(s, z)
        d.drain(s + 4, z * 0.3)
    levels.append(d)

    d = Draft(15, "Zigzag corridor", 184, "the corridor bends: steer early")
    def zig(s):
        t = (s - 20) / 30.0
        return 3.0 * (2 * abs(t - math.floor(t + 0.5))) * 2 - 3.0
    for s in range(20, 140, 2):
        c = zig(s)
        d.trap(s, c - 1.5)
        d.trap(s, c + 1.5)
        if s % 10 == 0:
            d.stone(s + 1, c)
    for s in range(146, 178, 8):
        d.stone(s, d.jitter(2.5))
    levels.append(d)

    d = Draft(16, "Cold maze", 190, "cold pools close in; find the warm way through")
    for i, s in enumerate(range(10, 184, 8)):
        open_z = 3.5 * math.sin(i * 0.7)
        for z in (-5.0, -2.5, 0.0, 2.5, 5.0):
            if abs(z - open_z) > 1.9:
                d.drain(s, z)
        d.stone(s + 4, open_z, power=4)
    levels.append(d)

    d = Draft(17, "Spike garden", 196, "spikes scattered thick; stones among them")
    occupied = []
    s = 10.0
    while s < 188:
        for _ in range(3):
            z = d.rng.uniform(-5.0, 5.0)
            if all(abs(z - oz) > 1.2 or abs(s - os_) > 1.2 for os_, oz in occupied):
                d.trap(s, z)
                occupied.append((s, z))
        z = d.rng.uniform(-3.0, 3.0)
        if int(s) % 12 == 10 and all(math.hypot(z - oz, s + 3 - os_) > 2.0 for os_, oz in occupied):
            d.stone(s + 3, z)
        s += 6.0
    levels.append(d)

    d = Draft(18, "Tight gates", 204, "narrower gates, closer together")
    for i, s in enumerate(range(12, 198, 9)):
        d.gate(s, 3.0 * math.sin(i * 0.8), gap=2.4)
    levels.append(d)

    d = Draft(19, "Endurance", 212, "a long run where every stone counts")
    for i, s in enumerate(range(12, 206, 11)):
        z = 4.0 * math.sin(i * 1.1)
        d.stone(s, z)
        d.drain(s + 5, z * 0.4)
        if i % 2 == 0:
            d.trap(s + 2, z + 1.8)
            d.trap(s + 2, z - 1.8)
    levels.append(d)

    d = Draft(20, "Caldera", 220, "walls, gates, corridors and cold pools on the way to the vent")
    for s in range(12, 40, 2):
        d.trap(s, -1.4)
        d.trap(s, 1.4)
    for s in range(14, 40, 8):
        d.stone(s, 0.0)
    gaps = [-3.0, 2.5, -1.0, 4.0]
    for i, s in enumerate(range(48, 112, 16)):
        d.wall(s, gaps[i])
        d.drain(s + 6, gaps[i])
        d.stone(s + 7, gaps[i] + (2.0 if gaps[i] < 0 else -2.0))
    for i, s in enumerate(range(118, 214, 10)):
        d.gate(s, 2.8 * math.sin(i * 1.3), gap=2.4)
        d.drain(s + 5, 2.8 * math.sin(i * 1.3 + 0.6) + 1.5)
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


def write(levels, only):
    os.makedirs(os.path.join(ASSETS, "Levels"), exist_ok=True)
    for d in levels:
        if only and d.number not in only:
            continue
        path = os.path.join(ASSETS, "Levels", "Level%02d.json" % d.number)
        with open(path, "w") as f:
            f.write(level_text(d))
        print("wrote", os.path.relpath(path, ROOT))
    if not only:
        path = os.path.join(ASSETS, "Data", "LevelFactory.json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("// The levels in the order they are played (level 1 first). A level is one file in\n")
            f.write("// Assets/Levels and one line here; levels past the end wrap round to the first.\n")
            f.write('{\n  "asset": "LevelFactory",\n  "scenes": [\n')
            f.write(",\n".join('    "asset:Levels/Level%02d"' % d.number for d in levels))
            f.write("\n  ]\n}\n")
        print("wrote", os.path.relpath(path, ROOT))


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
        if "StoneObject" in comps:
            found.append(("gain", -world[0], world[1], r, comps["StoneObject"].get("power", 0)))
        elif "LavaObject" in comps:
            p = comps["LavaObject"].get("power", 0)
            found.append(("gain" if p >= 0 else "drain", -world[0], world[1], r, p))
        elif "TrapObject" in comps:
            found.append(("trap", -world[0], world[1], r, 2 * DOWN_VALUE))
        elif "SwtichState" in comps and comps["SwtichState"].get("target") == "Complete":
            found.append(("goal", -world[0], world[1], r, 0))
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
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    if not a.write and not a.check:
        ap.print_help()
        return 2
    if a.write:
        write(draft_levels(), a.only)
    if a.check:
        return 0 if check() else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
