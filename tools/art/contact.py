"""A contact sheet of the pieces, for docs/art.md: every gem colour and special, the
butterflies, and every obstacle, drawn from the generated frames over floor tiles.

    contact.py ASSETS_DIR OUT.png
"""
import os
import sys

import cairo

CELL = 96


def main(root, out):
    def img(name):
        return cairo.ImageSurface.create_from_png(os.path.join(root, name))

    rows = [
        ["images/game/PrimaryGems_%d.png" % c for c in range(1, 8)],
        ["images/game/SkyGem_1.png"] + ["images/game/SkyGems_%d.png" % c for c in range(2, 8)],
        [("images/game/flame_aura.png", "images/game/PrimaryGems_%d.png" % c) for c in range(1, 8)],
        [("images/game/PrimaryGems_%d.png" % c, "images/game/star_rays.png") for c in range(1, 8)],
        [("images/game/PrimaryGems_%d.png" % c, "images/game/tie_ropes.png") for c in range(1, 8)],
        ["images/butterfly/butterfly_%d.png" % c for c in range(1, 8)],
        ["images/hypercube/hypercube.png", "images/darksphere/darksphere.png",
         ("images/game/blackhole.png", "images/game/blackhole_swirl.png"), "images/game/pocket.png",
         "images/gold/gold_raw.png", "images/gold/gold_lead.png", "images/gold/gold_gold.png"],
        ["images/game/rock%d.png" % i for i in range(1, 6)] + ["images/board/cloud_puff.png",
                                                               "images/conveyer/belt_straight.png"],
        ["images/game/crystal%d.png" % i for i in range(1, 4)] + ["images/game/wall%d.png" % i for i in range(1, 4)] +
        ["images/butterfly/exit.png"],
    ]
    cols = max(len(r) for r in rows)
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, cols * CELL, len(rows) * CELL)
    cr = cairo.Context(s)
    cr.set_source_rgb(0.16, 0.13, 0.24)
    cr.paint()
    tiles = [img("images/board/tile1.png"), img("images/board/tile2.png")]
    for r, row in enumerate(rows):
        for c in range(cols):
            t = tiles[(r + c) % 2]
            cr.save()
            cr.translate(c * CELL, r * CELL)
            cr.scale(CELL / t.get_width(), CELL / t.get_height())
            cr.set_source_surface(t, 0, 0)
            cr.paint_with_alpha(0.63 if (r + c) % 2 else 0.2)
            cr.restore()
        for c, item in enumerate(row):
            for name in (item if isinstance(item, tuple) else (item,)):
                im = img(name)
                k = (CELL - 6) / max(im.get_width(), im.get_height())
                if "hypercube" in name:
                    k *= 1.4
                cr.save()
                cr.translate(c * CELL + CELL / 2, r * CELL + CELL / 2)
                cr.scale(k, k)
                cr.set_source_surface(im, -im.get_width() / 2, -im.get_height() / 2)
                cr.paint()
                cr.restore()
    s.write_to_png(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
