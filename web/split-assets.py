#!/usr/bin/env python3
"""Splits the asset folder into the web page's two packages.

    split-assets.py ASSETS RULES FIRST_DIR LATE_DIR    both folders, and the manifest
    split-assets.py ASSETS RULES --manifest FILE       the manifest only

RULES (web/first-package.txt) says what the title screen needs. Every picture (*.png) and
every sound (under sounds/) that the rules do not keep goes into the second package (LATE_DIR),
which the page fetches after the title's first frame; every other file goes into the first
(FIRST_DIR), with the manifest of the second, late-assets.txt: one asset name a line, a
picture followed by a tab, its width, a tab and its height (the game makes its sprites from
these before the pixels arrive; names may hold spaces). The folders are written afresh as hard links (copies where links fail).
"""
import json
import os
import plistlib
import shutil
import struct
import sys
from pathlib import Path

MANIFEST = "late-assets.txt"
SOUNDS = "sounds/"


def fail(message):
    sys.exit(f"split-assets: {message}")


def png_size(path):
    head = path.read_bytes()[:24]
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(f"{path}: not a PNG")
    return struct.unpack(">II", head[16:24])


def sheet_pictures(assets):
    """Frame name -> the picture of the sheet that holds it, for every sprite sheet."""
    frames = {}
    for plist in sorted(assets.rglob("*.plist")):
        try:
            doc = plistlib.loads(plist.read_bytes())
        except Exception:  # noqa: BLE001  (particle files and the like are no sheets)
            continue
        if not isinstance(doc, dict) or not isinstance(doc.get("frames"), dict):
            continue
        meta = doc.get("metadata") or {}
        texture = meta.get("realTextureFileName") or meta.get("textureFileName")
        folder = plist.parent.relative_to(assets).as_posix()
        prefix = "" if folder == "." else folder + "/"
        picture = prefix + texture if texture else plist.relative_to(assets).with_suffix(
            ".png").as_posix()
        for name in doc["frames"]:
            frames.setdefault(name, picture)
    return frames


def layout_pictures(layout):
    """Every text value naming a .png anywhere in a layout's JSON tree."""
    found = set()

    def visit(value):
        if isinstance(value, dict):
            for item in value.values():
                visit(item)
        elif isinstance(value, list):
            for item in value:
                visit(item)
        elif isinstance(value, str) and value.endswith(".png"):
            found.add(value)

    visit(json.loads(layout.read_text()))
    return found


def first_package_keeps(assets, rules):
    """The pictures and sounds the rules keep in the first package, and folders kept whole."""
    files, folders = set(), []
    frames = None
    for number, line in enumerate(rules.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        kind, _, name = line.partition(" ")
        name = name.strip()
        if kind == "layout":
            if not (assets / name).is_file():
                fail(f"{rules}:{number}: no layout {name}")
            if frames is None:
                frames = sheet_pictures(assets)
            for picture in layout_pictures(assets / name):
                if picture in frames:
                    files.add(frames[picture])
                elif (assets / picture).is_file():
                    files.add(picture)
                else:
                    fail(f"{name} names {picture}: no sheet frame or file of that name")
        elif kind == "keep":
            if name.endswith("/"):
                if not (assets / name).is_dir():
                    fail(f"{rules}:{number}: no folder {name}")
                folders.append(name)
            elif (assets / name).is_file():
                files.add(name)
            else:
                fail(f"{rules}:{number}: no file {name}")
        else:
            fail(f"{rules}:{number}: not \"layout NAME\" or \"keep PATH\": {line}")
    return files, folders


def split(assets, rules):
    """(first, late): asset names of the two packages, sorted."""
    keep, folders = first_package_keeps(assets, rules)
    first, late = [], []
    for path in sorted(p for p in assets.rglob("*") if p.is_file()):
        name = path.relative_to(assets).as_posix()
        if name == MANIFEST:
            fail(f"{name} is written by this script; it cannot be an asset")
        movable = name.endswith(".png") or name.startswith(SOUNDS)
        kept = name in keep or any(name.startswith(f) for f in folders)
        (late if movable and not kept else first).append(name)
    return first, late


def manifest(assets, late):
    lines = ["# The files of the web page's second package, fetched after the title's first",
             "# frame (written by web/split-assets.py). NAME, or NAME.png TAB WIDTH TAB HEIGHT."]
    for name in late:
        if name.endswith(".png"):
            width, height = png_size(assets / name)
            lines.append(f"{name}\t{width}\t{height}")
        else:
            lines.append(name)
    return "\n".join(lines) + "\n"


def place(assets, names, folder):
    if folder.exists():
        shutil.rmtree(folder)
    for name in names:
        target = folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        try:
            os.link(assets / name, target)
        except OSError:
            shutil.copyfile(assets / name, target)


def main():
    args = sys.argv[1:]
    if len(args) != 4:
        sys.exit(__doc__)
    assets, rules = Path(args[0]), Path(args[1])
    first, late = split(assets, rules)
    text = manifest(assets, late)
    if args[2] == "--manifest":
        Path(args[3]).write_text(text)
        return
    first_dir, late_dir = Path(args[2]), Path(args[3])
    place(assets, first, first_dir)
    place(assets, late, late_dir)
    (first_dir / MANIFEST).write_text(text)
    size = lambda names: sum((assets / n).stat().st_size for n in names) / (1 << 20)  # noqa: E731
    print(f"split-assets: first package {len(first)} files, {size(first):.2f} MB; "
          f"second {len(late)} files, {size(late):.2f} MB")


if __name__ == "__main__":
    main()
