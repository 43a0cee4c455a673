"""Layout files of the pieces (assets/elems/*.csb) and of the board effects
(assets/effects/*.csb), in Gemlore's JSON layout format (docs/layout-format.md).

    layouts.py OUT_DIR

Conventions of these files:
- Pieces: the root holds a child "body" (what the game detaches and scales to the cell);
  the body is a Node with an explicit size (the size the game fits: 96 for gems, 128 for
  crystals, gold and the hypercube) and anchor (0.5, 0.5); its children are what moves.
  The timelines never key the body's own position or scale, because the game sets them.
- Track paths start at the layout's root ("body/gem"). The game runs some timelines on the
  detached body and some on the piece that holds the body, so a loader resolves a path
  against the node the timeline runs on and, when the first name is that node's own name,
  from the node itself. The last name of every animated path is unique within its file.
- Effects are centred on their root's origin; the board places the root at a cell.
- Every animation keys each animated property at its first and last frame, so an
  animation never depends on where an earlier one left a node.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from draw import GEM_COLOURS, SCORE_COLOURS, lighten  # noqa: E402

FPS = 60


def node(type_, name, **kw):
    n = {"type": type_, "name": name}
    for k, v in kw.items():
        if k == "children":
            continue
        n[k] = v
    if kw.get("children"):
        n["children"] = kw["children"]
    return n


def sprite(name, image, pos=(0, 0), **kw):
    return node("Sprite", name, image=image, position=list(pos), **kw)


class Timeline:
    """Animations laid one after another; tracks keyed per animation with hold frames."""

    def __init__(self):
        self.rest = {}        # (path, prop) -> value outside the animations that key it
        self.anims = []       # (name, start, end, {(path, prop): [(rel frame, value, ease)]})
        self.next = 0

    def define(self, path, prop, value):
        self.rest[(path, prop)] = value

    def anim(self, name, length, keys):
        start = self.next
        end = start + length
        for k in keys:
            if k not in self.rest:
                raise KeyError("no rest value for %s %s" % k)
        self.anims.append((name, start, end, keys))
        self.next = end + 1
        return start, end

    def to_json(self):
        tracks = {}
        for name, start, end, keys in self.anims:
            for tk in self.rest:
                frames = keys.get(tk)
                if frames is None:
                    frames = [(0, self.rest[tk], None), (end - start, self.rest[tk], None)]
                else:
                    frames = sorted(frames, key=lambda f: f[0])
                    if frames[0][0] != 0:
                        frames.insert(0, (0, frames[0][1], None))
                    if frames[-1][0] != end - start:
                        frames.append((end - start, frames[-1][1], None))
                for f in frames:
                    rel, val = f[0], f[1]
                    ease = f[2] if len(f) > 2 else None
                    if rel < 0 or rel > end - start:
                        raise ValueError("key frame outside animation %s" % name)
                    kf = {"frame": start + rel, "value": val}
                    if ease:
                        kf["ease"] = ease
                    tracks.setdefault(tk, []).append(kf)
        out = []
        for (path, prop), frames in sorted(tracks.items()):
            # one key per frame: where two coincide the later one wins
            by_frame = {}
            for kf in frames:
                by_frame[kf["frame"]] = kf
            out.append({"node": path, "property": prop, "frames": [by_frame[f] for f in sorted(by_frame)]})
        return {"fps": FPS, "duration": max(0, self.next - 1),
                "animations": [{"name": n, "start": s, "end": e} for n, s, e, _ in self.anims],
                "tracks": out}


def write(out, name, root, tl=None):
    doc = {"format": "gemlore-layout", "version": 1, "root": root}
    if tl is not None:
        doc["timeline"] = tl.to_json()
    p = os.path.join(out, name)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w", encoding="utf-8") as f:
        f.write(_dump(doc, 0) + "\n")


def _flat(o):
    """Values written on one line: scalars, lists of scalars, dicts of those."""
    if isinstance(o, (list, tuple)):
        return all(not isinstance(v, (list, tuple, dict)) for v in o)
    if isinstance(o, dict):
        return all(not isinstance(v, (list, tuple, dict)) or (isinstance(v, (list, tuple)) and _flat(v))
                   for v in o.values())
    return True


def _dump(o, level):
    """JSON with one line per node property and per key frame, so that diffs stay readable."""
    pad = " " * level
    if _flat(o) or not isinstance(o, (list, tuple, dict)):
        return json.dumps(o, separators=(", ", ": "))
    if isinstance(o, (list, tuple)):
        return "[\n" + ",\n".join(pad + " " + _dump(v, level + 1) for v in o) + "\n" + pad + "]"
    return "{\n" + ",\n".join(pad + " " + json.dumps(k) + ": " + _dump(v, level + 1) for k, v in o.items()) + \
        "\n" + pad + "}"


def loop_keys(values, period, ease="sineInOut"):
    """Evenly spaced key frames over one period, ending on the first value."""
    n = len(values)
    ks = [(round(i * period / n), v, ease) for i, v in enumerate(values)]
    ks.append((period, values[0], None))
    return ks


def colour_of(c):
    return list(GEM_COLOURS[c]["light"]) if c in GEM_COLOURS else [255, 255, 255]


# ---------------------------------------------------------------- pieces


def gem_body(c, extra_front=(), extra_back=(), size=96, gem_scale=1.0):
    h = size / 2
    kids = [sprite("glow", "images/game/gem_glow.png", (h, h), opacity=0, scale=[1.3, 1.3], color=colour_of(c))]
    kids += list(extra_back)
    kw = {"scale": [gem_scale, gem_scale]} if gem_scale != 1.0 else {}
    kids += [sprite("gem", "images/game/PrimaryGems_%d.png" % c, (h, h), **kw)]
    kids += list(extra_front)
    kids += [sprite("shine", "images/effect/spark.png", (h - 14, h + 16), opacity=0, scale=[0.5, 0.5])]
    return node("Node", "body", size=[size, size], anchor=[0.5, 0.5], children=kids)


def gem_timeline(c, extra=None, gem_scale=1.0):
    """"normal": a slow twinkle on the gem; "fire": glowing while a beam hits it;
    "explode": a pop (for effects that ask for it). `gem_scale` is the gem's own size in
    its body (a countdown gem's is smaller, inside its dial)."""

    def sc(k):
        return [k, k] if gem_scale == 1.0 else [round(k * gem_scale, 3)] * 2

    tl = Timeline()
    tl.define("body/glow", "opacity", 0)
    tl.define("body/glow", "scale", [1.3, 1.3])
    tl.define("body/shine", "opacity", 0)
    tl.define("body/shine", "scale", [0.5, 0.5])
    tl.define("body/shine", "rotation", 0)
    tl.define("body/gem", "scale", sc(1.0))
    tl.define("body/gem", "opacity", 255)
    extra = extra or {}
    for (p, prop), v in extra.get("rest", {}).items():
        tl.define(p, prop, v)
    off = 20 * c  # colours twinkle at different moments
    normal = {
        ("body/shine", "opacity"): [(0, 0), (120 + off, 0, "sineOut"), (135 + off, 255, "sineIn"), (160 + off, 0), (300, 0)],
        ("body/shine", "scale"): [(0, [0.3, 0.3]), (120 + off, [0.3, 0.3], "sineOut"), (140 + off, [0.9, 0.9]),
                                  (160 + off, [0.3, 0.3]), (300, [0.3, 0.3])],
        ("body/shine", "rotation"): [(0, 0), (120 + off, 0), (160 + off, 90), (300, 90)],
    }
    normal.update(extra.get("normal", {}))
    tl.anim("normal", 300, normal)
    fire = {
        ("body/glow", "opacity"): loop_keys([140, 255], 24),
        ("body/glow", "scale"): loop_keys([[1.25, 1.25], [1.5, 1.5]], 24),
        ("body/gem", "scale"): loop_keys([sc(1.0), sc(1.08)], 24),
    }
    fire.update(extra.get("fire", {}))
    tl.anim("fire", 24, fire)
    tl.anim("explode", 18, {
        ("body/gem", "scale"): [(0, sc(1.0), "sineOut"), (6, sc(1.25), "sineIn"), (18, sc(0.1))],
        ("body/gem", "opacity"): [(0, 255), (8, 255), (18, 0)],
        ("body/glow", "opacity"): [(0, 0), (4, 255), (18, 0)],
    })
    return tl


def primary_gem(out, c):
    write(out, "elems/primarygem_%d.csb" % c, node("Node", "root", children=[gem_body(c)]), gem_timeline(c))


def flame_gem(out, c):
    flame = sprite("flame", "images/game/flame_aura.png", (48, 50), scale=[1.05, 1.05])
    extra = {
        "rest": {("body/flame", "scale"): [1.05, 1.05], ("body/flame", "opacity"): 255},
        "normal": {
            ("body/flame", "scale"): [(i * 20, [1.05, 1.05] if i % 3 == 0 else ([1.1, 1.16] if i % 3 == 1 else [1.0, 1.06]),
                                      "sineInOut") for i in range(15)] + [(300, [1.05, 1.05])],
            ("body/flame", "opacity"): [(i * 15, 255 if i % 2 == 0 else 215, "sineInOut") for i in range(20)] + [(300, 255)],
        },
        "fire": {("body/flame", "scale"): loop_keys([[1.1, 1.1], [1.25, 1.3]], 24)},
    }
    write(out, "elems/flamegem_%d.csb" % c, node("Node", "root", children=[gem_body(c, extra_back=[flame])]),
          gem_timeline(c, extra))


def star_gem(out, c):
    rays = sprite("rays", "images/game/star_rays.png", (48, 48), opacity=235)
    extra = {
        "rest": {("body/rays", "rotation"): 0, ("body/rays", "scale"): [1.0, 1.0], ("body/rays", "opacity"): 235},
        "normal": {
            # four-fold symmetric, so a quarter turn loops without a jump
            ("body/rays", "rotation"): [(0, 0), (300, 90)],
            ("body/rays", "scale"): [(i * 30, [1.0, 1.0] if i % 2 == 0 else [0.88, 0.88], "sineInOut") for i in range(10)] +
            [(300, [1.0, 1.0])],
            ("body/rays", "opacity"): [(i * 30, 235 if i % 2 == 0 else 170, "sineInOut") for i in range(10)] + [(300, 235)],
        },
        "fire": {("body/rays", "scale"): loop_keys([[1.0, 1.0], [1.2, 1.2]], 24)},
    }
    write(out, "elems/stargem_%d.csb" % c, node("Node", "root", children=[gem_body(c, extra_front=[rays])]),
          gem_timeline(c, extra))


def tied_gem(out, c):
    ropes = sprite("ropes", "images/game/tie_ropes.png", (48, 48))
    extra = {
        "rest": {("body/ropes", "scale"): [1.0, 1.0]},
        "normal": {("body/ropes", "scale"): [(0, [1.0, 1.0], "sineInOut"), (150, [1.04, 1.04], "sineInOut"),
                                             (300, [1.0, 1.0])]},
    }
    write(out, "elems/tiedgem_%d.csb" % c, node("Node", "root", children=[gem_body(c, extra_front=[ropes])]),
          gem_timeline(c, extra))


def butterfly(out, c):
    """Outer body -> inner "body" (the size the game fits) -> "flyer" -> wings and torso."""
    flyer = node("Node", "flyer", position=[48, 48], children=[
        sprite("wing_l", "images/butterfly/wing_%d.png" % c, (-2, 0), anchor=[1.0, 0.5], flipX=True),
        sprite("wing_r", "images/butterfly/wing_%d.png" % c, (2, 0), anchor=[0.0, 0.5]),
        sprite("torso", "images/butterfly/body.png", (0, 0)),
    ])
    inner = node("Node", "body", size=[96, 96], anchor=[0.5, 0.5], position=[48, 48], children=[flyer])
    outer = node("Node", "body", size=[96, 96], anchor=[0.5, 0.5], children=[inner])
    F = "body/body/flyer"
    tl = Timeline()
    tl.define(F, "position", [48, 48])
    tl.define(F, "rotation", 0)
    tl.define(F, "opacity", 255)
    tl.define(F, "color", [255, 255, 255])
    tl.define(F + "/wing_l", "scale", [1.0, 1.0])
    tl.define(F + "/wing_r", "scale", [1.0, 1.0])

    def flap(period, low, n):
        ks = []
        for i in range(n):
            ks.append((i * period, [1.0, 1.0], "sineInOut"))
            ks.append((i * period + period // 2, [low, 1.0], "sineInOut"))
        return ks

    tl.anim("normal", 96, {
        (F + "/wing_l", "scale"): flap(48, 0.45, 2),
        (F + "/wing_r", "scale"): flap(48, 0.45, 2),
        (F, "position"): loop_keys([[48, 48], [48, 53]], 96),
    })
    tl.anim("urgent1", 48, {
        (F + "/wing_l", "scale"): flap(16, 0.35, 3),
        (F + "/wing_r", "scale"): flap(16, 0.35, 3),
        (F, "position"): loop_keys([[48, 48], [48, 55]], 48),
        (F, "color"): loop_keys([[255, 255, 255], [255, 215, 190]], 48),
    })
    tl.anim("urgent2", 40, {
        (F + "/wing_l", "scale"): flap(8, 0.25, 5),
        (F + "/wing_r", "scale"): flap(8, 0.25, 5),
        (F, "rotation"): [(0, 0), (10, -9), (20, 0), (30, 9), (40, 0)],
        (F, "color"): loop_keys([[255, 255, 255], [255, 140, 140]], 40),
    })
    tl.anim("climbup", 20, {
        (F + "/wing_l", "scale"): flap(10, 0.3, 2),
        (F + "/wing_r", "scale"): flap(10, 0.3, 2),
        (F, "position"): [(0, [48, 48], "sineOut"), (10, [48, 62], "sineIn"), (20, [48, 48])],
    })
    tl.anim("explode", 40, {
        (F + "/wing_l", "scale"): flap(8, 0.25, 5),
        (F + "/wing_r", "scale"): flap(8, 0.25, 5),
        (F, "position"): [(0, [48, 48], "sineIn"), (40, [70, 170])],
        (F, "rotation"): [(0, 0), (40, 20)],
        (F, "opacity"): [(0, 255), (20, 255), (40, 0)],
    })
    # A hypercube's beam hits butterflies of its colour too: they beat fast and glow warm.
    tl.anim("fire", 24, {
        (F + "/wing_l", "scale"): flap(8, 0.3, 3) + [(24, [1.0, 1.0])],
        (F + "/wing_r", "scale"): flap(8, 0.3, 3) + [(24, [1.0, 1.0])],
        (F, "color"): loop_keys([[255, 255, 255], [255, 225, 140]], 24),
    })
    write(out, "elems/butterfly_%d.csb" % c, node("Node", "root", children=[outer]), tl)


def hypercube(out):
    body = node("Node", "body", size=[128, 128], anchor=[0.5, 0.5], children=[
        sprite("glow", "images/hypercube/glow.png", (64, 64), opacity=140, scale=[0.9, 0.9]),
        sprite("ray1", "images/hypercube/ray.png", (64, 64), opacity=120, scale=[0.9, 1.0]),
        sprite("ray2", "images/hypercube/ray.png", (64, 64), opacity=120, scale=[0.9, 1.0], rotation=90),
        sprite("cube", "images/hypercube/hypercube.png", (64, 64)),
        sprite("shine", "images/effect/spark.png", (50, 80), opacity=0, scale=[0.5, 0.5]),
    ])
    tl = Timeline()
    tl.define("body/glow", "opacity", 140)
    tl.define("body/glow", "scale", [0.9, 0.9])
    tl.define("body/ray1", "rotation", 0)
    tl.define("body/ray2", "rotation", 90)
    tl.define("body/cube", "scale", [1.0, 1.0])
    tl.define("body/shine", "opacity", 0)
    tl.anim("normal", 180, {
        ("body/glow", "opacity"): loop_keys([140, 230], 90),
        ("body/glow", "scale"): loop_keys([[0.9, 0.9], [1.0, 1.0]], 90),
        ("body/ray1", "rotation"): [(0, 0), (180, 180)],
        ("body/ray2", "rotation"): [(0, 90), (180, 270)],
        ("body/cube", "scale"): loop_keys([[1.0, 1.0], [1.06, 1.06]], 90),
        ("body/shine", "opacity"): [(0, 0), (100, 0), (112, 255), (130, 0), (180, 0)],
    })
    tl.anim("fire", 24, {
        ("body/glow", "opacity"): loop_keys([200, 255], 24),
        ("body/glow", "scale"): loop_keys([[1.0, 1.0], [1.2, 1.2]], 24),
        ("body/cube", "scale"): loop_keys([[1.05, 1.05], [1.15, 1.15]], 24),
    })
    write(out, "elems/hypercube.csb", node("Node", "root", children=[body]), tl)


def darksphere(out):
    body = node("Node", "body", size=[96, 96], anchor=[0.5, 0.5], children=[
        sprite("glow", "images/darksphere/glow.png", (48, 48), opacity=160, scale=[1.2, 1.2]),
        sprite("sphere", "images/darksphere/darksphere.png", (48, 48)),
        sprite("ring", "images/darksphere/ring.png", (48, 48)),
    ])
    tl = Timeline()
    tl.define("body/glow", "opacity", 160)
    tl.define("body/glow", "scale", [1.2, 1.2])
    tl.define("body/ring", "rotation", 0)
    tl.define("body/sphere", "scale", [1.0, 1.0])
    tl.anim("normal", 240, {
        ("body/ring", "rotation"): [(0, 0), (240, 360)],
        ("body/glow", "opacity"): loop_keys([160, 240], 80),
        ("body/sphere", "scale"): loop_keys([[1.0, 1.0], [0.96, 0.96]], 120),
    })
    tl.anim("fire", 24, {
        ("body/ring", "rotation"): [(0, 0), (24, 90)],
        ("body/glow", "scale"): loop_keys([[1.2, 1.2], [1.45, 1.45]], 24),
        ("body/glow", "opacity"): loop_keys([200, 255], 24),
    })
    write(out, "elems/darksphere.csb", node("Node", "root", children=[body]), tl)


def blackhole(out):
    body = node("Node", "body", size=[96, 96], anchor=[0.5, 0.5], children=[
        sprite("hole", "images/game/blackhole.png", (48, 48)),
        sprite("swirl", "images/game/blackhole_swirl.png", (48, 48)),
        node("TextBMFont", "label", font="fonts/fnt_common.fnt", text="1", position=[48, 46], scale=[0.9, 0.9]),
    ])
    tl = Timeline()
    tl.define("body/swirl", "rotation", 0)
    tl.define("body/hole", "scale", [1.0, 1.0])
    tl.anim("normal", 120, {
        ("body/swirl", "rotation"): [(0, 0), (120, -360)],
        ("body/hole", "scale"): loop_keys([[1.0, 1.0], [0.95, 0.95]], 60),
    })
    write(out, "elems/blackhole.csb", node("Node", "root", children=[body]), tl)


def crystal(out, k):
    body = node("Node", "body", size=[128, 128], anchor=[0.5, 0.5], children=[
        sprite("crystal", "images/game/crystal%d.png" % k, (64, 64)),
        sprite("gleam", "images/effect/spark.png", (38, 92), opacity=0, scale=[0.6, 0.6]),
    ])
    tl = Timeline()
    tl.define("body/gleam", "opacity", 0)
    tl.define("body/gleam", "scale", [0.6, 0.6])
    tl.define("body/gleam", "position", [38, 92])
    tl.anim("normal", 240, {
        ("body/gleam", "opacity"): [(0, 0), (60 + 30 * k, 0, "sineOut"), (75 + 30 * k, 255, "sineIn"), (95 + 30 * k, 0),
                                    (240, 0)],
        ("body/gleam", "scale"): [(0, [0.4, 0.4]), (60 + 30 * k, [0.4, 0.4]), (80 + 30 * k, [1.0, 1.0]),
                                  (95 + 30 * k, [0.4, 0.4]), (240, [0.4, 0.4])],
        ("body/gleam", "position"): [(0, [38, 92]), (60 + 30 * k, [38, 92]), (95 + 30 * k, [52, 80]), (240, [52, 80])],
    })
    write(out, "elems/crystal%d.csb" % k, node("Node", "root", children=[body]), tl)


def gold(out):
    """"normal": the raw plate; "to_lead": it turns to lead (first hit); "to_gold": the
    lead turns to gold with a sweep of light (second hit). Each ends in its new state."""
    body = node("Node", "body", size=[128, 128], anchor=[0.5, 0.5], children=[
        sprite("raw", "images/gold/gold_raw.png", (64, 64)),
        sprite("lead", "images/gold/gold_lead.png", (64, 64), opacity=0),
        sprite("gold", "images/gold/gold_gold.png", (64, 64), opacity=0),
        sprite("shine", "images/gold/shine.png", (-20, 64), opacity=0),
        sprite("flash", "images/effect/flash.png", (64, 64), opacity=0),
    ])
    tl = Timeline()
    for n_, v in (("raw", 255), ("lead", 0), ("gold", 0), ("shine", 0), ("flash", 0)):
        tl.define("body/" + n_, "opacity", v)
    tl.define("body/shine", "position", [-20, 64])
    tl.define("body/lead", "scale", [1.0, 1.0])
    tl.define("body/gold", "scale", [1.0, 1.0])
    tl.anim("normal", 120, {("body/raw", "opacity"): loop_keys([255, 215], 120)})
    tl.anim("to_lead", 30, {
        ("body/raw", "opacity"): [(0, 255), (15, 0), (30, 0)],
        ("body/lead", "opacity"): [(0, 0), (12, 255), (30, 255)],
        ("body/lead", "scale"): [(0, [1.15, 1.15], "backOut"), (18, [1.0, 1.0]), (30, [1.0, 1.0])],
        ("body/flash", "opacity"): [(0, 0), (6, 200), (24, 0), (30, 0)],
    })
    tl.anim("to_gold", 48, {
        ("body/raw", "opacity"): [(0, 0), (48, 0)],
        ("body/lead", "opacity"): [(0, 255), (18, 0), (48, 0)],
        ("body/gold", "opacity"): [(0, 0), (14, 255), (48, 255)],
        ("body/gold", "scale"): [(0, [1.2, 1.2], "backOut"), (20, [1.0, 1.0]), (48, [1.0, 1.0])],
        ("body/shine", "opacity"): [(0, 0), (16, 0), (24, 255), (34, 255), (42, 0), (48, 0)],
        ("body/shine", "position"): [(0, [-20, 64]), (16, [-20, 64]), (44, [140, 64]), (48, [140, 64])],
        ("body/flash", "opacity"): [(0, 0), (8, 230), (30, 0), (48, 0)],
    })
    write(out, "elems/gold.csb", node("Node", "root", children=[body]), tl)


def conveyer(out, kind):
    """Belt tiles at 128 units per cell, centred on the root; chevrons travel along the
    belt in 60 frames per cell and hand over seamlessly to the next tile."""
    belt = {"l2r": "straight", "ccw": "ccw", "cw": "cw"}[kind]
    arrows = ["arrow1", "arrow2"]
    kids = [sprite("belt", "images/conveyer/belt_%s.png" % belt, (0, 0))]
    kids += [sprite(a, "images/conveyer/arrow.png", (0, 0)) for a in arrows]
    tl = Timeline()
    period = 60

    def at(u):
        """Position and rotation (clockwise degrees) on the path, u in [0, 1)."""
        if kind == "l2r":
            return [-64 + 128 * u, 0], 0.0
        if kind == "ccw":  # from the bottom edge up and round to the left edge
            th = u * math.pi / 2
            return [-64 + 64 * math.cos(th), -64 + 64 * math.sin(th)], -(math.degrees(th) + 90)
        th = math.pi / 2 * (1 - u)  # cw: from the left edge round and down to the bottom edge
        return [-64 + 64 * math.cos(th), -64 + 64 * math.sin(th)], 90 - math.degrees(th)

    keys = {}
    steps = 12
    for i, a in enumerate(arrows):
        phase = i / len(arrows)
        pos, rot = at(phase)
        tl.define(a, "position", [round(pos[0], 2), round(pos[1], 2)])
        tl.define(a, "rotation", round(rot, 2))
        pk, rk = [], []
        # walk from the phase to the end of the path, jump back to its start, walk to the phase
        first = True
        for s in range(steps + 1):
            u = phase + s / steps
            fr = round(s / steps * period)
            if u >= 1.0 and first:
                # the jump: reach the far edge, then reappear at the near edge one frame later
                fr_end = round((1.0 - phase) * period)
                p_end, r_end = at(0.9999)
                p_start, r_start = at(0.0)
                pk.append((fr_end - 1 if fr_end > 0 else 0, [round(p_end[0], 2), round(p_end[1], 2)], "step"))
                rk.append((fr_end - 1 if fr_end > 0 else 0, round(r_end, 2), "step"))
                pk.append((fr_end, [round(p_start[0], 2), round(p_start[1], 2)]))
                rk.append((fr_end, round(r_start, 2)))
                first = False
                if u == 1.0:
                    continue
            p, r = at(u % 1.0)
            pk.append((fr, [round(p[0], 2), round(p[1], 2)]))
            rk.append((fr, round(r, 2)))
        # de-duplicate frames (keep the last value given for a frame)
        def clean(ks):
            d = {}
            for k in ks:
                d[k[0]] = k
            return [d[f] for f in sorted(d)]
        keys[(a, "position")] = clean(pk)
        keys[(a, "rotation")] = clean(rk)
    tl.anim("normal", period, keys)
    write(out, "elems/conveyer_%s.csb" % kind, node("Node", "root", children=kids), tl)


def butterfly_out(out):
    tl = Timeline()
    tl.define("marker", "position", [0, 0])
    tl.define("marker", "opacity", 255)
    tl.anim("normal", 60, {
        ("marker", "position"): loop_keys([[0, 0], [0, 8]], 60),
        ("marker", "opacity"): loop_keys([255, 170], 60),
    })
    write(out, "elems/butterfly_out.csb",
          node("Node", "root", children=[sprite("marker", "images/butterfly/exit.png", (0, 0), scale=[0.75, 0.75])]), tl)


def block_manual_bg(out):
    body = node("Node", "body", size=[128, 128], anchor=[0.5, 0.5], children=[
        sprite("puff", "images/board/cloud_puff.png", (64, 64))])
    tl = Timeline()
    tl.define("body/puff", "position", [64, 64])
    tl.define("body/puff", "scale", [1.0, 1.0])
    tl.anim("normal", 240, {
        ("body/puff", "position"): loop_keys([[64, 64], [67, 68], [62, 66]], 240),
        ("body/puff", "scale"): loop_keys([[1.0, 1.0], [1.04, 1.03]], 240),
    })
    write(out, "elems/block_manual_bg.csb", node("Node", "root", children=[body]), tl)


def countdown_gem(out, c):
    """A gem of colour c inside a dial, its number on a badge at the lower right.
    "tick": the number is counted down (the badge bounces, the dial turns a step);
    "urgent" (loops): a few moves left, the badge turns red and throbs."""
    ring = sprite("ring", "images/game/countdown_ring.png", (48, 48))
    badge = sprite("badge", "images/game/countdown_badge.png", (72, 24))
    label = node("TextBMFont", "label", font="fonts/fnt_common.fnt", text="9", position=[72, 25],
                 scale=[0.62, 0.62])
    extra = {"rest": {("body/ring", "rotation"): 0, ("body/ring", "color"): [255, 255, 255],
                      ("body/badge", "scale"): [1.0, 1.0], ("body/badge", "frame"): "images/game/countdown_badge.png",
                      ("body/label", "scale"): [0.62, 0.62]}}
    tl = gem_timeline(c, extra, gem_scale=0.84)
    tl.anim("tick", 24, {
        ("body/badge", "scale"): [(0, [1.0, 1.0], "sineOut"), (6, [1.4, 1.4], "backOut"), (24, [1.0, 1.0])],
        ("body/label", "scale"): [(0, [0.62, 0.62], "sineOut"), (6, [0.9, 0.9], "backOut"), (24, [0.62, 0.62])],
        ("body/ring", "rotation"): [(0, 0, "backOut"), (10, 30), (24, 30)],
    })
    tl.anim("urgent", 30, {
        ("body/badge", "frame"): [(0, "images/game/countdown_badge_urgent.png"),
                                  (30, "images/game/countdown_badge_urgent.png")],
        ("body/badge", "scale"): loop_keys([[1.0, 1.0], [1.18, 1.18]], 30),
        ("body/label", "scale"): loop_keys([[0.62, 0.62], [0.74, 0.74]], 30),
        ("body/ring", "color"): loop_keys([[255, 255, 255], [255, 140, 120]], 30),
        ("body/ring", "rotation"): loop_keys([-4, 4], 30),
    })
    body = gem_body(c, extra_back=[ring], extra_front=[badge, label], gem_scale=0.84)
    write(out, "elems/countdown_%d.csb" % c, node("Node", "root", children=[body]), tl)


def moss(out):
    """"normal": the carpet breathes and its sprigs sway; "spread": moss grows into the
    cell from nothing, sprigs popping up one after another; "clear": it shrivels away."""
    tufts = [((24, 100), -20), ((104, 98), 15), ((100, 26), 30), ((26, 30), -35)]
    kids = [sprite("moss", "images/game/moss.png", (64, 64))]
    for k, (pos, rot) in enumerate(tufts):
        kids.append(sprite("tuft%d" % (k + 1), "images/game/moss_tuft.png", pos, rotation=rot))
    body = node("Node", "body", size=[128, 128], anchor=[0.5, 0.5], children=kids)
    tl = Timeline()
    tl.define("body/moss", "scale", [1.0, 1.0])
    tl.define("body/moss", "opacity", 255)
    for k, (pos, rot) in enumerate(tufts):
        p = "body/tuft%d" % (k + 1)
        tl.define(p, "rotation", rot)
        tl.define(p, "scale", [1.0, 1.0])
        tl.define(p, "position", list(pos))
        tl.define(p, "opacity", 255)
    normal = {("body/moss", "scale"): loop_keys([[1.0, 1.0], [1.02, 1.015]], 240)}
    for k, (pos, rot) in enumerate(tufts):
        sway = 8 if k % 2 else -8
        normal[("body/tuft%d" % (k + 1), "rotation")] = [(0, rot, "sineInOut"), (60 + 10 * k, rot + sway, "sineInOut"),
                                                         (150 + 10 * k, rot - sway / 2, "sineInOut"), (240, rot)]
    tl.anim("normal", 240, normal)
    spread = {("body/moss", "scale"): [(0, [0.15, 0.15], "sineOut"), (20, [1.08, 1.08], "backOut"), (36, [1.0, 1.0])],
              ("body/moss", "opacity"): [(0, 0), (12, 255), (36, 255)]}
    for k in range(len(tufts)):
        p = "body/tuft%d" % (k + 1)
        start = 8 + 5 * k
        spread[(p, "scale")] = [(0, [0.01, 0.01]), (start, [0.01, 0.01], "backOut"), (start + 12, [1.0, 1.0]), (36, [1.0, 1.0])]
    tl.anim("spread", 36, spread)
    clear = {("body/moss", "scale"): [(0, [1.0, 1.0], "sineIn"), (24, [0.3, 0.3])],
             ("body/moss", "opacity"): [(0, 255), (10, 255), (24, 0)]}
    for k, (pos, rot) in enumerate(tufts):
        p = "body/tuft%d" % (k + 1)
        away = [round(64 + (pos[0] - 64) * 1.6, 1), round(64 + (pos[1] - 64) * 1.6 + 10, 1)]
        clear[(p, "position")] = [(0, list(pos), "sineOut"), (24, away)]
        clear[(p, "opacity")] = [(0, 255), (14, 255), (24, 0)]
        clear[(p, "rotation")] = [(0, rot), (24, rot + (90 if k % 2 else -90))]
    tl.anim("clear", 24, clear)
    write(out, "elems/moss.csb", node("Node", "root", children=[body]), tl)


def relic(out):
    """"normal": the urn gleams and rocks gently; "fall_out": it sinks out of the board
    through the exit under it, with a golden flash, and is gone (ends transparent)."""
    body = node("Node", "body", size=[96, 96], anchor=[0.5, 0.5], children=[
        sprite("glow", "images/game/gem_glow.png", (48, 48), opacity=0, scale=[1.3, 1.3], color=[255, 220, 120]),
        sprite("relic", "images/game/relic.png", (48, 48)),
        sprite("shine", "images/effect/spark.png", (34, 62), opacity=0, scale=[0.5, 0.5]),
    ])
    tl = Timeline()
    tl.define("body/glow", "opacity", 0)
    tl.define("body/glow", "scale", [1.3, 1.3])
    tl.define("body/relic", "position", [48, 48])
    tl.define("body/relic", "rotation", 0)
    tl.define("body/relic", "scale", [1.0, 1.0])
    tl.define("body/relic", "opacity", 255)
    tl.define("body/shine", "opacity", 0)
    tl.define("body/shine", "scale", [0.5, 0.5])
    tl.anim("normal", 180, {
        ("body/relic", "rotation"): loop_keys([0, -3, 0, 3], 180),
        ("body/shine", "opacity"): [(0, 0), (100, 0, "sineOut"), (115, 255, "sineIn"), (135, 0), (180, 0)],
        ("body/shine", "scale"): [(0, [0.3, 0.3]), (100, [0.3, 0.3]), (118, [0.9, 0.9]), (135, [0.3, 0.3]),
                                  (180, [0.3, 0.3])],
    })
    tl.anim("fall_out", 40, {
        ("body/relic", "position"): [(0, [48, 48], "sineIn"), (8, [48, 56], "sineIn"), (40, [48, -40])],
        ("body/relic", "scale"): [(0, [1.0, 1.0]), (8, [1.08, 1.08]), (40, [0.7, 0.7])],
        ("body/relic", "opacity"): [(0, 255), (26, 255), (40, 0)],
        ("body/glow", "opacity"): [(0, 0), (6, 255), (28, 0), (40, 0)],
        ("body/glow", "scale"): [(0, [1.0, 1.0]), (10, [1.6, 1.6]), (40, [1.6, 1.6])],
    })
    write(out, "elems/relic.csb", node("Node", "root", children=[body]), tl)


def relic_exit(out):
    """The exit mark of a bottom-row cell: the arch, and chevrons sliding down out of it."""
    kids = [sprite("arch", "images/game/relic_exit.png", (0, 0), scale=[0.81, 0.81]),
            sprite("arrow1", "images/game/relic_arrow.png", (0, -4), opacity=0, scale=[0.7, 0.7]),
            sprite("arrow2", "images/game/relic_arrow.png", (0, -4), opacity=0, scale=[0.7, 0.7])]
    tl = Timeline()
    for k in (1, 2):
        tl.define("arrow%d" % k, "position", [0, -4])
        tl.define("arrow%d" % k, "opacity", 0)
    # each arrow slides down through the opening in its half of the loop, one after the other
    keys = {("arrow1", "position"): [(0, [0, -4], "sineIn"), (30, [0, -34]), (60, [0, -34])],
            ("arrow1", "opacity"): [(0, 0), (6, 255), (30, 0), (60, 0)],
            ("arrow2", "position"): [(0, [0, -4]), (30, [0, -4], "sineIn"), (60, [0, -34])],
            ("arrow2", "opacity"): [(0, 0), (30, 0), (36, 255), (60, 0)]}
    tl.anim("normal", 60, keys)
    write(out, "elems/relic_exit.csb", node("Node", "root", children=kids), tl)


# ---------------------------------------------------------------- effects


def burst_sparks(n, radius, frames, start=2, name="spark", rot0=0.0):
    """Children and keys for n sparks flying outward from the centre."""
    kids, keys, rest = [], {}, {}
    for i in range(n):
        a = rot0 + 2 * math.pi * i / n
        nm = "%s%d" % (name, i + 1)
        kids.append(sprite(nm, "images/effect/spark.png", (0, 0), opacity=0, scale=[0.6, 0.6]))
        end = [round(radius * math.cos(a), 1), round(radius * math.sin(a), 1)]
        rest[(nm, "position")] = [0, 0]
        rest[(nm, "opacity")] = 0
        keys[(nm, "position")] = [(0, [0, 0]), (start, [0, 0], "sineOut"), (frames, end)]
        keys[(nm, "opacity")] = [(0, 0), (start, 255), (frames - 8, 255), (frames, 0)]
    return kids, keys, rest


def effect(out, name, kids, keys, rest, length):
    tl = Timeline()
    for k, v in rest.items():
        tl.define(k[0], k[1], v)
    tl.anim("explode", length, keys)
    write(out, "effects/%s.csb" % name, node("Node", "root", children=kids), tl)


def explode_flame(out, name="explode_flame", reach=1.9, length=54):
    kids = [sprite("flash", "images/effect/flash.png", opacity=0),
            sprite("burst", "images/effect/flame_burst.png", opacity=0, scale=[0.3, 0.3]),
            sprite("ring", "images/effect/ring.png", opacity=0, scale=[0.3, 0.3], color=[255, 200, 80])]
    rest = {("flash", "opacity"): 0, ("flash", "scale"): [1.0, 1.0], ("burst", "opacity"): 0,
            ("burst", "scale"): [0.3, 0.3], ("burst", "rotation"): 0, ("ring", "opacity"): 0, ("ring", "scale"): [0.3, 0.3]}
    keys = {
        ("flash", "opacity"): [(0, 255), (18, 0), (length, 0)],
        ("flash", "scale"): [(0, [1.0, 1.0]), (18, [reach * 1.2, reach * 1.2]), (length, [reach * 1.2, reach * 1.2])],
        ("burst", "opacity"): [(0, 255), (length - 20, 230), (length, 0)],
        ("burst", "scale"): [(0, [0.3, 0.3], "quadOut"), (16, [reach, reach]), (length, [reach * 1.1, reach * 1.1])],
        ("burst", "rotation"): [(0, 0), (length, 40)],
        ("ring", "opacity"): [(0, 255), (26, 0), (length, 0)],
        ("ring", "scale"): [(0, [0.3, 0.3], "sineOut"), (26, [reach * 1.15, reach * 1.15]), (length, [reach * 1.15, reach * 1.15])],
    }
    sk, sks, srest = burst_sparks(8, 64 * reach, 34)
    kids += sk
    keys.update(sks)
    rest.update(srest)
    effect(out, name, kids, keys, rest, length)


def beams(kids, keys, rest, offsets, width_scale, length, delay=0, tone=(255, 250, 220)):
    """Horizontal and vertical beams through the centre (star effects)."""
    for axis in ("h", "v"):
        for j, off in enumerate(offsets):
            nm = "beam_%s%d" % (axis, j + 1)
            pos = [0, off] if axis == "h" else [off, 0]
            kids.append(sprite(nm, "images/effect/beam.png", pos, rotation=0 if axis == "h" else 90, opacity=0,
                               scale=[0.5, width_scale], color=list(tone)))
            rest[(nm, "opacity")] = 0
            rest[(nm, "scale")] = [0.5, width_scale]
            keys[(nm, "opacity")] = [(0, 0), (delay, 255), (length - 14, 255), (length, 0)]
            keys[(nm, "scale")] = [(0, [0.5, width_scale]), (delay, [0.5, width_scale * 1.5], "quadOut"),
                                   (delay + 12, [15.0, width_scale * 1.2], "sineIn"), (length, [15.0, width_scale * 0.2])]


def explode_star(out, name="explode_star", offsets=(0,), width=1.0, length=42, with_burst=False):
    kids = [sprite("flash", "images/effect/flash.png", opacity=0)]
    rest = {("flash", "opacity"): 0, ("flash", "scale"): [0.5, 0.5]}
    keys = {("flash", "opacity"): [(0, 255), (20, 0), (length, 0)],
            ("flash", "scale"): [(0, [0.5, 0.5]), (20, [1.6, 1.6]), (length, [1.6, 1.6])]}
    beams(kids, keys, rest, offsets, width, length)
    if with_burst:
        kids.append(sprite("burst", "images/effect/flame_burst.png", opacity=0, scale=[0.3, 0.3]))
        rest[("burst", "opacity")] = 0
        rest[("burst", "scale")] = [0.3, 0.3]
        keys[("burst", "opacity")] = [(0, 255), (length - 12, 220), (length, 0)]
        keys[("burst", "scale")] = [(0, [0.3, 0.3], "quadOut"), (16, [1.9, 1.9]), (length, [2.0, 2.0])]
    sk, sks, srest = burst_sparks(8, 110, 30, rot0=math.pi / 8)
    kids += sk
    keys.update(sks)
    rest.update(srest)
    effect(out, name, kids, keys, rest, length)


def explode_pieces(out, name, images, n, radius, length, tint=None):
    """Bits (rope pieces, shards) flying out, spinning and falling, with a flash."""
    kids = [sprite("flash", "images/effect/flash.png", opacity=0)]
    rest = {("flash", "opacity"): 0, ("flash", "scale"): [0.4, 0.4]}
    keys = {("flash", "opacity"): [(0, 220), (16, 0), (length, 0)],
            ("flash", "scale"): [(0, [0.4, 0.4]), (16, [1.1, 1.1]), (length, [1.1, 1.1])]}
    for i in range(n):
        a = 2 * math.pi * (i + 0.3) / n
        nm = "bit%d" % (i + 1)
        kw = {"color": tint} if tint else {}
        kids.append(sprite(nm, images[i % len(images)], (0, 0), opacity=0, **kw))
        mid = [round(radius * 0.7 * math.cos(a), 1), round(radius * 0.7 * math.sin(a) + 20, 1)]
        end = [round(radius * math.cos(a), 1), round(radius * math.sin(a) - 40, 1)]
        rest[(nm, "position")] = [0, 0]
        rest[(nm, "opacity")] = 0
        rest[(nm, "rotation")] = 0
        keys[(nm, "position")] = [(0, [0, 0], "sineOut"), (length // 2, mid, "sineIn"), (length, end)]
        keys[(nm, "opacity")] = [(0, 255), (length - 12, 255), (length, 0)]
        keys[(nm, "rotation")] = [(0, 0), (length, 240 if i % 2 else -200)]
    effect(out, name, kids, keys, rest, length)


def cell_effect(out):
    kids = [sprite("flash", "images/effect/cell_flash.png", opacity=0),
            sprite("fire", "images/effect/cell_fire.png", opacity=0),
            sprite("ring", "images/effect/ring.png", opacity=0, scale=[0.3, 0.3])]
    tl = Timeline()
    for n_ in ("flash", "fire", "ring"):
        tl.define(n_, "opacity", 0)
    tl.define("ring", "scale", [0.3, 0.3])
    tl.define("fire", "scale", [0.9, 0.9])
    tl.anim("normal", 1, {})
    tl.anim("disappear", 24, {
        ("ring", "opacity"): [(0, 230), (24, 0)],
        ("ring", "scale"): [(0, [0.3, 0.3], "sineOut"), (24, [0.75, 0.75])],
        ("flash", "opacity"): [(0, 170), (14, 0), (24, 0)],
    })
    tl.anim("fire", 36, {
        ("fire", "opacity"): [(0, 0, "sineOut"), (8, 235), (24, 200, "sineIn"), (36, 0)],
        ("fire", "scale"): [(0, [0.8, 0.8], "sineOut"), (12, [1.08, 1.08]), (36, [1.0, 1.0])],
    })
    write(out, "effects/cell_effect.csb", node("Node", "cell_effect", children=kids), tl)


def board_effect(out):
    """Only a named container: the board takes the child "root" and builds its layers in it."""
    write(out, "effects/board_effect.csb", node("Node", "board_effect", children=[node("Node", "root")]))


def beam_line(out, prefix, c):
    """A beam from the root's origin pointing up, 128 units long; the board rotates it
    towards its target and stretches it by distance / 128."""
    img = "images/effect/lightning.png" if prefix == "hyper_line" else "images/effect/lightning_dark.png"
    col = colour_of(c) if c else [255, 255, 255]
    if prefix == "five_line":
        col = [min(255, int(v * 0.6 + 110)) for v in col]
    kids = [sprite("glow", "images/effect/beam.png", (0, 64), rotation=90, scale=[1.0, 1.2], opacity=150, color=col),
            sprite("bolt", img, (0, 0), anchor=[0.5, 0.0], color=col),
            sprite("bolt2", img, (0, 0), anchor=[0.5, 0.0], flipX=True, opacity=120, color=[255, 255, 255])]
    tl = Timeline()
    tl.define("bolt", "opacity", 255)
    tl.define("bolt", "scale", [1.0, 1.0])
    tl.define("bolt2", "opacity", 120)
    tl.define("glow", "opacity", 150)
    tl.anim("normal", 12, {
        ("bolt", "opacity"): [(0, 255, "step"), (4, 170, "step"), (8, 230, "step"), (12, 255)],
        ("bolt", "scale"): [(0, [1.0, 1.0]), (6, [1.35, 1.0]), (12, [1.0, 1.0])],
        ("bolt2", "opacity"): [(0, 60, "step"), (4, 255, "step"), (8, 120, "step"), (12, 60)],
        ("glow", "opacity"): loop_keys([150, 230], 12, "linear"),
    })
    write(out, "effects/%s_%d.csb" % (prefix, c), node("Node", "root", children=kids), tl)


def booster_hammer(out):
    """Shown at scale 0.4: the hammer swings down onto the piece and a star bursts."""
    kids = [sprite("hammer", "images/booster/hammer.png", (70, 60), anchor=[0.75, 0.25], rotation=40),
            sprite("impact", "images/booster/impact.png", (0, 0), opacity=0, scale=[0.2, 0.2])]
    tl = Timeline()
    tl.define("hammer", "rotation", 40)
    tl.define("hammer", "opacity", 255)
    tl.define("impact", "opacity", 0)
    tl.define("impact", "scale", [0.2, 0.2])
    tl.anim("explode", 42, {
        ("hammer", "rotation"): [(0, 10, "sineOut"), (10, 60, "quadIn"), (18, -30, "sineOut"), (26, -10), (42, -10)],
        ("hammer", "opacity"): [(0, 0), (4, 255), (30, 255), (42, 0)],
        ("impact", "opacity"): [(0, 0), (18, 0), (19, 255), (34, 0), (42, 0)],
        ("impact", "scale"): [(0, [0.2, 0.2]), (18, [0.2, 0.2], "backOut"), (28, [1.3, 1.3]), (42, [1.3, 1.3])],
    })
    write(out, "effects/booster_hammer.csb", node("Node", "root", children=kids), tl)


def booster_glove_select(out):
    kids = [sprite("ring", "images/booster/glove_select.png", (0, 0)),
            sprite("hand", "images/booster/glove_hand.png", (26, 34), scale=[0.7, 0.7])]
    tl = Timeline()
    tl.define("ring", "rotation", 0)
    tl.define("ring", "scale", [1.0, 1.0])
    tl.define("hand", "position", [26, 34])
    tl.anim("normal", 120, {
        ("ring", "rotation"): [(0, 0), (120, 360)],
        ("ring", "scale"): loop_keys([[1.0, 1.0], [1.08, 1.08]], 60),
        ("hand", "position"): loop_keys([[26, 34], [20, 28]], 60),
    })
    write(out, "effects/booster_glove_select.csb", node("Node", "root", children=kids), tl)


BANNER_ANIMS = [("awesome", 90), ("excellent", 90), ("level_complete", 130), ("no_more_swaps", 100),
                ("scrambling", 100), ("game_over", 110)]


def game_scene_effects(out):
    """Full-screen words over the level: each animation pops its banner in the middle
    of the screen and takes it away again; "normal" shows nothing."""
    kids = [sprite("rays", "images/effect/flash.png", (360, 700), opacity=0, scale=[4.0, 2.0])]
    for key, _ in BANNER_ANIMS:
        kids.append(sprite(key, "images/letters/%s.png" % key, (360, 700), opacity=0, scale=[0.2, 0.2]))
    kids += burst_sparks(10, 300, 40, name="star")[0]
    for k in kids[-10:]:
        k["position"] = [360, 700]
    root = node("Node", "GameScene_effects", size=[720, 1280], children=kids)
    tl = Timeline()
    tl.define("rays", "opacity", 0)
    tl.define("rays", "scale", [4.0, 2.0])
    for key, _ in BANNER_ANIMS:
        tl.define(key, "opacity", 0)
        tl.define(key, "scale", [0.2, 0.2])
        tl.define(key, "position", [360, 700])
    _, skeys, srest = burst_sparks(10, 300, 40, name="star")
    for (nm, prop), v in srest.items():
        tl.define(nm, prop, [360, 700] if prop == "position" else v)
    tl.anim("normal", 10, {})
    for key, length in BANNER_ANIMS:
        keys = {}
        if key == "game_over":
            keys[(key, "position")] = [(0, [360, 1150], "bounceOut"), (34, [360, 700]), (length, [360, 700])]
            keys[(key, "scale")] = [(0, [1.0, 1.0]), (length, [1.0, 1.0])]
        else:
            keys[(key, "scale")] = [(0, [0.2, 0.2], "backOut"), (18, [1.15, 1.15], "sineInOut"), (30, [1.0, 1.0]),
                                    (length - 16, [1.0, 1.0], "sineIn"), (length, [1.3, 1.3])]
        keys[(key, "opacity")] = [(0, 0), (8, 255), (length - 16, 255), (length, 0)]
        keys[("rays", "opacity")] = [(0, 0), (10, 170), (length - 16, 120), (length, 0)]
        keys[("rays", "scale")] = [(0, [2.0, 1.0]), (20, [5.0, 2.5]), (length, [5.5, 2.7])]
        if key in ("awesome", "excellent", "level_complete"):
            for (nm, prop), ks in skeys.items():
                if prop == "position":
                    ks = [(f, [v[0] + 360, v[1] + 700]) + tuple(rest) for f, v, *rest in ks]
                keys[(nm, prop)] = ks
        tl.anim(key, length, keys)
    write(out, "effects/GameScene_effects.csb", root, tl)


def main(out):
    for c in range(1, 8):
        primary_gem(out, c)
        flame_gem(out, c)
        star_gem(out, c)
        tied_gem(out, c)
        butterfly(out, c)
    hypercube(out)
    darksphere(out)
    blackhole(out)
    for k in (1, 2, 3):
        crystal(out, k)
    gold(out)
    for kind in ("l2r", "ccw", "cw"):
        conveyer(out, kind)
    for c in range(1, 8):
        countdown_gem(out, c)
    moss(out)
    relic(out)
    relic_exit(out)
    butterfly_out(out)
    block_manual_bg(out)
    board_effect(out)
    cell_effect(out)
    explode_flame(out)
    explode_flame(out, "explode_bigflame", reach=3.1, length=64)
    explode_star(out)
    explode_star(out, "explode_flamestar", offsets=(0,), width=3.2, length=60, with_burst=True)
    explode_star(out, "explode_bigstar", offsets=(-78, 0, 78), width=1.1, length=48)
    explode_pieces(out, "explode_tied", ["images/effect/rope_bit.png"], 6, 70, 36)
    explode_pieces(out, "explode_crystal", ["images/effect/shard_1.png", "images/effect/shard_2.png",
                                            "images/effect/shard_3.png"], 8, 80, 36)
    explode_pieces(out, "explode_moss", ["images/game/moss_tuft.png"], 7, 75, 36)
    for c in range(0, 8):
        beam_line(out, "hyper_line", c)
        beam_line(out, "five_line", c)
    booster_hammer(out)
    booster_glove_select(out)
    game_scene_effects(out)


if __name__ == "__main__":
    main(sys.argv[1])
