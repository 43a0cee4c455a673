"""Draws generated layout files at chosen frames, for looking at them while making art.

    preview.py ASSETS_DIR OUT.png FILE.csb[@ANIM] ...

Each file is drawn in one row at eight frames spread over the named animation (the
first animation when none is named). Only what the generated files use is supported:
Node, Sprite and TextBMFont (drawn as a small box), position, anchor, size, scale,
rotation, opacity, colour, visible, flipX, and linear key frames (eases are ignored).
"""
import json
import math
import os
import sys

import cairo

CELL = 200


def load_image(root, name, cache={}):
    if name not in cache:
        p = os.path.join(root, name)
        cache[name] = cairo.ImageSurface.create_from_png(p) if os.path.exists(p) else None
    return cache[name]


def lerp(a, b, t):
    if isinstance(a, list):
        return [x + (y - x) * t for x, y in zip(a, b)]
    if isinstance(a, bool) or isinstance(a, str):
        return a
    return a + (b - a) * t


def value_at(frames, f):
    if f <= frames[0]["frame"]:
        return frames[0]["value"]
    for k0, k1 in zip(frames, frames[1:]):
        if k0["frame"] <= f <= k1["frame"]:
            if k0.get("ease") == "step" or k1["frame"] == k0["frame"]:
                return k0["value"] if f < k1["frame"] else k1["value"]
            return lerp(k0["value"], k1["value"], (f - k0["frame"]) / (k1["frame"] - k0["frame"]))
    return frames[-1]["value"]


def draw_node(cr, root, n, props, path, alpha):
    def get(key, default):
        return props.get((path, key), n.get(key, default))

    if not get("visible", True):
        return
    cr.save()
    x, y = get("position", [0, 0])
    cr.translate(x, y)
    cr.rotate(-math.radians(get("rotation", 0)))  # y is up here, rotation is clockwise
    sx, sy = get("scale", [1, 1])
    cr.scale(sx, sy)
    a = alpha * get("opacity", 255) / 255.0
    t = n["type"]
    img = load_image(root, n["image"]) if t == "Sprite" else None
    if t == "Sprite" and img is not None:
        w, h = img.get_width(), img.get_height()
    else:
        w, h = n.get("size", [0, 0])
    ax, ay = n.get("anchor", [0.5, 0.5] if t not in ("Node",) else [0, 0])
    cr.translate(-ax * w, -ay * h)
    if img is not None:
        cr.save()
        cr.translate(0, h)
        cr.scale(1, -1)
        if n.get("flipX"):
            cr.translate(w, 0)
            cr.scale(-1, 1)
        cr.set_source_surface(img, 0, 0)
        col = get("color", [255, 255, 255])
        cr.paint_with_alpha(a)
        if col != [255, 255, 255]:
            cr.set_operator(cairo.OPERATOR_MULTIPLY)
            cr.set_source_rgba(col[0] / 255, col[1] / 255, col[2] / 255, a)
            cr.mask_surface(img, 0, 0)
            cr.set_operator(cairo.OPERATOR_OVER)
        cr.restore()
    elif t == "TextBMFont":
        cr.rectangle(-10, -8, 20, 16)
        cr.set_source_rgba(1, 1, 1, a)
        cr.fill()
    kids = sorted(enumerate(n.get("children", [])), key=lambda e: (e[1].get("z", 0), e[0]))
    for _, c in kids:
        draw_node(cr, root, c, props, (path + "/" if path else "") + c.get("name", ""), a)
    cr.restore()


def main():
    root, out = sys.argv[1], sys.argv[2]
    files = sys.argv[3:]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, CELL * 8, CELL * len(files))
    cr = cairo.Context(s)
    cr.set_source_rgb(0.3, 0.28, 0.4)
    cr.paint()
    for row, entry in enumerate(files):
        fname, _, anim = entry.partition("@")
        doc = json.load(open(os.path.join(root, fname)))
        tl = doc.get("timeline", {"animations": [], "tracks": []})
        rng = next((a for a in tl["animations"] if a["name"] == anim), tl["animations"][0] if tl["animations"] else
                   {"start": 0, "end": 0})
        for col in range(8):
            f = rng["start"] + (rng["end"] - rng["start"]) * col / 7.0
            props = {(tr["node"], tr["property"]): value_at(tr["frames"], f) for tr in tl["tracks"]}
            cr.save()
            cr.rectangle(col * CELL, row * CELL, CELL, CELL)
            cr.clip()
            cr.translate(col * CELL + CELL / 2, row * CELL + CELL / 2)
            cr.scale(1, -1)
            r = doc["root"]
            if r.get("size") == [720, 1280]:
                cr.scale(0.25, 0.25)
                cr.translate(-360, -700)
            # the game places the detached body at the origin; do the same
            body = next((c for c in r.get("children", []) if c.get("name") == "body"), None)
            if body is not None:
                draw_node(cr, root, dict(body, position=[0, 0]), props, "body", 1.0)
            else:
                draw_node(cr, root, dict(r, position=[0, 0]) if r.get("size") != [720, 1280] else r, props, "", 1.0)
            cr.restore()
    s.write_to_png(out)


if __name__ == "__main__":
    main()
