"""The game's icon, drawn from its own gems: a purple tile (the colours of the in-level top
bar) with the magenta, green and blue gems of the board on it.

    icon.py OUT_DIR

writes OUT_DIR/hicolor/SIZExSIZE/apps/gemlore.png for the desktop's sizes, the scalable
OUT_DIR/hicolor/scalable/apps/gemlore.svg, and the window's icon OUT_DIR/icon.png (256 px).
Everything is drawn as vectors, so each size is drawn at its own size, not scaled down.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import gems  # noqa: E402
from draw import linear, radial, rounded_rect  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def draw_icon(cr, size):
    s = size / 512.0
    cr.save()
    cr.scale(s, s)
    # The tile: rounded, a purple gradient, a gold rim as round the board.
    rounded_rect(cr, 16, 16, 480, 480, 96)
    cr.set_source(linear(0, 16, 0, 496, [(0, (122, 58, 190), 1), (1, (58, 22, 104), 1)]))
    cr.fill_preserve()
    cr.set_line_width(14)
    cr.set_source(linear(0, 16, 0, 496, [(0, (255, 226, 150), 1), (1, (214, 150, 60), 1)]))
    cr.stroke()
    cr.set_source(radial(256, 200, 10, 256, 256, 300, [(0, (255, 255, 255), 0.25),
                                                      (1, (255, 255, 255), 0)]))
    rounded_rect(cr, 23, 23, 466, 466, 90)
    cr.fill()
    if size <= 24:
        # Small sizes show one gem: three would blur together.
        gems.draw_gem(cr, 1, 256, 262, 190)
    else:
        gems.draw_gem(cr, 2, 158, 350, 104)
        gems.draw_gem(cr, 3, 360, 346, 108)
        gems.draw_gem(cr, 1, 256, 178, 128)
    cr.restore()


def write_png(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    draw_icon(cairo.Context(surf), size)
    surf.write_to_png(path)


def main():
    out = sys.argv[1]
    for size in SIZES:
        write_png(os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps", "gemlore.png"), size)
    svg_path = os.path.join(out, "hicolor", "scalable", "apps", "gemlore.svg")
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    svg = cairo.SVGSurface(svg_path, 512, 512)
    draw_icon(cairo.Context(svg), 512)
    svg.finish()
    write_png(os.path.join(out, "icon.png"), 256)


if __name__ == "__main__":
    main()
