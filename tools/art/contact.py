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
        [("images/game/countdown_ring.png", ("images/game/PrimaryGems_%d.png" % c, 0.84),
          ("images/game/countdown_badge.png", 0.45, 0.25, 0.25)) for c in range(1, 8)],
        ["images/game/moss.png", ("images/game/moss.png", ("images/game/PrimaryGems_5.png", 0.82)),
         "images/game/relic.png", "images/game/relic_exit.png",
         ("images/game/relic_exit.png", ("images/game/relic.png", 0.82)),
         ("images/game/countdown_ring.png", ("images/game/PrimaryGems_2.png", 0.84),
          ("images/game/countdown_badge_urgent.png", 0.45, 0.25, 0.25))],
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
            for part in (item if isinstance(item, tuple) else (item,)):
                # a part is a name, or (name, scale[, dx, dy]): drawn smaller, off centre
                name, scale, dx, dy = (part, 1.0, 0, 0) if isinstance(part, str) else (tuple(part) + (0, 0))[:4]
                im = img(name)
                k = (CELL - 6) / max(im.get_width(), im.get_height()) * scale
                if "hypercube" in name:
                    k *= 1.4
                cr.save()
                cr.translate(c * CELL + CELL / 2 + dx * CELL, r * CELL + CELL / 2 + dy * CELL)
                cr.scale(k, k)
                cr.set_source_surface(im, -im.get_width() / 2, -im.get_height() / 2)
                cr.paint()
                cr.restore()
    s.write_to_png(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
