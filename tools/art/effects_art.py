"""Effect sprites (flashes, rings, sparks, flames, beams, shards, the booster hammer), the
banner words of the in-level effects, particle textures and the large pictures: the
in-level background, the title screen, the game logo and the level map segments.
"""
import math

import cairo

import gems
import ui
from draw import (GEM_COLOURS, c01, mix, lighten, darken, surface, linear, radial, regular_polygon,
                  star_points, poly_path, circle, rounded_rect, paint, paint_scaled, with_shadow,
                  with_glow, soft_dot, blur, rng, fancy_text, text_path)


def ring(size=128, colour=(255, 255, 255), width=0.08):
    s, cr = surface(size, size)
    c = size / 2
    cr.arc(c, c, size * 0.4, 0, 2 * math.pi)
    cr.set_line_width(size * width)
    cr.set_source_rgba(*c01(colour))
    cr.stroke()
    return blur(s, 3)


def spark(size=32):
    s, cr = surface(size, size)
    c = size / 2
    poly_path(cr, star_points(c, c, c, c * 0.18, 4))
    cr.set_source_rgba(1, 1, 1, 1)
    cr.fill()
    paint(cr, soft_dot(size, (255, 255, 255), 0.05, 0.8))
    return s


def flame_burst(size=128, seed=3):
    s, cr = surface(size, size)
    paint(cr, gems.flame_aura(size, seed))
    cr.set_source(radial(size / 2, size / 2, 0, size / 2, size / 2, size * 0.35, [(0, (255, 255, 230), 1),
                                                                                  (1, (255, 200, 80), 0)]))
    cr.paint()
    return s


def beam(w=128, h=40, colour=(255, 250, 220)):
    """A horizontal beam of light with soft ends and a bright core (stretched by effects)."""
    s, cr = surface(w, h)
    cr.set_source(linear(0, 0, 0, h, [(0, colour, 0), (0.35, colour, 0.7), (0.5, (255, 255, 255), 1),
                                      (0.65, colour, 0.7), (1, colour, 0)]))
    cr.paint()
    m, mcr = surface(w, h)
    mcr.set_source(linear(0, 0, w, 0, [(0, (255, 255, 255), 0), (0.15, (255, 255, 255), 1), (0.85, (255, 255, 255), 1),
                                       (1, (255, 255, 255), 0)]))
    mcr.paint()
    out, ocr = surface(w, h)
    ocr.set_source_surface(s)
    ocr.mask_surface(m)
    return out


def lightning(w=48, h=128, seed=9, core=(255, 255, 255), glow=(255, 255, 255)):
    """A vertical bolt from the bottom centre to the top (white, tinted by the layout)."""
    R = rng(seed)
    s, cr = surface(w, h)
    pts = [(w / 2, h)]
    for i in range(1, 8):
        pts.append((w / 2 + R.uniform(-w * 0.28, w * 0.28), h - h * i / 8))
    pts.append((w / 2, 0))
    for width, col, a in ((10, glow, 0.35), (5, glow, 0.8), (2.2, core, 1)):
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        cr.set_line_width(width)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.set_source_rgba(*c01(col, a))
        cr.stroke()
    return blur(s, 0.8) if False else s


def shard(k, size=40):
    R = rng(600 + k)
    s, cr = surface(size, size)
    c = size / 2
    pts = [(c + R.uniform(-4, 4), 3), (size - 6, c + R.uniform(-6, 6)), (c + R.uniform(-5, 5), size - 3),
           (6 + R.uniform(0, 6), c + R.uniform(-8, 8))]
    poly_path(cr, pts)
    cr.set_source(linear(0, 0, size, size, [(0, (240, 250, 255), 0.95), (1, (120, 190, 255), 0.9)]))
    cr.fill_preserve()
    cr.set_line_width(1.5)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.stroke()
    return s


def rope_bit(size=40):
    s, cr = surface(size, size)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(6, size * 0.6)
    cr.curve_to(size * 0.3, size * 0.3, size * 0.6, size * 0.7, size - 6, size * 0.4)
    cr.set_line_width(8)
    cr.set_source_rgba(*c01((100, 60, 20)))
    cr.stroke_preserve()
    cr.set_line_width(5)
    cr.set_source_rgba(*c01((230, 185, 110)))
    cr.stroke()
    return s


def cell_square(size=84, colour=(255, 170, 40)):
    """A soft glowing square the size of a cell (cell effects)."""
    s, cr = surface(size, size)
    rounded_rect(cr, 8, 8, size - 16, size - 16, 14)
    cr.set_source_rgba(*c01(colour, 0.85))
    cr.fill()
    s = blur(s, 5)
    cr = cairo.Context(s)
    rounded_rect(cr, 12, 12, size - 24, size - 24, 10)
    cr.set_source(radial(size / 2, size / 2, 0, size / 2, size / 2, size * 0.5, [(0, (255, 255, 230), 0.9),
                                                                                  (1, colour, 0.2)]))
    cr.fill()
    return s


def hammer_big(size=200):
    s, cr = surface(size, size)
    paint_scaled(cr, ui.hammer_icon(96), size / 2, size / 2, size / 96 * 0.95)
    return s


def impact(size=160):
    s, cr = surface(size, size)
    c = size / 2
    poly_path(cr, star_points(c, c, c * 0.95, c * 0.4, 10))
    cr.set_source(radial(c, c, 0, c, c, c, [(0, (255, 255, 255), 1), (0.5, (255, 240, 120), 0.95),
                                            (1, (255, 150, 30), 0.8)]))
    cr.fill()
    return with_glow(s, 4, (255, 220, 100), 0.8)


def select_ring(size=96):
    s, cr = surface(size, size)
    c = size / 2
    cr.set_line_width(5)
    cr.set_dash([14, 8])
    cr.arc(c, c, size * 0.42, 0, 2 * math.pi)
    cr.set_source_rgba(*c01((120, 255, 160)))
    cr.stroke()
    return with_glow(s, 4, (120, 255, 160), 0.9)


BANNERS = {
    "awesome": ("Awesome!", (255, 250, 140), (255, 120, 20), (120, 20, 60)),
    "excellent": ("Excellent!", (200, 255, 255), (40, 160, 255), (20, 30, 110)),
    "level_complete": ("Level Complete!", (255, 255, 180), (250, 170, 20), (110, 40, 0)),
    "no_more_swaps": ("No More Swaps", (255, 220, 230), (240, 80, 120), (90, 10, 40)),
    "scrambling": ("Scrambling...", (220, 255, 220), (60, 200, 90), (10, 70, 30)),
    "game_over": ("Oh No!", (255, 210, 200), (230, 50, 40), (80, 0, 10)),
}


def banner(key):
    text, top, bottom, outline = BANNERS[key]
    size = 84 if len(text) < 12 else 66
    return fancy_text(680, 150, text, size, top, bottom, outline, 7)


# ---------------------------------------------------------------- big pictures


def _sky(cr, w, h, top, bottom):
    cr.set_source(linear(0, 0, 0, h, [(0, top, 1), (1, bottom, 1)]))
    cr.paint()


def _scatter_gems(cr, w, h, seed, n, alpha, rmin, rmax):
    R = rng(seed)
    for _ in range(n):
        col = R.randint(1, 7)
        x, y, r = R.uniform(0, w), R.uniform(0, h), R.uniform(rmin, rmax)
        gems.draw_gem(cr, col, x, y, r, alpha=alpha)


def game_background(w=720, h=1280):
    """The in-level background; the game tints it to (75, 75, 75), so it is kept bright."""
    s, cr = surface(w, h)
    _sky(cr, w, h, (140, 190, 255), (255, 170, 220))
    R = rng(700)
    for _ in range(40):
        x, y, r = R.uniform(0, w), R.uniform(0, h), R.uniform(30, 120)
        cr.set_source(radial(x, y, 0, x, y, r, [(0, (255, 255, 255), 0.25), (1, (255, 255, 255), 0)]))
        circle(cr, x, y, r)
        cr.fill()
    # soft diagonal light bands
    for i in range(6):
        cr.save()
        cr.translate(w * (i / 5.0), 0)
        cr.rotate(0.35)
        cr.rectangle(0, -200, 40 + 20 * (i % 3), h * 1.5)
        cr.set_source_rgba(1, 1, 1, 0.07)
        cr.fill()
        cr.restore()
    _scatter_gems(cr, w, h, 701, 26, 0.18, 14, 30)
    return s


def start_background(w=720, h=1280):
    s, cr = surface(w, h)
    _sky(cr, w, h, (90, 60, 200), (255, 140, 190))
    cx, cy = w / 2, h * 0.36
    for i in range(24):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(i * math.pi / 12)
        cr.move_to(0, 0)
        cr.line_to(-70, -1400)
        cr.line_to(70, -1400)
        cr.close_path()
        cr.set_source_rgba(1, 1, 1, 0.06 if i % 2 else 0.1)
        cr.fill()
        cr.restore()
    cr.set_source(radial(cx, cy, 0, cx, cy, 420, [(0, (255, 255, 230), 0.55), (1, (255, 255, 255), 0)]))
    cr.paint()
    # hills
    for k, (col, y0) in enumerate((((120, 80, 200), 0.78), ((90, 50, 170), 0.86))):
        cr.move_to(0, h)
        cr.line_to(0, h * y0)
        for i in range(7):
            x = w * (i + 1) / 6
            cr.curve_to(x - w / 12, h * (y0 - 0.05 + 0.02 * k), x - w / 24, h * (y0 + 0.03), x, h * y0)
        cr.line_to(w, h)
        cr.close_path()
        cr.set_source_rgba(*c01(col, 0.9))
        cr.fill()
    _scatter_gems(cr, w, h, 702, 18, 0.35, 16, 34)
    return s


def logo(w=640, h=320):
    s, cr = surface(w, h)
    t = fancy_text(w, 200, "Gemlore", 124, (255, 250, 180), (255, 120, 30), (90, 20, 110), 10,
                   glow=(255, 220, 255))
    R = rng(703)
    for i, col in enumerate((1, 2, 3, 4, 5, 6, 7)):
        x = w * (0.12 + 0.76 * i / 6)
        y = h * 0.8 + (10 if i % 2 else -6)
        gems.draw_gem(cr, col, x, y, 30)
    paint(cr, t, 0, 20)
    return with_shadow(s, 4, dy=4, alpha=0.35)


SEGMENT_THEMES = [
    ((140, 220, 120), (90, 170, 90), (250, 220, 150)),   # meadow (seg0, the start)
    ((120, 200, 110), (60, 140, 70), (240, 210, 140)),   # forest
    ((250, 220, 150), (220, 170, 90), (255, 240, 200)),  # desert
    ((210, 235, 255), (150, 190, 230), (255, 255, 255)),  # snow
    ((250, 180, 220), (210, 120, 190), (255, 235, 245)),  # candy
    ((150, 200, 250), (90, 140, 220), (240, 245, 255)),  # sky
]


def segment_path(index, w=720, h=1280, count=10):
    """Where the level buttons of a map segment sit, in the segment's own points
    (y up, origin at its bottom-left); the road of the picture passes through them."""
    pts = []
    for i in range(count):
        t = (i + 0.5) / count
        y = t * h
        x = w / 2 + math.sin(t * math.pi * 2 + index * 0.9) * w * 0.28
        pts.append((round(x), round(y)))
    return pts


EDGE_RUN = 30  # points next to a segment's edges where the road runs straight up the middle


def _road_path(w, h, pts):
    """The road's points (image coordinates, y down): in at the bottom middle, straight up
    for EDGE_RUN points, through the buttons, and out at the top middle the same way, so
    the road meets the segments on either side in the same place and direction."""
    return ([(w / 2, h + 10), (w / 2, h - EDGE_RUN)] + [(x, h - y) for x, y in pts] +
            [(w / 2, EDGE_RUN), (w / 2, -10)])


def _road_samples(w, h, pts):
    """Points along the road of a segment (image coordinates, y down)."""
    path = _road_path(w, h, pts)
    out = []
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        my = (y0 + y1) / 2
        for i in range(12):
            u = i / 12.0
            # the cubic the road is drawn with: control points at the middle height
            bx = (1 - u) ** 3 * x0 + 3 * (1 - u) ** 2 * u * x0 + 3 * (1 - u) * u ** 2 * x1 + u ** 3 * x1
            by = (1 - u) ** 3 * y0 + 3 * (1 - u) ** 2 * u * my + 3 * (1 - u) * u ** 2 * my + u ** 3 * y1
            out.append((bx, by))
    return out


def _tree(cr, x, y, k, leaf):
    cr.rectangle(x - 5 * k, y - 20 * k, 10 * k, 24 * k)
    cr.set_source_rgba(*c01((120, 75, 40)))
    cr.fill()
    for dx, dy, r in ((0, -42, 26), (-16, -28, 18), (16, -28, 18)):
        circle(cr, x + dx * k, y + dy * k, r * k)
        cr.set_source(radial(x + (dx - 6) * k, y + (dy - 8) * k, 1, x + dx * k, y + dy * k, r * k,
                             [(0, lighten(leaf, 0.35), 1), (1, darken(leaf, 0.25), 1)]))
        cr.fill()


def _pine(cr, x, y, k, snowy):
    cr.rectangle(x - 4 * k, y - 12 * k, 8 * k, 14 * k)
    cr.set_source_rgba(*c01((110, 70, 40)))
    cr.fill()
    for i, (wd, top) in enumerate(((30, -40), (24, -58), (17, -74))):
        base = y - (12 + i * 16) * k
        poly_path(cr, [(x - wd * k, base), (x + wd * k, base), (x, y + top * k)])
        cr.set_source(linear(x - wd * k, 0, x + wd * k, 0, [(0, (40, 120, 80), 1), (1, (20, 80, 60), 1)]))
        cr.fill()
        if snowy:
            poly_path(cr, [(x - wd * 0.45 * k, y + (top + 16) * k), (x + wd * 0.45 * k, y + (top + 16) * k),
                           (x, y + top * k)])
            cr.set_source_rgba(1, 1, 1, 0.95)
            cr.fill()


def _flower(cr, x, y, k, col):
    for i in range(5):
        a = 2 * math.pi * i / 5
        circle(cr, x + 6 * k * math.cos(a), y + 6 * k * math.sin(a), 5 * k)
    cr.set_source_rgba(*c01(col))
    cr.fill()
    circle(cr, x, y, 3.5 * k)
    cr.set_source_rgba(*c01((255, 230, 90)))
    cr.fill()


def _scenery(cr, theme, x, y, k, R):
    """One piece of scenery standing at (x, y): trees and flowers, cacti and dunes, snowy
    pines, lollipops and gum drops, or clouds and stars, by the segment's theme."""
    cr.save()
    cr.translate(x, y + 2)
    cr.scale(1, 0.35)
    circle(cr, 0, 0, 28 * k)
    cr.restore()
    cr.set_source_rgba(0, 0, 0, 0.12)
    cr.fill()
    pick = R.random()
    if theme in (0, 1):
        if pick < 0.5:
            _tree(cr, x, y, k, (70, 170, 70) if theme == 0 else (40, 130, 60))
        else:
            for _ in range(3):
                _flower(cr, x + R.uniform(-18, 18), y + R.uniform(-8, 8), k * 0.8, GEM_COLOURS[R.randint(1, 6)]["light"])
    elif theme == 2:
        if pick < 0.5:
            for (dx, dy, wd, ht) in ((0, -50, 14, 50), (-14, -36, 9, 22), (14, -42, 9, 22)):
                rounded_rect(cr, x + (dx - wd / 2) * k, y + dy * k, wd * k, ht * k, wd * k / 2)
            cr.set_source(linear(x - 10 * k, 0, x + 10 * k, 0, [(0, (90, 170, 80), 1), (1, (50, 120, 60), 1)]))
            cr.fill()
        else:
            cr.save()
            cr.translate(x, y)
            cr.scale(1, 0.45)
            circle(cr, 0, 0, 40 * k)
            cr.restore()
            cr.set_source(linear(x, y - 18 * k, x, y + 18 * k, [(0, (255, 235, 190), 1), (1, (215, 170, 100), 1)]))
            cr.fill()
    elif theme == 3:
        if pick < 0.6:
            _pine(cr, x, y, k, True)
        else:
            cr.save()
            cr.translate(x, y)
            cr.scale(1, 0.5)
            circle(cr, 0, 0, 30 * k)
            cr.restore()
            cr.set_source(radial(x - 8, y - 8, 1, x, y, 30 * k, [(0, (255, 255, 255), 1), (1, (200, 220, 245), 1)]))
            cr.fill()
    elif theme == 4:
        col = GEM_COLOURS[R.randint(1, 7)]
        if pick < 0.5:
            cr.rectangle(x - 2.5 * k, y - 40 * k, 5 * k, 40 * k)
            cr.set_source_rgba(1, 1, 1, 1)
            cr.fill()
            circle(cr, x, y - 52 * k, 20 * k)
            cr.set_source(radial(x - 6 * k, y - 58 * k, 1, x, y - 52 * k, 20 * k, [(0, col["light"], 1), (1, col["mid"], 1)]))
            cr.fill()
            cr.set_line_width(3 * k)
            cr.set_source_rgba(1, 1, 1, 0.8)
            for r in (6, 12):
                cr.arc(x, y - 52 * k, r * k, 0, 4.5)
                cr.stroke()
        else:
            gems.draw_gem(cr, R.randint(1, 7), x, y - 16 * k, 18 * k, alpha=0.9)
    else:
        if pick < 0.6:
            for dx, dy, r in ((0, -10, 22), (-22, 0, 16), (22, 0, 17), (0, 4, 18)):
                circle(cr, x + dx * k, y + dy * k, r * k)
            cr.set_source_rgba(1, 1, 1, 0.95)
            cr.fill()
        else:
            poly_path(cr, star_points(x, y - 12, 14 * k, 6 * k, 5))
            cr.set_source_rgba(*c01((255, 240, 150)))
            cr.fill()


# The segment above each one on the map: seg0, then seg1 to seg5 repeating.
def _segment_above(index):
    return 1 if index in (0, 5) else index + 1


SEAM_BAND = 360  # points below a segment's top edge in which it turns into the next one


def _ground(w, theme):
    ground, dark, _ = theme
    return linear(0, 0, w, 0, [(0, dark, 1), (0.5, ground, 1), (1, dark, 1)])


def _towards_above(col_own, col_above):
    """A vertical gradient (image y down) that is col_above at the top edge and col_own
    from SEAM_BAND down."""
    return linear(0, 0, 0, SEAM_BAND, [(0, col_above, 1), (1, col_own, 1)])


def map_segment(index, w=720, h=1280):
    """One background segment of the level map. Its bottom edge is its own theme and its top
    edge the theme of the segment above it (the ground and the road blend over SEAM_BAND
    points), and the road enters and leaves at the middle with a vertical tangent, so every
    joint of the map is seamless."""
    ground, dark, road = SEGMENT_THEMES[index]
    above = SEGMENT_THEMES[_segment_above(index)]
    s, cr = surface(w, h)
    cr.set_source(_ground(w, SEGMENT_THEMES[index]))
    cr.paint()
    cr.push_group()
    cr.set_source(_ground(w, above))
    cr.paint()
    cr.pop_group_to_source()
    cr.mask(linear(0, 0, 0, SEAM_BAND, [(0, (0, 0, 0), 1), (1, (0, 0, 0), 0)]))
    R = rng(800 + index)
    # seg0 is the start of the map and holds no buttons: its road only winds up once
    pts = segment_path(index, w, h) if index else [(round(w / 2 + 150), round(h * 0.55))]
    road_pts = _road_samples(w, h, pts)
    # scenery by theme, kept off the road, drawn back to front
    items = []
    for _ in range(400):
        if len(items) >= 34:
            break
        # nothing reaches an edge, where the next segment's picture begins
        x, y = R.uniform(20, w - 20), R.uniform(110, h - 60)
        if min((x - p) ** 2 + (y - q) ** 2 for p, q in road_pts) < 85 ** 2:
            continue
        if any((x - p) ** 2 + (y - q) ** 2 < 60 ** 2 for p, q, _ in items):
            continue
        items.append((x, y, R.uniform(0.75, 1.25)))
    for x, y, k in sorted(items, key=lambda e: e[1]):
        _scenery(cr, index, x, y, k, R)
    # road through the button points, from the bottom middle to the top middle
    path = _road_path(w, h, pts)
    for width, col, col_above in ((64, darken(road, 0.45), darken(above[2], 0.45)),
                                  (52, road, above[2])):
        cr.move_to(*path[0])
        for i in range(1, len(path)):
            p0, p1 = path[i - 1], path[i]
            my = (p0[1] + p1[1]) / 2
            cr.curve_to(p0[0], my, p1[0], my, p1[0], p1[1])
        cr.set_line_width(width)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_source(_towards_above(col, col_above))
        cr.stroke()
    # the dashes stop short of the edges, where their pattern would not meet the next one's
    cr.save()
    cr.rectangle(0, EDGE_RUN + 10, w, h - 2 * (EDGE_RUN + 10))
    cr.clip()
    cr.set_dash([14, 14])
    cr.move_to(*path[0])
    for i in range(1, len(path)):
        p0, p1 = path[i - 1], path[i]
        my = (p0[1] + p1[1]) / 2
        cr.curve_to(p0[0], my, p1[0], my, p1[0], p1[1])
    cr.set_line_width(4)
    cr.set_source_rgba(1, 1, 1, 0.6)
    cr.stroke()
    cr.set_dash([])
    cr.restore()
    if not index:
        # a signpost at the start of the road
        cr.rectangle(w / 2 - 150 - 5, h * 0.6, 10, 90)
        cr.set_source_rgba(*c01((120, 80, 40)))
        cr.fill()
        paint(cr, ui.map_level_badge(160, 70), w / 2 - 150 - 80, h * 0.6 - 40)
        paint(cr, fancy_text(160, 70, "Start", 40, (255, 255, 255), (255, 230, 170), (110, 50, 0), 4),
              w / 2 - 150 - 80, h * 0.6 - 40)
        return s
    # stepping stones where the buttons go
    for x, y in pts:
        cr.save()
        cr.translate(x, h - y + 30)
        cr.scale(1, 0.4)
        circle(cr, 0, 0, 50)
        cr.restore()
        cr.set_source_rgba(0, 0, 0, 0.18)
        cr.fill()
    return s
