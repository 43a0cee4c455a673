#!/usr/bin/env python3
"""Completes the web page's folder after the game is linked into it.

    finish-page.py [--test-page] WEB_SOURCE_DIR OUT_DIR

Copies the pages (index.html, the level editor's editor.html, the manifest), draws the home-screen icons, takes the build
folder's path out of gemlore.js and writes the service worker with the list of files to keep
offline and a version made from their contents, so every changed build is a new version for
the browsers that have the old one.

The pages' lines between "@test-page-begin" and "@test-page-end" (the browser tests'
parameters) stay only with --test-page; a published page has none of them. "@LATE_SIZE@"
becomes the second package's size in bytes (its download's progress is measured against it).
"""
import hashlib
import json
import math
import shutil
import struct
import sys
import zlib
from pathlib import Path

PAGE_FILES = ["index.html", "editor.html", "manifest.webmanifest"]
GAME_FILES = ["gemlore.js", "gemlore.wasm", "gemlore.data", "gemlore-late.js", "gemlore-late.data"]
ICONS = {"icon-192.png": 192, "icon-512.png": 512}


def png(width, height, pixel):
    """A PNG of RGBA rows from pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(size):
    """A gold gem (a rhombus with a lit upper half) on the game's dark blue."""
    def pixel(x, y):
        u = (x + 0.5) / size - 0.5
        v = (y + 0.5) / size - 0.5
        d = abs(u) / 0.32 + abs(v) / 0.40
        if d > 1:
            return (16, 16, 28, 255)
        light = 1.0 - 0.35 * max(0.0, v / 0.40) + 0.25 * max(0.0, -u / 0.32) * (v < 0)
        edge = 0.8 if d > 0.9 else 1.0
        k = max(0.0, min(1.0, light * edge))
        return (int(240 * k), int(192 * k), int(64 * k), 255)
    return png(size, size, pixel)


def page_text(text, test_page, late_size, name="index.html"):
    """A page (index.html, editor.html) as this page has it: the test block kept (without its
    marks) or left out."""
    lines, inside = [], False
    for number, line in enumerate(text.splitlines(keepends=True), 1):
        if "@test-page-begin" in line:
            if inside:
                sys.exit(f"finish-page: {name}:{number}: a test block inside another")
            inside = True
        elif "@test-page-end" in line:
            if not inside:
                sys.exit(f"finish-page: {name}:{number}: a test block's end without its start")
            inside = False
        elif test_page or not inside:
            lines.append(line)
    if inside:
        sys.exit(f"finish-page: {name}: a test block without its end")
    return "".join(lines).replace("@LATE_SIZE@", str(late_size))


def main():
    args = sys.argv[1:]
    test_page = "--test-page" in args
    args = [a for a in args if a != "--test-page"]
    if len(args) != 2:
        sys.exit(__doc__)
    source, out = Path(args[0]), Path(args[1])
    out.mkdir(parents=True, exist_ok=True)
    late = out / "gemlore-late.data"
    late_size = late.stat().st_size if late.exists() else 0
    for name in PAGE_FILES:
        if name.endswith(".html"):
            (out / name).write_text(
                page_text((source / name).read_text(), test_page, late_size, name))
        else:
            shutil.copyfile(source / name, out / name)
    for name, size in ICONS.items():
        if not (out / name).exists():
            (out / name).write_bytes(icon(size))
    files = PAGE_FILES + GAME_FILES + list(ICONS)
    missing = [f for f in files if not (out / f).exists()]
    if missing:
        sys.exit("finish-page: missing " + ", ".join(missing))
    # The linker names the first package by its path in the build; the page needs only its
    # name (and a published page should not show where it was built).
    loader = out / "gemlore.js"
    code = loader.read_text()
    folder = str(out.resolve()) + "/"
    if folder in code:
        loader.write_text(code.replace(folder, ""))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    worker = (source / "sw.js").read_text()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker)


if __name__ == "__main__":
    main()
