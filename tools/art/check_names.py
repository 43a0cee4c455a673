"""Checks the generated assets against tools/art/asset_names.txt and against themselves.

    check_names.py ASSETS_DIR

For every listed name under the generated folders (images/, elems/, effects/, fonts/,
sounds/): the file exists and parses, listed frames are in their sheet, listed children
and animations are in their layout. Also: every image a generated layout names is a
sheet frame or a file, every sheet's frames lie inside its texture, every particle file's
texture exists. Names under scene/, texts/ and the level pack are made by others and
are only counted. Exits non-zero with one line per problem.
"""
import json
import os
import plistlib
import struct
import sys

GENERATED = ("images/", "elems/", "effects/", "fonts/", "sounds/")
HERE = os.path.dirname(os.path.abspath(__file__))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    return struct.unpack(">II", head[16:24])


def rect(text):
    nums = [int(float(v)) for v in text.replace("{", " ").replace("}", " ").replace(",", " ").split()]
    return nums


def find_path(root, path):
    """A node named by the last component of path, under the nodes named by the others."""
    names = path.split("/")

    def walk(n):
        yield n
        for c in n.get("children", []):
            yield from walk(c)

    cands = [root]
    for name in names:
        nxt = []
        for c in cands:
            for d in walk(c):
                if d is not c and d.get("name") == name:
                    nxt.append(d)
        if not nxt:
            return None
        cands = nxt
    return cands[0]


def main(root):
    problems = []
    frames = {}
    sheets = {}
    others = 0
    lines = [l.rstrip("\n") for l in open(os.path.join(HERE, "asset_names.txt"), encoding="utf-8")]
    # load every sheet first so that frame and image references can be checked
    for dirpath, _, files in os.walk(os.path.join(root, "images")):
        for fn in files:
            if fn.endswith(".plist"):
                p = os.path.join(dirpath, fn)
                rel = os.path.relpath(p, root)
                try:
                    with open(p, "rb") as f:
                        d = plistlib.load(f)
                    tex = os.path.join(os.path.dirname(p), d["metadata"]["textureFileName"])
                    tw, th = png_size(tex)
                    if rect(d["metadata"]["size"]) != [tw, th]:
                        problems.append("%s: metadata size differs from the texture" % rel)
                    if tw > 2048 or th > 2048:
                        problems.append("%s: texture larger than 2048" % rel)
                    for name, fr in d["frames"].items():
                        x, y, w, h = rect(fr["frame"])
                        if fr["rotated"]:
                            w, h = h, w
                        if x < 0 or y < 0 or x + w > tw or y + h > th:
                            problems.append("%s: frame %s outside the texture" % (rel, name))
                        frames[name] = rel
                    sheets[rel] = set(d["frames"])
                except Exception as e:  # noqa: BLE001 - report and go on
                    problems.append("%s: %s" % (rel, e))
    layouts = {}
    for line in lines:
        if not line.strip() or line.startswith("#"):
            continue
        parts = line.split(" ", 2)
        name = parts[0]
        if not name.startswith(GENERATED):
            others += 1
            continue
        p = os.path.join(root, name)
        if not os.path.exists(p):
            problems.append("%s: missing" % name)
            continue
        if len(parts) == 1:
            try:
                if name.endswith(".csb"):
                    layouts[name] = json.load(open(p, encoding="utf-8"))
                elif name.endswith(".fnt"):
                    text = open(p, encoding="utf-8").read()
                    page = text.split('file="', 1)[1].split('"', 1)[0]
                    if not os.path.exists(os.path.join(os.path.dirname(p), page)):
                        problems.append("%s: page %s missing" % (name, page))
                    ids = {int(l.split("id=", 1)[1].split()[0]) for l in text.splitlines() if l.startswith("char ")}
                    if not set(range(32, 127)) <= ids:
                        problems.append("%s: does not cover ASCII 32..126" % name)
                elif name.endswith(".plist") and name.startswith("effects/"):
                    with open(p, "rb") as f:
                        d = plistlib.load(f)
                    if not os.path.exists(os.path.join(os.path.dirname(p), d["textureFileName"])):
                        problems.append("%s: texture missing" % name)
                elif name.endswith(".mp3"):
                    head = open(p, "rb").read(3)
                    if head != b"ID3" and not (head[0] == 0xFF and head[1] & 0xE0 == 0xE0):
                        problems.append("%s: not an MP3" % name)
                elif name.endswith(".ogg"):
                    if open(p, "rb").read(4) != b"OggS":
                        problems.append("%s: not an Ogg file" % name)
                elif name.endswith(".png"):
                    png_size(p)
            except Exception as e:  # noqa: BLE001
                problems.append("%s: %s" % (name, e))
            continue
        kind, what = parts[1], parts[2]
        if kind == "frame":
            if what not in sheets.get(name, set()):
                problems.append("%s: no frame %s" % (name, what))
            if not os.path.exists(os.path.join(root, what)):
                problems.append("%s: no image file for frame %s" % (name, what))
        elif kind in ("child", "anim"):
            doc = layouts.get(name) or json.load(open(p, encoding="utf-8"))
            if kind == "child" and find_path(doc["root"], what) is None:
                problems.append("%s: no child %s" % (name, what))
            if kind == "anim" and what not in {a["name"] for a in doc.get("timeline", {}).get("animations", [])}:
                problems.append("%s: no animation %s" % (name, what))
    # every image and font a generated layout uses exists; every track names a node
    for dirname in ("elems", "effects"):
        for fn in sorted(os.listdir(os.path.join(root, dirname))):
            if not fn.endswith(".csb"):
                continue
            rel = dirname + "/" + fn
            doc = json.load(open(os.path.join(root, rel), encoding="utf-8"))

            def walk(n):
                yield n
                for c in n.get("children", []):
                    yield from walk(c)

            for n in walk(doc["root"]):
                for key in ("image", "font", "file"):
                    v = n.get(key)
                    if v and v not in frames and not os.path.exists(os.path.join(root, v)):
                        problems.append("%s: node %s names %s, which does not exist" % (rel, n.get("name"), v))
            tl = doc.get("timeline")
            if tl:
                for tr in tl["tracks"]:
                    if tr["node"] and find_path(doc["root"], tr["node"]) is None:
                        problems.append("%s: track for missing node %s" % (rel, tr["node"]))
                    fs = [f["frame"] for f in tr["frames"]]
                    if any(b <= a for a, b in zip(fs, fs[1:])) or (fs and fs[-1] > tl["duration"]):
                        problems.append("%s: key frames of %s out of order or range" % (rel, tr["node"]))
    for p in problems:
        print("check_names: " + p)
    print("check_names: %d problems; %d names are made by others (scene layouts, level pack, texts)"
          % (len(problems), others))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
