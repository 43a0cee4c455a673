"""Gems and the pieces made from them: primary, sky, flame, star and tied gems, the
hypercube, the darksphere and the butterflies.

A gem is a faceted stone: an outer outline (its colour's own silhouette), an inner "table"
of the same shape, and one facet per outline edge between them, each facet shaded by how
much it faces the light (from the upper left). A gloss band, a rim line and a soft drop
shadow finish it. Gem images are 96 x 96 pixels; the game scales a piece's body to 78 x 78
points and then the piece to 0.82 of a cell.
"""
import math

import cairo

from draw import (GEM_COLOURS, GEM_SHAPES, c01, mix, lighten, darken, surface, linear, radial,
                  regular_polygon, star_points, poly_path, circle, rounded_rect, paint,
                  paint_scaled, with_shadow, with_glow, soft_dot, shadow_of, blur, rng)

GEM = 96
LIGHT = (-0.55, -0.83)


def outline(shape, cx, cy, r):
    """The outline polygon of a gem shape, in drawing order."""
    if shape == "round":
        return regular_polygon(cx, cy, r * 0.95, 16, -math.pi / 2 + math.pi / 16)
    if shape == "square":
        k = r * 0.80
        c = k * 0.32
        return [(cx - k + c, cy - k), (cx + k - c, cy - k), (cx + k, cy - k + c), (cx + k, cy + k - c),
                (cx + k - c, cy + k), (cx - k + c, cy + k), (cx - k, cy + k - c), (cx - k, cy - k + c)]
    if shape == "diamond":
        return [(cx, cy - r * 1.0), (cx + r * 0.80, cy), (cx, cy + r * 1.0), (cx - r * 0.80, cy)]
    if shape == "triangle":
        pts = regular_polygon(cx, cy + r * 0.14, r * 1.05, 3)
        # cut the three tips a little so the stone looks cut, not sharp
        out = []
        for i in range(3):
            p, q, s = pts[i - 1], pts[i], pts[(i + 1) % 3]
            out.append((q[0] + (p[0] - q[0]) * 0.11, q[1] + (p[1] - q[1]) * 0.11))
            out.append((q[0] + (s[0] - q[0]) * 0.11, q[1] + (s[1] - q[1]) * 0.11))
        return out
    if shape == "hexagon":
        return regular_polygon(cx, cy, r * 0.93, 6)
    if shape == "drop":
        pts = [(cx, cy - r * 1.02)]
        bc, br = cy + r * 0.27, r * 0.66
        for i in range(13):
            a = math.radians(-40 + i * (260 / 12))
            pts.append((cx + br * math.cos(a), bc + br * math.sin(a)))
        return pts
    if shape == "sparkle":
        return star_points(cx, cy, r * 1.02, r * 0.50, 4, -math.pi / 2)
    raise ValueError(shape)


def _centroid(pts):
    return (sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts))


def draw_gem(cr, colour, cx, cy, r, shape=None, alpha=1.0):
    """Draws one faceted gem of a colour (1..7) centred at (cx, cy) with radius r."""
    pal = GEM_COLOURS[colour]
    shape = shape or GEM_SHAPES[colour]
    P = outline(shape, cx, cy, r)
    gx, gy = _centroid(P) if shape not in ("drop",) else (cx, cy + r * 0.12)
    k = 0.52 if shape != "sparkle" else 0.42
    Q = [(gx + (x - gx) * k, gy + (y - gy) * k - r * 0.04) for x, y in P]
    cr.save()
    cr.push_group()
    # body
    poly_path(cr, P)
    cr.set_source(radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r * 1.2,
                         [(0, pal["light"], 1), (0.5, pal["mid"], 1), (1, pal["dark"], 1)]))
    cr.fill()
    # facets
    n = len(P)
    for i in range(n):
        p0, p1 = P[i], P[(i + 1) % n]
        q0, q1 = Q[i], Q[(i + 1) % n]
        mx, my = (p0[0] + p1[0]) / 2 - gx, (p0[1] + p1[1]) / 2 - gy
        ln = math.hypot(mx, my) or 1
        b = (mx * LIGHT[0] + my * LIGHT[1]) / ln
        if b >= 0:
            col = mix(pal["mid"], pal["light"], min(1, b * 0.95))
        else:
            col = mix(pal["mid"], pal["dark"], min(1, -b * 0.85))
        poly_path(cr, [p0, p1, q1, q0])
        cr.set_source(linear(p0[0], p0[1], q0[0], q0[1], [(0, darken(col, 0.08), 1), (1, lighten(col, 0.12), 1)]))
        cr.fill()
    # table
    poly_path(cr, Q)
    cr.set_source(radial(gx - r * 0.15, gy - r * 0.25, 0, gx, gy, r * 0.6,
                         [(0, lighten(pal["light"], 0.4), 1), (0.6, pal["light"], 1), (1, pal["mid"], 1)]))
    cr.fill()
    # facet lines
    cr.set_line_width(max(1.0, r * 0.025))
    cr.set_source_rgba(1, 1, 1, 0.35)
    for i in range(n):
        cr.move_to(*P[i])
        cr.line_to(*Q[i])
    cr.stroke()
    poly_path(cr, Q)
    cr.set_source_rgba(1, 1, 1, 0.45)
    cr.stroke()
    # gloss over the upper part
    poly_path(cr, P)
    cr.clip()
    cr.set_source(linear(cx, cy - r, cx, cy + r * 0.1, [(0, (255, 255, 255), 0.55), (1, (255, 255, 255), 0.0)]))
    cr.arc(cx - r * 0.15, cy - r * 0.85, r * 0.95, 0, 2 * math.pi)
    cr.fill()
    cr.reset_clip()
    # rim
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    poly_path(cr, P)
    cr.set_line_width(max(1.5, r * 0.06))
    cr.set_source_rgba(*c01(darken(pal["dark"], 0.25), 0.95))
    cr.stroke()
    # specular sparkle
    sx, sy = gx - r * 0.22, gy - r * 0.3
    poly_path(cr, star_points(sx, sy, r * 0.22, r * 0.05, 4))
    cr.set_source_rgba(1, 1, 1, 0.95)
    cr.fill()
    cr.set_source(radial(sx, sy, 0, sx, sy, r * 0.16, [(0, (255, 255, 255), 0.9), (1, (255, 255, 255), 0)]))
    circle(cr, sx, sy, r * 0.16)
    cr.fill()
    cr.pop_group_to_source()
    cr.paint_with_alpha(alpha)
    cr.restore()


def gem_image(colour, size=GEM, scale=1.0):
    s, cr = surface(size, size)
    r = size * 0.44 * scale
    shape = GEM_SHAPES[colour]
    if shape == "triangle":
        r *= 1.08
    draw_gem(cr, colour, size / 2, size / 2 - size * 0.015, r)
    return with_shadow(s, radius=3, dy=3, alpha=0.5)


def draw_wing_pair(cr, cx, cy, spread, size, feathers=((0.27, -0.6), (0.23, -0.22), (0.18, 0.12)),
                   width=0.11, line=1.5):
    """Two white feathered wings, their roots `spread` left and right of (cx, cy); each
    feather is (length, angle) in units of `size`, the first one the highest."""
    for side in (-1, 1):
        cr.save()
        cr.translate(cx + side * spread, cy)
        cr.scale(side, 1)
        for ln, ang in feathers:
            cr.save()
            cr.rotate(ang)
            rounded_rect(cr, 0, -size * width / 2, size * ln, size * width, size * width / 2)
            cr.set_source(linear(0, 0, size * ln, 0, [(0, (230, 240, 255), 1), (1, (255, 255, 255), 1)]))
            cr.fill_preserve()
            cr.set_line_width(line)
            cr.set_source_rgba(0.45, 0.55, 0.8, 0.9)
            cr.stroke()
            cr.restore()
        cr.restore()


def sky_gem_image(colour, size=GEM):
    """A gem carried by two small white wings: the sky gem."""
    s, cr = surface(size, size)
    cx, cy = size / 2, size / 2 + size * 0.04
    draw_wing_pair(cr, cx, cy - size * 0.06, size * 0.19, size)
    draw_gem(cr, colour, cx, cy, size * 0.34 * (1.08 if GEM_SHAPES[colour] == "triangle" else 1))
    return with_shadow(s, radius=3, dy=3, alpha=0.45)


WINGS_W = 120


def sky_wings(size=GEM, width=WINGS_W):
    """The wings a sky gem wears on the board, drawn behind its body: the same feathers
    as the target-bar icon, rooted further out so they show beside a full-size gem. The
    canvas is as tall as a gem image and wider, centred on the gem's centre."""
    s, cr = surface(width, size)
    draw_wing_pair(cr, width / 2, size / 2 - size * 0.08, size * 0.33, size,
                   feathers=((0.27, -0.75), (0.24, -0.35), (0.19, 0.02)), width=0.12, line=2.0)
    return with_shadow(s, radius=2, dy=2, alpha=0.4)


def flame_aura(size=GEM, seed=1):
    """Flames licking up around a gem (drawn behind it)."""
    R = rng(seed)
    s, cr = surface(size, size)
    cx, cy = size / 2, size / 2
    for layer, (col, rr, amp) in enumerate([((255, 80, 0), 0.46, 0.16), ((255, 170, 20), 0.40, 0.12),
                                             ((255, 240, 120), 0.33, 0.06)]):
        cr.new_path()
        n = 11
        pts = []
        for i in range(n * 2):
            a = -math.pi / 2 + math.pi * i / n
            up = max(0.0, -math.sin(a))  # flames are taller on top
            rad = size * (rr + (amp * (0.6 + 0.8 * up) * (1 if i % 2 == 0 else -0.25)) + R.uniform(-0.015, 0.015))
            pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a) * (1 + 0.12 * up)))
        cr.move_to(*pts[0])
        for i in range(1, len(pts) + 1):
            p0 = pts[i - 1]
            p1 = pts[i % len(pts)]
            cr.curve_to(p0[0], p0[1], (p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2, p1[0], p1[1])
        cr.close_path()
        cr.set_source(radial(cx, cy, size * 0.1, cx, cy, size * rr * 1.3, [(0, (255, 255, 200), 1),
                                                                          (0.5, col, 0.95), (1, col, 0.0)]))
        cr.fill()
    return blur(s, 1.2)


def star_rays(size=GEM):
    """A white four-ray star with a glow: laid over a gem to make a star gem."""
    s, cr = surface(size, size)
    cx = cy = size / 2
    for ang, ln, wd in ((0, 0.49, 0.06), (math.pi / 2, 0.49, 0.06), (math.pi / 4, 0.22, 0.035), (-math.pi / 4, 0.22, 0.035)):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(ang)
        cr.move_to(-size * ln, 0)
        cr.curve_to(-size * 0.1, -size * wd, size * 0.1, -size * wd, size * ln, 0)
        cr.curve_to(size * 0.1, size * wd, -size * 0.1, size * wd, -size * ln, 0)
        cr.close_path()
        cr.set_source(radial(0, 0, 0, 0, 0, size * ln, [(0, (255, 255, 255), 0.95), (0.6, (255, 255, 230), 0.8),
                                                         (1, (255, 255, 200), 0.15)]))
        cr.fill()
        cr.restore()
    cr.set_source(radial(cx, cy, 0, cx, cy, size * 0.13, [(0, (255, 255, 255), 1), (1, (255, 255, 255), 0)]))
    circle(cr, cx, cy, size * 0.13)
    cr.fill()
    return with_glow(s, 3, (255, 255, 180), 0.9)


def tie_ropes(size=GEM):
    """Two crossed ropes with a knot, tying a gem down."""
    s, cr = surface(size, size)
    cx = cy = size / 2
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for ang in (math.pi / 4, -math.pi / 4):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(ang)
        ln = size * 0.47
        cr.move_to(-ln, 0)
        cr.line_to(ln, 0)
        cr.set_line_width(size * 0.12)
        cr.set_source_rgba(*c01((80, 45, 15)))
        cr.stroke()
        cr.move_to(-ln, 0)
        cr.line_to(ln, 0)
        cr.set_line_width(size * 0.085)
        cr.set_source(linear(0, -size * 0.04, 0, size * 0.04, [(0, (240, 200, 130), 1), (1, (170, 110, 50), 1)]))
        cr.stroke()
        # twist marks
        cr.set_line_width(1.6)
        cr.set_source_rgba(*c01((110, 65, 25), 0.9))
        x = -ln + 4
        while x < ln - 4:
            cr.move_to(x - 3, -size * 0.04)
            cr.line_to(x + 3, size * 0.04)
            x += size * 0.07
        cr.stroke()
        cr.restore()
    circle(cr, cx, cy, size * 0.11)
    cr.set_source(radial(cx - 3, cy - 3, 1, cx, cy, size * 0.11, [(0, (250, 215, 150), 1), (1, (150, 95, 40), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2)
    cr.set_source_rgba(*c01((80, 45, 15)))
    cr.stroke()
    return with_shadow(s, 2, dy=2, alpha=0.5)


def hypercube_image(size=128):
    """A glassy rainbow cube seen from a corner, with a halo (drawn in the middle 60 %)."""
    s, cr = surface(size, size)
    cx, cy = size / 2, size / 2
    r = size * 0.29
    halo = soft_dot(size, (255, 255, 255), 0.1, 0.55)
    paint(cr, halo)
    top = [(cx, cy - r), (cx + r * 0.87, cy - r * 0.5), (cx, cy), (cx - r * 0.87, cy - r * 0.5)]
    left = [(cx - r * 0.87, cy - r * 0.5), (cx, cy), (cx, cy + r), (cx - r * 0.87, cy + r * 0.5)]
    right = [(cx + r * 0.87, cy - r * 0.5), (cx + r * 0.87, cy + r * 0.5), (cx, cy + r), (cx, cy)]
    faces = [(top, [(255, 90, 200), (255, 230, 90)]), (left, [(60, 200, 255), (120, 90, 255)]),
             (right, [(90, 255, 130), (20, 160, 255)])]
    for pts, (a, b) in faces:
        poly_path(cr, pts)
        cr.set_source(linear(pts[0][0], pts[0][1], pts[2][0], pts[2][1], [(0, a, 1), (1, b, 1)]))
        cr.fill()
        # inner grid: a cube of cubes
        cr.set_line_width(1.2)
        cr.set_source_rgba(1, 1, 1, 0.55)
        for t in (1 / 3, 2 / 3):
            for (p, q), (u, v) in (((pts[0], pts[1]), (pts[3], pts[2])), ((pts[0], pts[3]), (pts[1], pts[2]))):
                a0 = (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)
                a1 = (u[0] + (v[0] - u[0]) * t, u[1] + (v[1] - u[1]) * t)
                cr.move_to(*a0)
                cr.line_to(*a1)
        cr.stroke()
    hexa = [top[0], top[1], right[1], right[2], left[3], left[0]]
    poly_path(cr, hexa)
    cr.set_line_width(2.5)
    cr.set_source_rgba(1, 1, 1, 0.95)
    cr.stroke()
    # gloss
    poly_path(cr, hexa)
    cr.clip()
    cr.set_source(linear(cx, cy - r, cx, cy, [(0, (255, 255, 255), 0.6), (1, (255, 255, 255), 0)]))
    cr.paint()
    cr.reset_clip()
    poly_path(cr, star_points(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.07, 4))
    cr.set_source_rgba(1, 1, 1, 1)
    cr.fill()
    return with_glow(s, 4, (255, 255, 255), 0.6)


def darksphere_image(size=GEM):
    s, cr = surface(size, size)
    cx, cy, r = size / 2, size / 2, size * 0.42
    circle(cr, cx, cy, r)
    cr.set_source(radial(cx - r * 0.3, cy - r * 0.35, r * 0.05, cx, cy, r,
                         [(0, (150, 90, 230), 1), (0.45, (60, 20, 110), 1), (1, (10, 0, 25), 1)]))
    cr.fill()
    # swirling energy bands
    cr.save()
    circle(cr, cx, cy, r)
    cr.clip()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(3):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(i * 2 * math.pi / 3)
        cr.move_to(-r * 0.1, -r * 0.85)
        cr.curve_to(r * 0.8, -r * 0.6, r * 0.6, r * 0.3, r * 0.05, r * 0.15)
        cr.set_line_width(size * 0.05)
        cr.set_source_rgba(*c01((200, 120, 255), 0.75))
        cr.stroke()
        cr.restore()
    cr.restore()
    # core
    cr.set_source(radial(cx, cy, 0, cx, cy, r * 0.35, [(0, (255, 220, 255), 1), (0.4, (220, 110, 255), 0.8),
                                                        (1, (120, 40, 200), 0)]))
    circle(cr, cx, cy, r * 0.35)
    cr.fill()
    # glass gloss and rim
    cr.set_source(radial(cx - r * 0.35, cy - r * 0.45, 0, cx - r * 0.35, cy - r * 0.45, r * 0.55,
                         [(0, (255, 255, 255), 0.75), (1, (255, 255, 255), 0)]))
    circle(cr, cx, cy, r)
    cr.fill()
    circle(cr, cx, cy, r)
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((230, 170, 255), 0.9))
    cr.stroke()
    return with_shadow(with_glow(s, 4, (170, 60, 255), 0.7), 3, dy=3, alpha=0.5)


def darksphere_ring(size=GEM):
    s, cr = surface(size, size)
    cx = cy = size / 2
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(4):
        a = i * math.pi / 2
        cr.arc(cx, cy, size * 0.46, a, a + 0.9)
        cr.set_line_width(size * 0.035)
        cr.set_source_rgba(*c01((220, 150, 255), 0.9))
        cr.stroke()
    return with_glow(s, 3, (180, 80, 255), 0.9)


# ---------------------------------------------------------------- butterflies


def butterfly_wing(colour, size=GEM):
    """The right wing pair of a butterfly (the left one is the same, flipped)."""
    pal = GEM_COLOURS[colour]
    w, h = size // 2, size
    s, cr = surface(w, h)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    # upper wing
    cr.move_to(2, h * 0.46)
    cr.curve_to(w * 0.2, h * 0.05, w * 1.05, h * 0.02, w * 0.95, h * 0.3)
    cr.curve_to(w * 0.9, h * 0.45, w * 0.5, h * 0.5, 2, h * 0.52)
    cr.close_path()
    up = cr.copy_path()
    # lower wing
    cr.new_path()
    cr.move_to(2, h * 0.52)
    cr.curve_to(w * 0.55, h * 0.5, w * 0.95, h * 0.62, w * 0.8, h * 0.82)
    cr.curve_to(w * 0.65, h * 0.98, w * 0.2, h * 0.9, 2, h * 0.58)
    cr.close_path()
    low = cr.copy_path()
    for path, cen in ((up, (w * 0.55, h * 0.28)), (low, (w * 0.5, h * 0.7))):
        cr.new_path()
        cr.append_path(path)
        cr.set_source(radial(2, h * 0.5, 2, 2, h * 0.5, w * 1.0, [(0, pal["light"], 1), (0.55, pal["mid"], 1),
                                                                   (1, pal["dark"], 1)]))
        cr.fill_preserve()
        cr.set_line_width(2.4)
        cr.set_source_rgba(*c01(darken(pal["dark"], 0.4)))
        cr.stroke()
    # the colour's own shape as a spot on the upper wing, white dots on the lower
    draw_gem(cr, colour, w * 0.56, h * 0.27, w * 0.22)
    for (x, y, rr) in ((w * 0.55, h * 0.72, 4), (w * 0.7, h * 0.63, 3)):
        circle(cr, x, y, rr)
        cr.set_source_rgba(1, 1, 1, 0.85)
        cr.fill()
    return s


def butterfly_body(size=GEM):
    w, h = size // 4, size
    s, cr = surface(w, h)
    cx = w / 2
    # antennae
    cr.set_line_width(1.8)
    cr.set_source_rgba(*c01((40, 25, 30)))
    for side in (-1, 1):
        cr.move_to(cx, h * 0.3)
        cr.curve_to(cx + side * 2, h * 0.2, cx + side * w * 0.35, h * 0.15, cx + side * w * 0.4, h * 0.1)
    cr.stroke()
    for side in (-1, 1):
        circle(cr, cx + side * w * 0.4, h * 0.1, 2.4)
        cr.fill()
    # body segments
    cr.save()
    cr.translate(cx, h * 0.55)
    cr.scale(w * 0.22, h * 0.26)
    circle(cr, 0, 0, 1)
    cr.restore()
    cr.set_source(linear(cx - 5, 0, cx + 5, 0, [(0, (60, 40, 50), 1), (0.5, (140, 110, 120), 1), (1, (40, 25, 30), 1)]))
    cr.fill()
    circle(cr, cx, h * 0.31, w * 0.2)
    cr.set_source(radial(cx - 1, h * 0.3, 0, cx, h * 0.31, w * 0.2, [(0, (150, 120, 130), 1), (1, (40, 25, 30), 1)]))
    cr.fill()
    for y in (0.36, 0.42):
        circle(cr, cx + (-2 if y < 0.4 else 2) * 0, h * 0.29, 0)
    # eyes
    for side in (-1, 1):
        circle(cr, cx + side * 2.2, h * 0.3, 1.6)
        cr.set_source_rgba(1, 1, 1, 1)
        cr.fill()
    return s


def butterfly_image(colour, size=GEM):
    """A whole butterfly, wings open: the in-game icon and the layout's reference size."""
    s, cr = surface(size, size)
    wing = butterfly_wing(colour, size)
    body = butterfly_body(size)
    paint(cr, wing, size / 2 - 2, 0)
    cr.save()
    cr.translate(size / 2 + 2, 0)
    cr.scale(-1, 1)
    paint(cr, wing)
    cr.restore()
    paint(cr, body, size / 2 - body.get_width() / 2, 0)
    return with_shadow(s, 3, dy=3, alpha=0.45)


def butterfly_exit(size=GEM):
    """The marker of a butterfly exit: a glowing arch with an upward chevron."""
    s, cr = surface(size, size)
    cx = size / 2
    cr.set_source(radial(cx, size * 0.6, 0, cx, size * 0.6, size * 0.5, [(0, (255, 250, 200), 0.9),
                                                                        (1, (255, 200, 80), 0)]))
    cr.paint()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    for i, y in enumerate((0.62, 0.42)):
        cr.move_to(cx - size * 0.24, size * (y + 0.14))
        cr.line_to(cx, size * y)
        cr.line_to(cx + size * 0.24, size * (y + 0.14))
        cr.set_line_width(size * 0.1)
        cr.set_source_rgba(*c01((200, 90, 0), 0.9))
        cr.stroke_preserve()
        cr.set_line_width(size * 0.06)
        cr.set_source_rgba(*c01((255, 240, 150) if i else (255, 210, 60)))
        cr.stroke()
    return with_glow(s, 3, (255, 220, 120), 0.6)


# ---------------------------------------------------------------- relics and countdown gems


RELIC = {"bronze": (70, 160, 150), "bronze_light": (170, 235, 215), "bronze_dark": (20, 70, 70),
         "gold": (255, 205, 70), "gold_dark": (150, 90, 10), "inlay": (230, 40, 60)}


def relic_image(size=GEM):
    """A relic: an ancient two-handled urn of green bronze with gold bands and a red inlay.
    No gem has a vase's outline or its colours, so it reads as something else at a glance."""
    s, cr = surface(size, size)
    cx = size / 2
    u = size / 96.0
    cr.set_line_join(cairo.LINE_JOIN_ROUND)

    def body_path():
        cr.move_to(cx - 13 * u, 18 * u)                                    # neck, left
        cr.curve_to(cx - 13 * u, 28 * u, cx - 34 * u, 34 * u, cx - 34 * u, 56 * u)
        cr.curve_to(cx - 34 * u, 74 * u, cx - 20 * u, 82 * u, cx - 12 * u, 84 * u)
        cr.line_to(cx - 16 * u, 90 * u)                                    # foot
        cr.line_to(cx + 16 * u, 90 * u)
        cr.line_to(cx + 12 * u, 84 * u)
        cr.curve_to(cx + 20 * u, 82 * u, cx + 34 * u, 74 * u, cx + 34 * u, 56 * u)
        cr.curve_to(cx + 34 * u, 34 * u, cx + 13 * u, 28 * u, cx + 13 * u, 18 * u)
        cr.close_path()

    # handles behind the body
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for side in (-1, 1):
        cr.move_to(cx + side * 12 * u, 24 * u)
        cr.curve_to(cx + side * 44 * u, 16 * u, cx + side * 46 * u, 44 * u, cx + side * 30 * u, 48 * u)
        cr.set_line_width(8 * u)
        cr.set_source_rgba(*c01(RELIC["gold_dark"]))
        cr.stroke_preserve()
        cr.set_line_width(4.5 * u)
        cr.set_source_rgba(*c01(RELIC["gold"]))
        cr.stroke()
    # the body, lit from the upper left
    body_path()
    cr.set_source(radial(cx - 12 * u, 44 * u, 2 * u, cx, 58 * u, 44 * u,
                         [(0, RELIC["bronze_light"], 1), (0.45, RELIC["bronze"], 1), (1, RELIC["bronze_dark"], 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5 * u)
    cr.set_source_rgba(*c01(darken(RELIC["bronze_dark"], 0.4)))
    cr.stroke()
    # gold bands and the lip
    cr.save()
    body_path()
    cr.clip()
    for y, h in ((38 * u, 5 * u), (70 * u, 4 * u)):
        cr.rectangle(0, y, size, h)
        cr.set_source(linear(0, y, 0, y + h, [(0, RELIC["gold"], 1), (1, RELIC["gold_dark"], 1)]))
        cr.fill()
    # a meander of the band between them
    cr.set_line_width(1.6 * u)
    cr.set_source_rgba(*c01(darken(RELIC["bronze_dark"], 0.2), 0.7))
    for k in range(-3, 4):
        x = cx + k * 9 * u
        cr.move_to(x - 3 * u, 66 * u)
        cr.line_to(x - 3 * u, 62 * u)
        cr.line_to(x + 3 * u, 62 * u)
        cr.line_to(x + 3 * u, 66 * u)
    cr.stroke()
    cr.restore()
    rounded_rect(cr, cx - 17 * u, 12 * u, 34 * u, 7 * u, 3 * u)
    cr.set_source(linear(0, 12 * u, 0, 19 * u, [(0, lighten(RELIC["gold"], 0.4), 1), (1, RELIC["gold_dark"], 1)]))
    cr.fill_preserve()
    cr.set_line_width(1.5 * u)
    cr.set_source_rgba(*c01(darken(RELIC["gold_dark"], 0.4)))
    cr.stroke()
    # the inlaid gem on the belly
    poly_path(cr, regular_polygon(cx, 54 * u, 8 * u, 4))
    cr.set_source(radial(cx - 2 * u, 51 * u, 0, cx, 54 * u, 9 * u,
                         [(0, (255, 200, 200), 1), (0.5, RELIC["inlay"], 1), (1, (110, 0, 20), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2 * u)
    cr.set_source_rgba(*c01(RELIC["gold"]))
    cr.stroke()
    # gloss
    cr.save()
    body_path()
    cr.clip()
    cr.arc(cx - 14 * u, 50 * u, 10 * u, 0, 2 * math.pi)
    cr.set_source(radial(cx - 14 * u, 48 * u, 0, cx - 14 * u, 50 * u, 12 * u,
                         [(0, (255, 255, 255), 0.55), (1, (255, 255, 255), 0)]))
    cr.fill()
    cr.restore()
    return with_shadow(s, radius=3, dy=3, alpha=0.5)


COUNTDOWN = {"rim": (60, 45, 80), "rim_light": (200, 190, 220), "tick": (255, 240, 200),
             "badge": (235, 55, 45), "badge_dark": (120, 10, 20), "urgent": (255, 60, 40)}


def countdown_ring(size=GEM):
    """The dial a countdown gem wears: a dark ring with twelve ticks behind the gem, so a
    counting gem differs from a plain one by its outline, whatever its colour."""
    s, cr = surface(size, size)
    c = size / 2
    r = size * 0.47
    cr.new_sub_path()
    cr.arc(c, c, r, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(c, c, r - size * 0.09, 2 * math.pi, 0)
    cr.set_source(radial(c - r * 0.3, c - r * 0.4, 0, c, c, r,
                         [(0, COUNTDOWN["rim_light"], 1), (0.8, COUNTDOWN["rim"], 1), (1, darken(COUNTDOWN["rim"], 0.4), 1)]))
    cr.fill()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(12):
        a = 2 * math.pi * i / 12
        big = i % 3 == 0
        r0, r1 = r - size * (0.075 if big else 0.06), r - size * 0.02
        cr.move_to(c + r0 * math.cos(a), c + r0 * math.sin(a))
        cr.line_to(c + r1 * math.cos(a), c + r1 * math.sin(a))
        cr.set_line_width(size * (0.03 if big else 0.018))
        cr.set_source_rgba(*c01(COUNTDOWN["tick"]))
        cr.stroke()
    return with_shadow(s, radius=2, dy=2, alpha=0.45)


def countdown_badge(size=48, urgent=False):
    """The round plate the number sits on, at the gem's lower right: deep purple with a gold
    rim (the white number reads on it), red when only a few moves are left."""
    s, cr = surface(size, size)
    c = size / 2
    r = size * 0.43
    top, bottom = ((255, 90, 70), COUNTDOWN["badge_dark"]) if urgent else ((110, 70, 160), (35, 20, 60))
    circle(cr, c, c, r)
    cr.set_source(radial(c - r * 0.3, c - r * 0.4, 0, c, c, r * 1.1, [(0, top, 1), (1, bottom, 1)]))
    cr.fill_preserve()
    cr.set_line_width(size * 0.08)
    cr.set_source(linear(0, c - r, 0, c + r, [(0, (255, 240, 160), 1), (1, (190, 120, 20), 1)]))
    cr.stroke()
    return with_shadow(s, radius=2, dy=2, alpha=0.5)
