"""Drawing helpers shared by Gemlore's art generators.

Everything is drawn with Cairo into ARGB32 image surfaces. The helpers here cover what the
game's look is made of: colour arithmetic, gradients, regular shapes, soft shadows and glows
(a numpy box blur, since Cairo has none), text in DejaVu Sans Bold with an outline, and a
deterministic random source. Coordinates are Cairo's (y down) inside one image.
"""
import math
import random

import cairo
import numpy as np

FONT_FACE = "DejaVu Sans"

# The seven gem colours. They follow the score-label colours of the game (1 magenta,
# 2 green, 3 blue, 4 yellow, 5 red, 6 orange, 7 white); "mid" is the body colour, the
# light and dark tones shade facets. Blue and the dark tones are lifted a little so that a
# pure (0, 0, 255) does not read as black on a phone.
GEM_COLOURS = {
    1: {"mid": (235, 40, 235), "light": (255, 170, 255), "dark": (120, 0, 130)},
    2: {"mid": (40, 215, 60), "light": (180, 255, 160), "dark": (0, 105, 30)},
    3: {"mid": (40, 95, 255), "light": (150, 200, 255), "dark": (10, 25, 140)},
    4: {"mid": (255, 220, 20), "light": (255, 250, 170), "dark": (170, 110, 0)},
    5: {"mid": (240, 30, 35), "light": (255, 150, 140), "dark": (120, 0, 10)},
    6: {"mid": (255, 135, 15), "light": (255, 210, 140), "dark": (160, 60, 0)},
    7: {"mid": (228, 232, 245), "light": (255, 255, 255), "dark": (135, 145, 175)},
}
# Score-label colours as the game writes them (index = colour 0..7).
SCORE_COLOURS = [(255, 255, 255), (255, 0, 255), (0, 255, 0), (0, 0, 255), (255, 255, 0),
                 (255, 0, 0), (255, 127, 0), (255, 255, 255)]
# The silhouette of each colour, so that colour-blind players can tell gems apart.
GEM_SHAPES = {1: "round", 2: "square", 3: "diamond", 4: "triangle", 5: "hexagon",
              6: "drop", 7: "sparkle"}


def rng(seed):
    """A private random source; every generator seeds its own so output is repeatable."""
    return random.Random(seed)


def c01(rgb, a=1.0):
    """(r, g, b) in 0..255 to Cairo's 0..1 floats with alpha."""
    return (rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    return s, cairo.Context(s)


def linear(x0, y0, x1, y1, stops):
    """A linear gradient; stops are (offset, (r, g, b), alpha)."""
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col, a in stops:
        g.add_color_stop_rgba(off, *c01(col, a))
    return g


def radial(cx, cy, r0, cx1, cy1, r1, stops):
    g = cairo.RadialGradient(cx, cy, r0, cx1, cy1, r1)
    for off, col, a in stops:
        g.add_color_stop_rgba(off, *c01(col, a))
    return g


# ---------------------------------------------------------------- shapes


def regular_polygon(cx, cy, r, n, rot=-math.pi / 2):
    return [(cx + r * math.cos(rot + 2 * math.pi * i / n), cy + r * math.sin(rot + 2 * math.pi * i / n))
            for i in range(n)]


def star_points(cx, cy, r_out, r_in, n, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly_path(cr, pts):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()


def rounded_poly_path(cr, pts, radius):
    """A polygon whose corners are rounded with arcs of the given radius."""
    n = len(pts)
    first = True
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        r = min(radius, l1 * 0.45, l2 * 0.45)
        a = (p1[0] + v1[0] / l1 * r, p1[1] + v1[1] / l1 * r)
        b = (p1[0] + v2[0] / l2 * r, p1[1] + v2[1] / l2 * r)
        if first:
            cr.move_to(*a)
            first = False
        else:
            cr.line_to(*a)
        cr.curve_to(p1[0] + (a[0] - p1[0]) * 0.1, p1[1] + (a[1] - p1[1]) * 0.1,
                    p1[0] + (b[0] - p1[0]) * 0.1, p1[1] + (b[1] - p1[1]) * 0.1, b[0], b[1])
    cr.close_path()


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def circle(cr, cx, cy, r):
    cr.new_sub_path()
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    cr.close_path()


# ---------------------------------------------------------------- pixels


def to_array(s):
    """A writable numpy view (h, w, 4) of a surface, premultiplied BGRA."""
    s.flush()
    w, h, stride = s.get_width(), s.get_height(), s.get_stride()
    a = np.ndarray(shape=(h, stride // 4, 4), dtype=np.uint8, buffer=s.get_data())
    return a[:, :w, :]


def from_array(arr):
    arr = np.ascontiguousarray(arr.astype(np.uint8))
    h, w = arr.shape[:2]
    s, cr = surface(w, h)
    to_array(s)[:] = arr
    s.mark_dirty()
    return s


def _box_blur(a, r, axis):
    if r <= 0:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="constant"), axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(s, radius):
    """Approximate Gaussian blur of a whole surface (three box passes)."""
    a = to_array(s).astype(np.float64)
    r = max(1, int(radius / 1.7))
    for _ in range(3):
        a = _box_blur(a, r, 0)
        a = _box_blur(a, r, 1)
    a = np.clip(a, 0, 255)
    # keep the premultiplied invariant (colour <= alpha) that rounding may break
    a[..., :3] = np.minimum(a[..., :3], a[..., 3:4])
    return from_array(np.rint(a))


def shadow_of(s, radius, colour=(0, 0, 0), alpha=0.5):
    """A blurred, single-colour copy of a surface's alpha: a soft shadow or glow."""
    w, h = s.get_width(), s.get_height()
    m, cr = surface(w, h)
    cr.set_source_rgba(*c01(colour, alpha))
    cr.mask_surface(s, 0, 0)
    return blur(m, radius)


def paint(cr, s, x=0, y=0, alpha=1.0):
    cr.save()
    cr.set_source_surface(s, x, y)
    cr.paint_with_alpha(alpha)
    cr.restore()


def paint_scaled(cr, s, cx, cy, sx, sy=None, alpha=1.0, rot=0.0):
    """Draws a surface centred at (cx, cy) with a scale and rotation."""
    sy = sx if sy is None else sy
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(rot)
    cr.scale(sx, sy)
    cr.set_source_surface(s, -s.get_width() / 2, -s.get_height() / 2)
    cr.get_source().set_filter(cairo.FILTER_BEST)
    cr.paint_with_alpha(alpha)
    cr.restore()


def with_shadow(s, radius=4, dx=0, dy=3, alpha=0.45, colour=(0, 0, 0), margin=0):
    """Returns a new surface: a soft drop shadow under the drawing."""
    w, h = s.get_width(), s.get_height()
    sh = shadow_of(s, radius, colour, alpha)
    out, cr = surface(w, h)
    paint(cr, sh, dx, dy)
    paint(cr, s)
    return out


def with_glow(s, radius=6, colour=(255, 255, 255), alpha=0.8):
    sh = shadow_of(s, radius, colour, alpha)
    out, cr = surface(s.get_width(), s.get_height())
    paint(cr, sh)
    paint(cr, s)
    return out


def soft_dot(size, colour=(255, 255, 255), core=0.0, alpha=1.0):
    """A radial soft spot, fully transparent at its rim: glows, flashes, particles."""
    s, cr = surface(size, size)
    r = size / 2.0
    cr.set_source(radial(r, r, 0, r, r, r, [(0, colour, alpha), (max(core, 0.001), colour, alpha),
                                           (0.5, colour, alpha * 0.45), (1, colour, 0)]))
    cr.paint()
    return s


# ---------------------------------------------------------------- text


def text_path(cr, text, size, cx, cy, weight=cairo.FONT_WEIGHT_BOLD, face=FONT_FACE):
    """Adds the outline of centred text to the path; returns its extents."""
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    cr.move_to(cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing)
    cr.text_path(text)
    return ext


def fancy_text(w, h, text, size, top, bottom, outline=(60, 20, 90), outline_w=8, glow=None):
    """Banner text: vertical gradient fill, thick dark outline, white inner rim, shadow."""
    s, cr = surface(w, h)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    text_path(cr, text, size, w / 2, h / 2)
    path = cr.copy_path()
    cr.set_source_rgba(*c01(outline))
    cr.set_line_width(outline_w * 2)
    cr.stroke()
    cr.append_path(path)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.set_line_width(outline_w * 0.7)
    cr.stroke()
    cr.append_path(path)
    cr.set_source(linear(0, h / 2 - size / 2, 0, h / 2 + size / 2, [(0, top, 1), (0.55, mix(top, bottom, 0.6), 1),
                                                                    (1, bottom, 1)]))
    cr.fill()
    # a glossy band on the upper half of the letters
    cr.append_path(path)
    cr.clip()
    cr.set_source(linear(0, h / 2 - size / 2, 0, h / 2, [(0, (255, 255, 255), 0.55), (1, (255, 255, 255), 0.0)]))
    cr.rectangle(0, 0, w, h / 2 - size * 0.05)
    cr.fill()
    cr.reset_clip()
    out = with_shadow(s, radius=5, dy=5, alpha=0.55)
    if glow:
        out = with_glow(out, 10, glow, 0.6)
    return out


def label(w, h, text, size, colour=(255, 255, 255), outline=(40, 30, 60), outline_w=4):
    s, cr = surface(w, h)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    text_path(cr, text, size, w / 2, h / 2)
    path = cr.copy_path()
    if outline_w:
        cr.set_source_rgba(*c01(outline))
        cr.set_line_width(outline_w * 2)
        cr.stroke()
        cr.append_path(path)
    cr.set_source_rgba(*c01(colour))
    cr.fill()
    return s
