"""Obstacles and board furniture: rocks, crystals, walls, the pocket, gold (raw, lead and
gold states), the blackhole, floor tiles, board and block edges, conveyer belts and the cloud.

Sizes follow how the game scales each one: rocks fill a whole cell (96 px image), walls and
the pocket cover a cell (96 px), crystals and gold are laid out at 128 units per cell
(128 px), board edges at 128 units per cell, block borders at 256 units per cell, conveyer
tiles at 128 units per cell.
"""
import math

import cairo

from draw import (c01, mix, lighten, darken, surface, linear, radial, regular_polygon, star_points,
                  poly_path, circle, rounded_rect, paint, paint_scaled, with_shadow, with_glow, soft_dot,
                  blur, rng, text_path)

CELL = 96

ROCK_TONES = {1: (214, 178, 130), 2: (170, 160, 150), 3: (130, 120, 125), 4: (105, 95, 120), 5: (80, 70, 95)}


def _blob(cr, cx, cy, r, R, n=9, jitter=0.12):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + R.uniform(-0.1, 0.1)
        rr = r * (1 + R.uniform(-jitter, jitter))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    cr.move_to((pts[0][0] + pts[-1][0]) / 2, (pts[0][1] + pts[-1][1]) / 2)
    for i in range(n):
        p, q = pts[i], pts[(i + 1) % n]
        cr.curve_to(p[0], p[1], p[0], p[1], (p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
    cr.close_path()


def rock(strength, size=CELL):
    """A boulder filling the cell; stronger rocks are darker, banded and show more pips."""
    R = rng(100 + strength)
    tone = ROCK_TONES[strength]
    s, cr = surface(size, size)
    cx = cy = size / 2
    rounded_rect(cr, 3, 3, size - 6, size - 6, size * 0.22)
    cr.set_source(radial(cx - size * 0.2, cy - size * 0.25, 2, cx, cy, size * 0.7,
                         [(0, lighten(tone, 0.45), 1), (0.55, tone, 1), (1, darken(tone, 0.45), 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01(darken(tone, 0.6)))
    cr.stroke()
    # pebbles and cracks
    for _ in range(6):
        x, y, r = R.uniform(18, size - 18), R.uniform(18, size - 18), R.uniform(5, 10)
        _blob(cr, x, y, r, R, 7)
        cr.set_source_rgba(*c01(darken(tone, 0.18), 0.8))
        cr.fill()
        circle(cr, x - r * 0.3, y - r * 0.3, r * 0.35)
        cr.set_source_rgba(1, 1, 1, 0.18)
        cr.fill()
    cr.set_line_width(1.6)
    cr.set_source_rgba(*c01(darken(tone, 0.55), 0.8))
    for _ in range(2 + strength):
        x, y = R.uniform(15, size - 15), R.uniform(15, size - 15)
        cr.move_to(x, y)
        for _ in range(3):
            x += R.uniform(-10, 10)
            y += R.uniform(-10, 10)
            cr.line_to(max(8, min(size - 8, x)), max(8, min(size - 8, y)))
    cr.stroke()
    # iron bands on the strongest rocks
    if strength >= 4:
        for y in ((size * 0.33, size * 0.67) if strength == 5 else (size * 0.5,)):
            cr.rectangle(4, y - 5, size - 8, 10)
            cr.set_source(linear(0, y - 5, 0, y + 5, [(0, (200, 205, 215), 1), (0.5, (120, 125, 140), 1),
                                                       (1, (70, 72, 85), 1)]))
            cr.fill()
            for x in (size * 0.2, size * 0.5, size * 0.8):
                circle(cr, x, y, 2.5)
                cr.set_source_rgba(*c01((235, 235, 240)))
                cr.fill()
    # strength pips along the bottom
    for i in range(strength):
        x = cx + (i - (strength - 1) / 2) * 12
        circle(cr, x, size - 14, 4)
        cr.set_source(radial(x - 1, size - 15, 0, x, size - 14, 4, [(0, (255, 250, 220), 1), (1, (230, 170, 60), 1)]))
        cr.fill_preserve()
        cr.set_line_width(1.2)
        cr.set_source_rgba(*c01((90, 60, 20)))
        cr.stroke()
    # top gloss
    rounded_rect(cr, 8, 6, size - 16, size * 0.35, size * 0.18)
    cr.set_source(linear(0, 6, 0, size * 0.4, [(0, (255, 255, 255), 0.35), (1, (255, 255, 255), 0)]))
    cr.fill()
    return s


CRYSTAL_TONES = {1: (150, 230, 255), 2: (110, 170, 255), 3: (170, 120, 255)}


def crystal(strength, size=128):
    """An icy crystal floor over the cell; more strength, deeper colour and more shards."""
    R = rng(200 + strength)
    tone = CRYSTAL_TONES[strength]
    s, cr = surface(size, size)
    m = 5
    rounded_rect(cr, m, m, size - 2 * m, size - 2 * m, 16)
    cr.set_source(linear(0, 0, size, size, [(0, lighten(tone, 0.5), 0.70 + 0.08 * strength), (0.5, tone, 0.62 + 0.1 * strength),
                                            (1, darken(tone, 0.25), 0.75 + 0.08 * strength)]))
    cr.fill_preserve()
    cr.set_line_width(4)
    cr.set_source_rgba(*c01(lighten(tone, 0.7), 0.95))
    cr.stroke()
    # facets: shards radiating from the corners
    cr.save()
    rounded_rect(cr, m, m, size - 2 * m, size - 2 * m, 16)
    cr.clip()
    for _ in range(4 + 3 * strength):
        x, y = R.uniform(0, size), R.uniform(0, size)
        a = R.uniform(0, math.pi)
        ln, wd = R.uniform(18, 40), R.uniform(6, 12)
        pts = [(x + ln * math.cos(a), y + ln * math.sin(a)), (x + wd * math.cos(a + 1.57), y + wd * math.sin(a + 1.57)),
               (x - ln * math.cos(a), y - ln * math.sin(a)), (x - wd * math.cos(a + 1.57), y - wd * math.sin(a + 1.57))]
        poly_path(cr, pts)
        cr.set_source_rgba(1, 1, 1, R.uniform(0.12, 0.3))
        cr.fill_preserve()
        cr.set_line_width(1.2)
        cr.set_source_rgba(1, 1, 1, 0.5)
        cr.stroke()
    cr.restore()
    # corner gleams
    for (x, y) in ((22, 22), (size - 30, size - 26)):
        poly_path(cr, star_points(x, y, 10, 2.5, 4))
        cr.set_source_rgba(1, 1, 1, 0.95)
        cr.fill()
    # strength dots
    for i in range(strength):
        x = size / 2 + (i - (strength - 1) / 2) * 16
        poly_path(cr, regular_polygon(x, size - 16, 6, 4))
        cr.set_source_rgba(1, 1, 1, 0.95)
        cr.fill()
    return s


WALL_TONES = {1: (200, 120, 80), 2: (150, 150, 165), 3: (110, 100, 140)}


def wall(strength, size=CELL):
    """A brick frame around the cell: the gem in it shows through the middle."""
    tone = WALL_TONES[strength]
    s, cr = surface(size, size)
    t = 15 + 2 * strength  # frame thickness
    bw, bh = size / 4, t / 1.0
    cr.save()
    cr.rectangle(0, 0, size, size)
    rounded_rect(cr, t, t, size - 2 * t, size - 2 * t, 8)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.clip()
    cr.set_source_rgba(*c01(darken(tone, 0.55)))
    cr.paint()
    rowh = t / 2
    y = 0
    row = 0
    R = rng(300 + strength)
    while y < size:
        off = (row % 2) * bw / 2
        x = -off
        while x < size:
            shade = R.uniform(-0.12, 0.12)
            col = lighten(tone, shade) if shade > 0 else darken(tone, -shade)
            rounded_rect(cr, x + 1, y + 1, bw - 2, rowh - 2, 2)
            cr.set_source(linear(0, y, 0, y + rowh, [(0, lighten(col, 0.3), 1), (1, darken(col, 0.2), 1)]))
            cr.fill()
            x += bw
        y += rowh
        row += 1
    cr.restore()
    # inner and outer rims
    cr.set_line_width(2.5)
    rounded_rect(cr, t, t, size - 2 * t, size - 2 * t, 8)
    cr.set_source_rgba(*c01(darken(tone, 0.7)))
    cr.stroke()
    rounded_rect(cr, 1.5, 1.5, size - 3, size - 3, 6)
    cr.stroke()
    # the middle is a faint darker glass so the wall reads even without a gem
    rounded_rect(cr, t, t, size - 2 * t, size - 2 * t, 8)
    cr.set_source_rgba(*c01(darken(tone, 0.5), 0.18))
    cr.fill()
    # rivets per strength at the corners
    for i, (x, y) in enumerate(((t / 2, t / 2), (size - t / 2, t / 2), (size - t / 2, size - t / 2),
                                (t / 2, size - t / 2))):
        if i < strength + 1:
            circle(cr, x, y, 3.6)
            cr.set_source(radial(x - 1, y - 1, 0, x, y, 4, [(0, (255, 255, 255), 1), (1, (120, 120, 140), 1)]))
            cr.fill()
    return s


def pocket(size=CELL):
    """A round pocket sunk into the floor with a golden rim."""
    s, cr = surface(size, size)
    cx = cy = size / 2
    r = size * 0.44
    circle(cr, cx, cy, r)
    cr.set_source(radial(cx, cy + 6, 2, cx, cy, r, [(0, (20, 10, 40), 1), (0.75, (45, 30, 80), 1), (1, (90, 70, 140), 1)]))
    cr.fill()
    circle(cr, cx, cy, r)
    cr.set_line_width(7)
    cr.set_source(linear(0, cy - r, 0, cy + r, [(0, (255, 240, 160), 1), (0.5, (220, 160, 40), 1), (1, (150, 90, 20), 1)]))
    cr.stroke()
    circle(cr, cx, cy, r - 5)
    cr.set_line_width(1.5)
    cr.set_source_rgba(0, 0, 0, 0.5)
    cr.stroke()
    # stitched pouch lines
    cr.set_dash([4, 4])
    circle(cr, cx, cy, r * 0.7)
    cr.set_line_width(1.5)
    cr.set_source_rgba(1, 1, 1, 0.25)
    cr.stroke()
    cr.set_dash([])
    return with_shadow(s, 2, dy=2, alpha=0.4)


def gold_state(state, size=128):
    """Floor plate of a gold cell: "raw" (before any hit), "lead" and "gold"."""
    s, cr = surface(size, size)
    m = 6
    if state == "raw":
        cols = [(120, 95, 70), (80, 60, 45), (55, 40, 30)]
        a = 0.75
    elif state == "lead":
        cols = [(200, 205, 215), (140, 145, 160), (85, 88, 105)]
        a = 0.95
    else:
        cols = [(255, 248, 170), (250, 200, 40), (180, 110, 10)]
        a = 1.0
    rounded_rect(cr, m, m, size - 2 * m, size - 2 * m, 14)
    cr.set_source(linear(0, 0, size, size, [(0, cols[0], a), (0.5, cols[1], a), (1, cols[2], a)]))
    cr.fill()
    # bevel
    rounded_rect(cr, m + 9, m + 9, size - 2 * m - 18, size - 2 * m - 18, 9)
    cr.set_source(linear(0, size, size, 0, [(0, cols[0], a), (1, cols[2], a)]))
    cr.fill()
    rounded_rect(cr, m, m, size - 2 * m, size - 2 * m, 14)
    cr.set_line_width(3)
    cr.set_source_rgba(*c01(darken(cols[2], 0.4), 0.9))
    cr.stroke()
    # the alchemy sign in the middle
    cx = cy = size / 2
    cr.set_line_width(4)
    cr.set_source_rgba(*c01(darken(cols[2], 0.3) if state != "raw" else (150, 120, 90), 0.85))
    circle(cr, cx, cy, size * 0.2)
    cr.stroke()
    poly_path(cr, regular_polygon(cx, cy, size * 0.2, 3))
    cr.stroke()
    circle(cr, cx, cy, 4)
    cr.fill()
    if state == "gold":
        for (x, y, r) in ((30, 28, 12), (size - 34, size - 40, 8)):
            poly_path(cr, star_points(x, y, r, r * 0.25, 4))
            cr.set_source_rgba(1, 1, 1, 1)
            cr.fill()
    return s


def gold_shine(size=128):
    """A diagonal band of light swept over the gold plate."""
    s, cr = surface(size, size)
    cr.move_to(size * 0.3, 0)
    cr.line_to(size * 0.55, 0)
    cr.line_to(size * 0.25, size)
    cr.line_to(0, size)
    cr.close_path()
    cr.set_source(linear(0, 0, size * 0.55, 0, [(0, (255, 255, 255), 0), (0.5, (255, 255, 240), 0.85),
                                                 (1, (255, 255, 255), 0)]))
    cr.fill()
    return blur(s, 2)


def blackhole(size=CELL):
    """A swirling vortex with a dark core; its counter label sits on top."""
    s, cr = surface(size, size)
    cx = cy = size / 2
    r = size * 0.46
    circle(cr, cx, cy, r)
    cr.set_source(radial(cx, cy, 0, cx, cy, r, [(0, (0, 0, 0), 1), (0.45, (25, 10, 45), 1), (0.8, (90, 40, 150), 1),
                                                (1, (190, 140, 255), 1)]))
    cr.fill()
    return s


def blackhole_swirl(size=CELL):
    s, cr = surface(size, size)
    cx = cy = size / 2
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(5):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(i * 2 * math.pi / 5)
        cr.move_to(size * 0.44, 0)
        cr.curve_to(size * 0.4, size * 0.25, size * 0.12, size * 0.3, size * 0.02, size * 0.08)
        cr.set_line_width(size * 0.045)
        cr.set_source_rgba(*c01((210, 170, 255), 0.85))
        cr.stroke()
        cr.restore()
    return with_glow(s, 2, (170, 100, 255), 0.8)


# ---------------------------------------------------------------- board


def tile(kind, size=80):
    """Floor tiles: opaque squares (the piece clip uses them as its stencil)."""
    s, cr = surface(size, size)
    base = (215, 225, 255) if kind == 1 else (235, 240, 255)
    cr.set_source(linear(0, 0, 0, size, [(0, lighten(base, 0.4), 1), (1, darken(base, 0.08), 1)]))
    cr.paint()
    cr.rectangle(1, 1, size - 2, size - 2)
    cr.set_line_width(2)
    cr.set_source_rgba(1, 1, 1, 0.6)
    cr.stroke()
    cr.rectangle(5, 5, size - 10, size - 10)
    cr.set_line_width(1)
    cr.set_source_rgba(*c01(darken(base, 0.15), 0.5))
    cr.stroke()
    return s


EDGE_T = 16


def board_edge(part):
    """Board outline pieces (128 units per cell): straight pieces 30 x 16 (stretched by the
    game) and corner pieces 32 x 32 holding a quarter ring centred at the inner corner."""
    # The band is shaded like a tube, the same from either side: a hole draws its own
    # outline where its playable neighbours draw theirs, one band over the other in
    # opposite directions, and their pieces join at different places. A shading that
    # changed across the band would show the other band as a stripe at every join.
    light, mid, dark = (255, 250, 225), (240, 200, 120), (150, 100, 40)
    stops = [(0, dark, 1), (0.3, mid, 1), (0.5, light, 1), (0.7, mid, 1), (1, dark, 1)]
    if part in ("top", "bottom", "left", "right"):
        horiz = part in ("top", "bottom")
        w, h = (30, EDGE_T) if horiz else (EDGE_T, 30)
        s, cr = surface(w, h)
        cr.set_source(linear(0, 0, 0, h, stops) if horiz else linear(0, 0, w, 0, stops))
        cr.paint()
        return s
    s, cr = surface(32, 32)
    # inner corner of the ring (its centre) by part
    cxy = {"topleft": (32, 32), "topright": (0, 32), "bottomleft": (32, 0), "bottomright": (0, 0)}[part]
    cr.new_sub_path()
    cr.arc(cxy[0], cxy[1], 32, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(cxy[0], cxy[1], 16, 2 * math.pi, 0)
    cr.set_source(radial(cxy[0], cxy[1], 16, cxy[0], cxy[1], 32, stops))
    cr.fill()
    return s


AUTO_FILL = [(95, 200, 190), (40, 150, 150)]
AUTO_RIM = (235, 255, 250)


def _auto_fill(cr, w, h):
    cr.set_source(linear(0, 0, w, h, [(0, AUTO_FILL[0], 1), (1, AUTO_FILL[1], 1)]))
    cr.paint()


def autob(part):
    """Automatic-block border pieces (256 units per cell): the 128 x 128 centre, the
    64 x 128 edge (border on its right side), the 64 x 64 outer corner (left and bottom
    borders) and the 128 x 128 inner corner (its upper-left quarter is outside)."""
    rim = 14
    if part == "center":
        s, cr = surface(128, 128)
        _auto_fill(cr, 128, 128)
        # a faint grid of rivets makes it read as a moving platform
        for x in (32, 96):
            for y in (32, 96):
                circle(cr, x, y, 3)
                cr.set_source_rgba(1, 1, 1, 0.25)
                cr.fill()
        return s
    if part == "right":
        s, cr = surface(64, 128)
        _auto_fill(cr, 64, 128)
        cr.rectangle(64 - rim, 0, rim, 128)
        cr.set_source(linear(64 - rim, 0, 64, 0, [(0, (40, 120, 120), 1), (0.4, AUTO_RIM, 1), (1, (60, 150, 140), 1)]))
        cr.fill()
        return s
    if part == "lb":
        s, cr = surface(64, 64)
        # fill only inside the rounded corner; outside stays transparent
        cr.move_to(64, 0)
        cr.line_to(64, 64)
        cr.line_to(24, 64)
        cr.arc(24, 40, 24, math.pi / 2, math.pi)
        cr.line_to(0, 0)
        cr.close_path()
        cr.save()
        cr.clip()
        _auto_fill(cr, 64, 64)
        cr.restore()
        # rim along left, the arc and bottom
        cr.move_to(rim / 2, 0)
        cr.line_to(rim / 2, 40)
        cr.arc_negative(24, 40, 24 - rim / 2, math.pi, math.pi / 2)
        cr.line_to(64, 64 - rim / 2)
        cr.set_line_width(rim)
        cr.set_source_rgba(*c01(AUTO_RIM))
        cr.stroke()
        return s
    if part == "lt_concave":
        s, cr = surface(128, 128)
        cr.rectangle(0, 0, 128, 128)
        cr.new_sub_path()
        cr.arc_negative(0, 0, 64 + rim, math.pi / 2, 0)
        cr.line_to(0, 0)
        cr.close_path()
        cr.save()
        cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        cr.clip()
        _auto_fill(cr, 128, 128)
        cr.restore()
        cr.arc(0, 0, 64 + rim / 2, 0, math.pi / 2)
        cr.set_line_width(rim)
        cr.set_source_rgba(*c01(AUTO_RIM))
        cr.stroke()
        return s
    raise ValueError(part)


def blackhole_edge(part):
    """Blackhole-block edges (256 units per cell): straight pieces 64 x 16 (stretched 4x by
    the game) and 112 x 112 rounded corner pieces ("inverted": the arc's centre is at the
    named corner of the image, the area outside the arc is filled)."""
    dark, glow = (40, 10, 70), (200, 120, 255)
    if part in ("top", "bottom", "left", "right"):
        horiz = part in ("top", "bottom")
        w, h = (64, 16) if horiz else (16, 64)
        s, cr = surface(w, h)
        outer_first = part in ("top", "left")
        stops = [(0, dark, 1), (0.6, glow, 1), (1, glow, 0.2)] if outer_first else [(0, glow, 0.2), (0.4, glow, 1), (1, dark, 1)]
        cr.set_source(linear(0, 0, 0, h, stops) if horiz else linear(0, 0, w, 0, stops))
        cr.paint()
        return s
    name = part.replace("_inverted", "")
    size = 112
    s, cr = surface(size, size)
    c = {"topleft": (0, 0), "topright": (size, 0), "bottomleft": (0, size), "bottomright": (size, size)}[name]
    # band 16 wide at the outer side, following an arc of radius 104 around c
    cr.new_sub_path()
    cr.arc(c[0], c[1], size, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(c[0], c[1], size - 16, 2 * math.pi, 0)
    cr.set_source(radial(c[0], c[1], size - 16, c[0], c[1], size, [(0, glow, 0.2), (0.4, glow, 1), (1, dark, 1)]))
    cr.fill()
    # everything beyond the arc (towards the far corner) is dark
    cr.rectangle(0, 0, size, size)
    cr.new_sub_path()
    cr.arc_negative(c[0], c[1], size, 2 * math.pi, 0)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.set_source_rgba(*c01(dark))
    cr.fill()
    return s


# ---------------------------------------------------------------- conveyer belts


BELT = (70, 75, 95)


def belt(kind, size=128):
    """A belt tile (128 units per cell): "straight" runs left to right; "ccw" comes up from
    the bottom edge and leaves through the left edge; "cw" comes in from the left edge and
    leaves through the bottom edge. Width of the belt 84 units."""
    s, cr = surface(size, size)
    half = 42
    cr.set_line_cap(cairo.LINE_CAP_BUTT)

    def path():
        if kind == "straight":
            cr.move_to(0, size / 2)
            cr.line_to(size, size / 2)
        elif kind == "ccw":
            cr.arc_negative(0, size, size / 2, 0, -math.pi / 2)
        else:
            cr.arc(0, size, size / 2, -math.pi / 2, 0)

    for width, col in ((2 * half + 6, (30, 30, 45)), (2 * half, BELT), (2 * half - 14, lighten(BELT, 0.1))):
        path()
        cr.set_line_width(width)
        cr.set_source_rgba(*c01(col))
        cr.stroke()
    # side rails
    for off in (-half + 4, half - 4):
        if kind == "straight":
            cr.move_to(0, size / 2 + off)
            cr.line_to(size, size / 2 + off)
        else:
            r = size / 2 + off
            if kind == "ccw":
                cr.arc_negative(0, size, r, 0, -math.pi / 2)
            else:
                cr.arc(0, size, r, -math.pi / 2, 0)
        cr.set_line_width(4)
        cr.set_source_rgba(*c01((180, 185, 205)))
        cr.stroke()
    # cross ribs
    cr.set_line_width(2)
    cr.set_source_rgba(0, 0, 0, 0.25)
    for i in range(8):
        t = (i + 0.5) / 8
        if kind == "straight":
            x = t * size
            cr.move_to(x, size / 2 - half + 8)
            cr.line_to(x, size / 2 + half - 8)
        else:
            a = -math.pi / 2 * (1 - t) if kind == "cw" else -math.pi / 2 * t
            ca, sa = math.cos(a), math.sin(a)
            cr.move_to(ca * (size / 2 - half + 8), size + sa * (size / 2 - half + 8))
            cr.line_to(ca * (size / 2 + half - 8), size + sa * (size / 2 + half - 8))
    cr.stroke()
    return s


def belt_arrow(size=40):
    """A chevron pointing right (+x), moved along the belt by the layout's timeline."""
    s, cr = surface(size, size)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(size * 0.3, size * 0.2)
    cr.line_to(size * 0.7, size * 0.5)
    cr.line_to(size * 0.3, size * 0.8)
    cr.set_line_width(size * 0.2)
    cr.set_source_rgba(*c01((255, 210, 60)))
    cr.stroke()
    return with_glow(s, 2, (255, 200, 60), 0.7)


def cloud_puff(size=128):
    """One puff of a cloud block; neighbours overlap (the game scales it by 1.38)."""
    s, cr = surface(size, size)
    R = rng(400)
    cx = cy = size / 2
    for (dx, dy, r) in ((0, 6, 0.34), (-0.18, -0.02, 0.24), (0.18, -0.04, 0.26), (-0.02, -0.16, 0.25),
                        (-0.25, 0.14, 0.2), (0.25, 0.14, 0.2)):
        x, y = cx + dx * size, cy + (dy if abs(dy) > 1 else dy * size)
        circle(cr, x, y, r * size)
        cr.set_source(radial(x - r * size * 0.3, y - r * size * 0.4, 0, x, y, r * size,
                             [(0, (255, 255, 255), 0.97), (0.7, (238, 244, 255), 0.95), (1, (200, 215, 245), 0.9)]))
        cr.fill()
    return blur(s, 1.5)


# ---------------------------------------------------------------- moss and relic exits


MOSS_TONES = {"dark": (38, 82, 30), "mid": (96, 150, 46), "light": (178, 214, 92), "tip": (226, 240, 150)}


def _moss_outline(cr, cx, cy, r, R, lobes=13):
    """A round carpet with a scalloped edge: overlapping lobes all round, none alike."""
    for i in range(lobes):
        a = 2 * math.pi * i / lobes + R.uniform(-0.08, 0.08)
        rr = r * R.uniform(0.84, 0.94)
        circle(cr, cx + rr * math.cos(a), cy + rr * math.sin(a), r * R.uniform(0.2, 0.26))
    circle(cr, cx, cy, r * 0.86)


def moss(size=128):
    """Moss under a gem (128 units per cell): a soft carpet with a scalloped, lobed edge, so
    that it reads round the gem by its shape (crystals and gold are square plates), furred
    with tufts and a few curled sprouts at the rim, where the gem leaves it visible."""
    R = rng(500)
    s, cr = surface(size, size)
    cx = cy = size / 2
    r = size * 0.47
    # the carpet, drawn as one group so the lobes merge into a single silhouette
    cr.push_group()
    _moss_outline(cr, cx, cy, r, R)
    cr.set_source(radial(cx - r * 0.25, cy - r * 0.3, r * 0.1, cx, cy, r * 1.05,
                         [(0, MOSS_TONES["mid"], 1), (0.7, mix(MOSS_TONES["mid"], MOSS_TONES["dark"], 0.4), 1),
                          (1, MOSS_TONES["dark"], 1)]))
    cr.fill()
    cr.pop_group_to_source()
    cr.paint()
    base = s
    # fur: many small tufts, lighter towards the upper left (the game's light)
    fur, fc = surface(size, size)
    for _ in range(150):
        a = R.uniform(0, 2 * math.pi)
        d = r * math.sqrt(R.uniform(0.0, 0.9))
        x, y = cx + d * math.cos(a), cy + d * math.sin(a)
        lit = max(0.0, -((x - cx) * 0.55 + (y - cy) * 0.83) / r)
        col = mix(MOSS_TONES["mid"], MOSS_TONES["light"], min(1.0, 0.25 + lit * 0.8))
        circle(fc, x, y, R.uniform(2.2, 4.2))
        fc.set_source_rgba(*c01(col, 0.85))
        fc.fill()
        circle(fc, x - 0.8, y - 0.8, 1.1)
        fc.set_source_rgba(*c01(MOSS_TONES["tip"], 0.6))
        fc.fill()
    cr.save()
    _moss_outline(cr, cx, cy, r * 0.97, rng(500))
    cr.clip()
    paint(cr, fur)
    cr.restore()
    out = with_shadow(base, 2, dy=2, alpha=0.35)
    oc = cairo.Context(out)
    # curled sprouts (fiddleheads) at the rim, where the gem leaves the moss visible
    oc.set_line_cap(cairo.LINE_CAP_ROUND)
    for k, a in enumerate((-2.5, -0.6, 0.8, 2.4)):
        x, y = cx + r * 0.8 * math.cos(a), cy + r * 0.8 * math.sin(a)
        _sprout(oc, x, y, size * 0.12, 0.35 * math.cos(a))
    return out


def _sprout(cr, x, y, h, lean):
    """A little sprig rising from (x, y): a stem and two leaves, leaning by `lean`."""
    cr.save()
    cr.translate(x, y)
    cr.rotate(lean)
    cr.move_to(0, h * 0.5)
    cr.curve_to(h * 0.15, 0, -h * 0.1, -h * 0.4, 0, -h * 0.7)
    cr.set_line_width(h * 0.16)
    cr.set_source_rgba(*c01(MOSS_TONES["dark"]))
    cr.stroke()
    for side in (-1, 1):
        cr.save()
        cr.translate(side * h * 0.2, -h * 0.55)
        cr.rotate(side * 0.7)
        cr.scale(h * 0.34, h * 0.16)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        cr.set_source(linear(0, -h, 0, 0, [(0, MOSS_TONES["tip"], 1), (1, MOSS_TONES["mid"], 1)]))
        cr.fill_preserve()
        cr.set_line_width(1)
        cr.set_source_rgba(*c01(MOSS_TONES["dark"]))
        cr.stroke()
    cr.restore()


def moss_tuft(size=40):
    """One loose tuft with a sprout: the spreading moss's leading edge and the bits that fly
    when moss is cleared."""
    R = rng(510)
    s, cr = surface(size, size)
    c = size / 2
    for _ in range(14):
        a = R.uniform(0, 2 * math.pi)
        d = R.uniform(0, size * 0.28)
        x, y = c + d * math.cos(a), c + 3 + d * math.sin(a) * 0.7
        circle(cr, x, y, R.uniform(3, 5.5))
        cr.set_source_rgba(*c01(mix(MOSS_TONES["mid"], MOSS_TONES["light"], R.uniform(0, 0.7))))
        cr.fill()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    _sprout(cr, c, c - 2, size * 0.4, 0.0)
    return with_shadow(s, 1.5, dy=1, alpha=0.35)


RELIC_EXIT = {"stone": (150, 140, 160), "dark": (40, 30, 60), "gold": (255, 200, 60)}


def relic_exit(size=96):
    """The mark of a relic exit on a bottom-row cell: a stone arch over a dark opening at
    the cell's lower edge, with golden chevrons pointing down and out of the board. It
    lies under the pieces, so the arch shows round the gem that stands on it."""
    s, cr = surface(size, size)
    cx = size / 2
    base = size - 4
    w = size * 0.78
    top = size * 0.42
    # the dark opening
    cr.move_to(cx - w / 2 + 9, base)
    cr.line_to(cx - w / 2 + 9, top + w / 2 - 9)
    cr.arc(cx, top + w / 2 - 9, w / 2 - 9, math.pi, 2 * math.pi)
    cr.line_to(cx + w / 2 - 9, base)
    cr.close_path()
    cr.set_source(linear(0, top, 0, base, [(0, (70, 50, 100), 1), (1, RELIC_EXIT["dark"], 1)]))
    cr.fill()
    # the stone arch: blocks round the opening
    stones = 7
    for i in range(stones):
        a0 = math.pi + math.pi * i / stones + 0.03
        a1 = math.pi + math.pi * (i + 1) / stones - 0.03
        cr.new_sub_path()
        cr.arc(cx, top + w / 2 - 9, w / 2, a0, a1)
        cr.arc_negative(cx, top + w / 2 - 9, w / 2 - 9, a1, a0)
        cr.close_path()
        tone = lighten(RELIC_EXIT["stone"], 0.25) if i in (2, 3, 4) else RELIC_EXIT["stone"]
        cr.set_source(linear(0, top, 0, top + w / 2, [(0, lighten(tone, 0.3), 1), (1, darken(tone, 0.2), 1)]))
        cr.fill_preserve()
        cr.set_line_width(1.2)
        cr.set_source_rgba(*c01(darken(RELIC_EXIT["stone"], 0.55)))
        cr.stroke()
    for side in (-1, 1):
        x = cx + side * (w / 2 - 4.5)
        rounded_rect(cr, x - 4.5, top + w / 2 - 9, 9, base - (top + w / 2 - 9), 2)
        cr.set_source(linear(x - 4.5, 0, x + 4.5, 0, [(0, lighten(RELIC_EXIT["stone"], 0.2), 1),
                                                        (1, darken(RELIC_EXIT["stone"], 0.3), 1)]))
        cr.fill()
    # the keystone gem
    poly_path(cr, regular_polygon(cx, top + 4, 5, 4))
    cr.set_source_rgba(*c01(RELIC_EXIT["gold"]))
    cr.fill()
    return with_shadow(s, 2, dy=2, alpha=0.4)


def relic_exit_arrow(size=40):
    """A golden chevron pointing down, moved out of the arch by the exit's timeline."""
    s, cr = surface(size, size)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(size * 0.2, size * 0.32)
    cr.line_to(size * 0.5, size * 0.66)
    cr.line_to(size * 0.8, size * 0.32)
    cr.set_line_width(size * 0.22)
    cr.set_source_rgba(*c01((150, 80, 0)))
    cr.stroke_preserve()
    cr.set_line_width(size * 0.12)
    cr.set_source_rgba(*c01(RELIC_EXIT["gold"]))
    cr.stroke()
    return with_glow(s, 2, (255, 210, 90), 0.7)
