"""Interface art: buttons, dialog panels, icons, stars, the in-level bars, the level map
pieces, the map navigation pieces, the title screen and the full-screen backgrounds.

Buttons and panels are drawn so that they can be stretched as nine-slice images (their
corner insets are listed in docs/art.md). Icons are 96 x 96 unless noted.
"""
import math

import cairo

import gems
import obstacles
from draw import (GEM_COLOURS, c01, mix, lighten, darken, surface, linear, radial, regular_polygon,
                  star_points, poly_path, rounded_poly_path, circle, rounded_rect, paint, paint_scaled,
                  with_shadow, with_glow, soft_dot, blur, rng, text_path, fancy_text, label)

BUTTON_TONES = {
    "green": ((150, 240, 90), (60, 180, 40), (20, 100, 20)),
    "blue": ((130, 210, 255), (40, 130, 240), (10, 60, 150)),
    "orange": ((255, 220, 110), (255, 150, 20), (170, 80, 0)),
    "red": ((255, 150, 140), (235, 50, 50), (130, 10, 20)),
    "purple": ((220, 160, 255), (150, 70, 230), (80, 20, 140)),
    "grey": ((225, 225, 235), (160, 160, 175), (90, 90, 105)),
}


def button(tone, w=240, h=100):
    """A glossy pill button, nine-slice insets 44 (left/right) and 40 (top/bottom)."""
    light, mid, dark = BUTTON_TONES[tone]
    s, cr = surface(w, h)
    r = h * 0.42
    rounded_rect(cr, 3, 6, w - 6, h - 9, r)
    cr.set_source_rgba(*c01(darken(dark, 0.3)))
    cr.fill()
    rounded_rect(cr, 3, 3, w - 6, h - 12, r)
    cr.set_source(linear(0, 3, 0, h - 9, [(0, light, 1), (0.5, mid, 1), (1, dark, 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01(darken(dark, 0.35)))
    cr.stroke()
    rounded_rect(cr, 14, 8, w - 28, (h - 12) * 0.42, r * 0.6)
    cr.set_source(linear(0, 8, 0, 8 + (h - 12) * 0.42, [(0, (255, 255, 255), 0.75), (1, (255, 255, 255), 0.1)]))
    cr.fill()
    return with_shadow(s, 3, dy=2, alpha=0.35)


def round_button(tone, size=96, icon=None):
    light, mid, dark = BUTTON_TONES[tone]
    s, cr = surface(size, size)
    c = size / 2
    circle(cr, c, c + 2, c - 4)
    cr.set_source_rgba(*c01(darken(dark, 0.3)))
    cr.fill()
    circle(cr, c, c, c - 5)
    cr.set_source(radial(c, c * 0.6, 2, c, c, c, [(0, light, 1), (0.6, mid, 1), (1, dark, 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01(darken(dark, 0.35)))
    cr.stroke()
    cr.save()
    cr.translate(c, c * 0.62)
    cr.scale(1, 0.55)
    circle(cr, 0, 0, c * 0.62)
    cr.restore()
    cr.set_source(linear(0, 0, 0, c, [(0, (255, 255, 255), 0.6), (1, (255, 255, 255), 0.05)]))
    cr.fill()
    if icon is not None:
        paint_scaled(cr, icon, c, c, (size * 0.62) / icon.get_width())
    return with_shadow(s, 3, dy=2, alpha=0.4)


def panel(w=200, h=200, tone=((255, 247, 230), (250, 225, 180)), rim=(200, 120, 60), r=44):
    """A dialog panel: cream body with a double rim; nine-slice insets 60."""
    s, cr = surface(w, h)
    rounded_rect(cr, 4, 4, w - 8, h - 8, r)
    cr.set_source(linear(0, 0, 0, h, [(0, lighten(rim, 0.3), 1), (1, darken(rim, 0.2), 1)]))
    cr.fill()
    rounded_rect(cr, 12, 12, w - 24, h - 24, r - 8)
    cr.set_source(linear(0, 12, 0, h - 12, [(0, tone[0], 1), (1, tone[1], 1)]))
    cr.fill()
    rounded_rect(cr, 12, 12, w - 24, h - 24, r - 8)
    cr.set_line_width(2)
    cr.set_source_rgba(*c01(darken(rim, 0.3), 0.6))
    cr.stroke()
    return with_shadow(s, 4, dy=4, alpha=0.45)


def inner_panel(w=120, h=120):
    s, cr = surface(w, h)
    rounded_rect(cr, 2, 2, w - 4, h - 4, 24)
    cr.set_source(linear(0, 0, 0, h, [(0, (240, 215, 175), 1), (1, (250, 235, 205), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2)
    cr.set_source_rgba(*c01((190, 140, 90), 0.8))
    cr.stroke()
    return s


def ribbon(w=480, h=110, tone=(235, 70, 80)):
    """The title ribbon across the top of a dialog."""
    s, cr = surface(w, h)
    d = darken(tone, 0.35)
    for side in (-1, 1):
        x0 = w / 2 + side * (w / 2 - 4)
        x1 = w / 2 + side * (w / 2 - 70)
        cr.move_to(x0, h * 0.3)
        cr.line_to(x1, h * 0.3)
        cr.line_to(x1, h * 0.9)
        cr.line_to(x0, h * 0.9)
        cr.line_to(x0 - side * 22, h * 0.6)
        cr.close_path()
        cr.set_source_rgba(*c01(d))
        cr.fill()
    rounded_rect(cr, 50, 6, w - 100, h * 0.72, 14)
    cr.set_source(linear(0, 6, 0, h * 0.78, [(0, lighten(tone, 0.35), 1), (0.5, tone, 1), (1, darken(tone, 0.2), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01(darken(tone, 0.5)))
    cr.stroke()
    rounded_rect(cr, 62, 11, w - 124, h * 0.25, 8)
    cr.set_source_rgba(1, 1, 1, 0.3)
    cr.fill()
    return with_shadow(s, 3, dy=3, alpha=0.4)


def star(size=110, filled=True):
    s, cr = surface(size, size)
    c = size / 2
    pts = star_points(c, c + size * 0.03, size * 0.46, size * 0.2, 5)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    rounded_poly_path(cr, pts, size * 0.05)
    if filled:
        cr.set_source(radial(c - size * 0.1, c - size * 0.15, 1, c, c, size * 0.5,
                             [(0, (255, 255, 210), 1), (0.45, (255, 215, 30), 1), (1, (230, 130, 0), 1)]))
        cr.fill_preserve()
        cr.set_line_width(size * 0.045)
        cr.set_source_rgba(*c01((150, 70, 0)))
        cr.stroke()
        rounded_poly_path(cr, star_points(c, c - size * 0.02, size * 0.3, size * 0.13, 5), size * 0.03)
        cr.set_source(linear(0, c - size * 0.3, 0, c, [(0, (255, 255, 255), 0.7), (1, (255, 255, 255), 0.0)]))
        cr.fill()
    else:
        cr.set_source(radial(c, c, 1, c, c, size * 0.5, [(0, (120, 100, 130), 1), (1, (70, 55, 80), 1)]))
        cr.fill_preserve()
        cr.set_line_width(size * 0.045)
        cr.set_source_rgba(*c01((40, 30, 50)))
        cr.stroke()
    return with_shadow(s, 3, dy=3, alpha=0.4)


def coin(size=64):
    s, cr = surface(size, size)
    c = size / 2
    circle(cr, c, c, c - 3)
    cr.set_source(radial(c - c * 0.3, c - c * 0.4, 1, c, c, c, [(0, (255, 250, 190), 1), (0.5, (255, 205, 30), 1),
                                                                (1, (200, 120, 0), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((130, 70, 0)))
    cr.stroke()
    circle(cr, c, c, c * 0.66)
    cr.set_line_width(2)
    cr.set_source_rgba(*c01((190, 110, 0), 0.9))
    cr.stroke()
    poly_path(cr, star_points(c, c, c * 0.42, c * 0.18, 5))
    cr.set_source_rgba(*c01((255, 245, 180)))
    cr.fill_preserve()
    cr.set_line_width(1.5)
    cr.set_source_rgba(*c01((180, 100, 0)))
    cr.stroke()
    return s


def heart(size=96):
    s, cr = surface(size, size)
    c = size / 2
    cr.move_to(c, size * 0.86)
    cr.curve_to(size * 0.1, size * 0.55, size * 0.05, size * 0.2, size * 0.3, size * 0.15)
    cr.curve_to(size * 0.42, size * 0.12, c, size * 0.22, c, size * 0.3)
    cr.curve_to(c, size * 0.22, size * 0.58, size * 0.12, size * 0.7, size * 0.15)
    cr.curve_to(size * 0.95, size * 0.2, size * 0.9, size * 0.55, c, size * 0.86)
    cr.close_path()
    cr.set_source(radial(size * 0.35, size * 0.3, 1, c, c, size * 0.5, [(0, (255, 170, 170), 1), (0.5, (240, 40, 60), 1),
                                                                        (1, (150, 0, 20), 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01((100, 0, 10)))
    cr.stroke()
    cr.save()
    cr.translate(size * 0.33, size * 0.3)
    cr.rotate(-0.6)
    cr.scale(1, 0.55)
    circle(cr, 0, 0, size * 0.1)
    cr.restore()
    cr.set_source_rgba(1, 1, 1, 0.7)
    cr.fill()
    return with_shadow(s, 3, dy=2, alpha=0.4)


# ---------------------------------------------------------------- icons


def _metal(x0, y0, x1, y1):
    return linear(x0, y0, x1, y1, [(0, (240, 240, 250), 1), (0.5, (170, 175, 190), 1), (1, (90, 95, 110), 1)])


def hammer_icon(size=96):
    s, cr = surface(size, size)
    cr.save()
    cr.translate(size / 2, size / 2)
    cr.rotate(-0.7)
    rounded_rect(cr, -6, -10, 12, size * 0.52, 5)
    cr.set_source(linear(-6, 0, 6, 0, [(0, (200, 130, 60), 1), (0.5, (240, 180, 100), 1), (1, (130, 70, 30), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2)
    cr.set_source_rgba(*c01((80, 40, 10)))
    cr.stroke()
    rounded_rect(cr, -size * 0.3, -size * 0.4, size * 0.6, size * 0.3, 6)
    cr.set_source(_metal(0, -size * 0.4, 0, -size * 0.1))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((50, 50, 65)))
    cr.stroke()
    cr.restore()
    return with_shadow(s, 3, dy=2, alpha=0.45)


def scrambler_icon(size=96):
    """Two curved arrows around three small gems: reshuffle."""
    s, cr = surface(size, size)
    c = size / 2
    for col, (dx, dy) in zip((5, 3, 2), ((-14, 8), (14, 8), (0, -14))):
        gems.draw_gem(cr, col, c + dx, c + dy, 13)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for k in (0, 1):
        a0 = -0.3 + k * math.pi
        cr.arc(c, c, size * 0.4, a0, a0 + 2.2)
        cr.set_line_width(8)
        cr.set_source_rgba(*c01((30, 90, 200)))
        cr.stroke()
        cr.arc(c, c, size * 0.4, a0, a0 + 2.2)
        cr.set_line_width(4.5)
        cr.set_source_rgba(*c01((120, 220, 255)))
        cr.stroke()
        a = a0 + 2.2
        tip = (c + size * 0.4 * math.cos(a), c + size * 0.4 * math.sin(a))
        d = (-math.sin(a), math.cos(a))
        n = (math.cos(a), math.sin(a))
        pts = [(tip[0] + d[0] * 12, tip[1] + d[1] * 12), (tip[0] + n[0] * 10, tip[1] + n[1] * 10),
               (tip[0] - n[0] * 10, tip[1] - n[1] * 10)]
        poly_path(cr, pts)
        cr.set_source_rgba(*c01((120, 220, 255)))
        cr.fill_preserve()
        cr.set_line_width(2)
        cr.set_source_rgba(*c01((30, 90, 200)))
        cr.stroke()
    return with_shadow(s, 3, dy=2, alpha=0.4)


def flame_icon(size=96):
    s, cr = surface(size, size)
    paint(cr, gems.flame_aura(size, 7))
    gems.draw_gem(cr, 5, size / 2, size / 2 + 4, size * 0.25)
    return with_shadow(s, 3, dy=2, alpha=0.35)


def hyper_icon(size=96):
    s, cr = surface(size, size)
    paint_scaled(cr, gems.hypercube_image(128), size / 2, size / 2, size * 1.15 / 128)
    return s


def glove_icon(size=96):
    s, cr = surface(size, size)
    paint_scaled(cr, glove_hand(80), size / 2, size / 2, 1.0)
    return s


def glove_hand(size=80):
    """A white cartoon glove pointing down-left, as the glove booster's hand."""
    s, cr = surface(size, size)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.save()
    cr.translate(size / 2, size / 2)
    cr.rotate(0.5)
    # palm
    rounded_rect(cr, -size * 0.22, -size * 0.08, size * 0.44, size * 0.36, size * 0.12)
    # fingers
    for i, ln in enumerate((0.26, 0.3, 0.28, 0.22)):
        x = -size * 0.2 + i * size * 0.11
        rounded_rect(cr, x, -size * 0.08 - size * ln, size * 0.1, size * ln + size * 0.05, size * 0.05)
    # thumb
    cr.save()
    cr.translate(-size * 0.22, size * 0.06)
    cr.rotate(-0.9)
    rounded_rect(cr, -size * 0.05, -size * 0.2, size * 0.1, size * 0.22, size * 0.05)
    cr.restore()
    cr.set_source(linear(0, -size * 0.4, 0, size * 0.3, [(0, (255, 255, 255), 1), (1, (210, 215, 235), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((60, 60, 90)))
    cr.stroke()
    # cuff
    rounded_rect(cr, -size * 0.24, size * 0.24, size * 0.48, size * 0.12, 4)
    cr.set_source(linear(0, size * 0.24, 0, size * 0.36, [(0, (255, 120, 120), 1), (1, (200, 30, 50), 1)]))
    cr.fill_preserve()
    cr.stroke()
    cr.restore()
    return with_shadow(s, 3, dy=3, alpha=0.4)


def icon_badge(inner, size=96, tone=(255, 255, 255)):
    """An icon sitting on a round soft plate (objective icons)."""
    s, cr = surface(size, size)
    c = size / 2
    paint_scaled(cr, inner, c, c, (size * 0.9) / max(inner.get_width(), inner.get_height()))
    return s


def objective_icons():
    """The dialog icons of the level targets (96 x 96)."""
    out = {}
    s, cr = surface(96, 96)
    for col, (dx, dy) in zip((1, 3, 2), ((-18, 10), (18, 10), (0, -14))):
        gems.draw_gem(cr, col, 48 + dx, 48 + dy, 22)
    out["ClearGems"] = with_shadow(s, 3, dy=2, alpha=0.4)
    s, cr = surface(96, 96)
    paint_scaled(cr, gems.sky_gem_image(3), 48, 48, 1.0)
    out["ClearSkyGems"] = s
    s, cr = surface(96, 96)
    paint_scaled(cr, obstacles.crystal(2), 48, 48, 84 / 128)
    out["Crystal"] = with_shadow(s, 2, dy=2, alpha=0.4)
    s, cr = surface(96, 96)
    paint_scaled(cr, obstacles.wall(1), 48, 48, 84 / 96)
    out["Wall"] = with_shadow(s, 2, dy=2, alpha=0.4)
    s, cr = surface(96, 96)
    paint_scaled(cr, obstacles.gold_state("gold"), 48, 48, 84 / 128)
    out["alchemy"] = with_shadow(s, 2, dy=2, alpha=0.4)
    out["Butterfly"] = gems.butterfly_image(6)
    s, cr = surface(96, 96)
    paint_scaled(cr, obstacles.rock(2), 48, 48, 84 / 96)
    out["Rock"] = with_shadow(s, 2, dy=2, alpha=0.4)
    s, cr = surface(96, 96)
    paint(cr, gems.flame_aura(96, 3))
    paint(cr, gems.gem_image(5))
    out["FlameGem"] = s
    s, cr = surface(96, 96)
    paint(cr, gems.gem_image(3))
    paint(cr, gems.star_rays())
    out["StarGem"] = s
    s, cr = surface(96, 96)
    paint(cr, gems.gem_image(2))
    paint(cr, gems.tie_ropes())
    out["tied"] = s
    s, cr = surface(96, 96)
    paint_scaled(cr, obstacles.moss(), 48, 48, 88 / 128)
    paint_scaled(cr, obstacles.moss_tuft(), 48, 44, 1.3)
    out["Moss"] = s
    s, cr = surface(96, 96)
    paint_scaled(cr, gems.relic_image(), 48, 40, 0.78)
    paint_scaled(cr, obstacles.relic_exit_arrow(), 48, 80, 0.9)
    out["Relic"] = s
    return out


def countdown_icon(size=96):
    """A countdown gem at zero: the dial, a red gem and the red badge showing 0 (the
    "countdown ran out" panel of the out-of-moves dialog)."""
    s, cr = surface(size, size)
    c = size / 2
    paint_scaled(cr, gems.countdown_ring(), c, c, size / 96)
    paint_scaled(cr, gems.gem_image(5), c, c, size / 96 * 0.84)
    badge = gems.countdown_badge(48, urgent=True)
    bx, by = c + size * 0.25, c + size * 0.25
    paint_scaled(cr, badge, bx, by, size / 96 * 1.1)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    text_path(cr, "0", size * 0.3, bx, by)
    path = cr.copy_path()
    cr.set_line_width(size * 0.05)
    cr.set_source_rgba(*c01((90, 0, 10)))
    cr.stroke()
    cr.append_path(path)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.fill()
    return s


def gear(size=96):
    s, cr = surface(size, size)
    c = size / 2
    pts = []
    for i in range(16):
        r = size * (0.42 if (i // 2) % 2 == 0 else 0.32)
        a = 2 * math.pi * (i + 0.5 * (i % 2)) / 16
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    rounded_poly_path(cr, pts, 3)
    circle(cr, c, c, size * 0.13)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    cr.set_source(_metal(0, 0, size, size))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((50, 50, 70)))
    cr.stroke()
    return with_shadow(s, 3, dy=2, alpha=0.4)


def cart(size=96):
    s, cr = surface(size, size)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(size * 0.1, size * 0.2)
    cr.line_to(size * 0.24, size * 0.2)
    cr.line_to(size * 0.34, size * 0.66)
    cr.line_to(size * 0.8, size * 0.66)
    cr.line_to(size * 0.9, size * 0.32)
    cr.line_to(size * 0.28, size * 0.32)
    cr.set_line_width(7)
    cr.set_source_rgba(*c01((40, 60, 120)))
    cr.stroke_preserve()
    cr.set_line_width(4)
    cr.set_source_rgba(*c01((255, 255, 255)))
    cr.stroke()
    for x in (0.38, 0.74):
        circle(cr, size * x, size * 0.8, size * 0.07)
        cr.set_source_rgba(*c01((40, 60, 120)))
        cr.fill()
    gems.draw_gem(cr, 4, size * 0.58, size * 0.46, size * 0.14)
    return with_shadow(s, 3, dy=2, alpha=0.4)


def map_icon(size=96):
    s, cr = surface(size, size)
    pts = [(0.12, 0.22), (0.38, 0.14), (0.62, 0.24), (0.88, 0.16), (0.88, 0.78), (0.62, 0.86), (0.38, 0.76), (0.12, 0.84)]
    poly_path(cr, [(x * size, y * size) for x, y in pts])
    cr.set_source(linear(0, 0, size, 0, [(0, (250, 235, 190), 1), (1, (230, 200, 140), 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01((120, 80, 30)))
    cr.stroke()
    for x in (0.38, 0.62):
        cr.move_to(x * size, (0.14 if x < 0.5 else 0.24) * size)
        cr.line_to(x * size, (0.76 if x < 0.5 else 0.86) * size)
    cr.set_line_width(1.5)
    cr.stroke()
    cr.set_dash([5, 4])
    cr.move_to(size * 0.2, size * 0.7)
    cr.curve_to(size * 0.4, size * 0.4, size * 0.55, size * 0.75, size * 0.75, size * 0.38)
    cr.set_line_width(3)
    cr.set_source_rgba(*c01((220, 40, 40)))
    cr.stroke()
    cr.set_dash([])
    cr.move_to(size * 0.7, size * 0.32)
    cr.line_to(size * 0.8, size * 0.44)
    cr.move_to(size * 0.8, size * 0.32)
    cr.line_to(size * 0.7, size * 0.44)
    cr.set_line_width(4)
    cr.stroke()
    return with_shadow(s, 3, dy=2, alpha=0.4)


def gift(size=96):
    s, cr = surface(size, size)
    rounded_rect(cr, size * 0.16, size * 0.42, size * 0.68, size * 0.46, 6)
    cr.set_source(linear(0, size * 0.4, 0, size * 0.9, [(0, (255, 120, 160), 1), (1, (200, 30, 90), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((110, 0, 40)))
    cr.stroke()
    rounded_rect(cr, size * 0.1, size * 0.3, size * 0.8, size * 0.16, 5)
    cr.set_source(linear(0, size * 0.3, 0, size * 0.46, [(0, (255, 170, 200), 1), (1, (230, 60, 120), 1)]))
    cr.fill_preserve()
    cr.stroke()
    cr.rectangle(size * 0.44, size * 0.3, size * 0.12, size * 0.58)
    cr.set_source_rgba(*c01((255, 220, 60)))
    cr.fill()
    for side in (-1, 1):
        cr.save()
        cr.translate(size / 2, size * 0.3)
        cr.scale(side, 1)
        cr.move_to(0, 0)
        cr.curve_to(size * 0.1, -size * 0.25, size * 0.32, -size * 0.12, 0, 0)
        cr.set_source_rgba(*c01((255, 220, 60)))
        cr.fill_preserve()
        cr.set_line_width(2)
        cr.set_source_rgba(*c01((160, 100, 0)))
        cr.stroke()
        cr.restore()
    return with_shadow(s, 3, dy=2, alpha=0.4)


def lock(size=96):
    s, cr = surface(size, size)
    c = size / 2
    cr.arc(c, size * 0.42, size * 0.2, math.pi, 0)
    cr.set_line_width(size * 0.09)
    cr.set_source(_metal(0, 0, size, 0))
    cr.stroke()
    rounded_rect(cr, size * 0.2, size * 0.4, size * 0.6, size * 0.45, 8)
    cr.set_source(linear(0, size * 0.4, 0, size * 0.85, [(0, (255, 230, 110), 1), (1, (210, 140, 10), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(*c01((110, 60, 0)))
    cr.stroke()
    circle(cr, c, size * 0.58, size * 0.06)
    cr.rectangle(c - 3, size * 0.58, 6, size * 0.14)
    cr.set_source_rgba(*c01((110, 60, 0)))
    cr.fill()
    return with_shadow(s, 3, dy=2, alpha=0.4)


def tick(size=96, colour=(80, 220, 60)):
    s, cr = surface(size, size)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(size * 0.18, size * 0.52)
    cr.line_to(size * 0.42, size * 0.76)
    cr.line_to(size * 0.84, size * 0.24)
    cr.set_line_width(size * 0.2)
    cr.set_source_rgba(*c01(darken(colour, 0.6)))
    cr.stroke_preserve()
    cr.set_line_width(size * 0.12)
    cr.set_source_rgba(*c01(colour))
    cr.stroke()
    return with_shadow(s, 2, dy=2, alpha=0.4)


def cross(size=96, colour=(255, 255, 255)):
    s, cr = surface(size, size)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for (a, b) in (((0.28, 0.28), (0.72, 0.72)), ((0.72, 0.28), (0.28, 0.72))):
        cr.move_to(a[0] * size, a[1] * size)
        cr.line_to(b[0] * size, b[1] * size)
    path = cr.copy_path()
    cr.set_line_width(size * 0.2)
    cr.set_source_rgba(*c01((120, 20, 20)))
    cr.stroke()
    cr.append_path(path)
    cr.set_line_width(size * 0.12)
    cr.set_source_rgba(*c01(colour))
    cr.stroke()
    return s


def simple_glyph(kind, size=96):
    """Small white symbols for round buttons: play, pause, plus, sound, music, video,
    share, infinite, rate, question."""
    s, cr = surface(size, size)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_source_rgba(1, 1, 1, 1)
    if kind == "play":
        poly_path(cr, [(size * 0.32, size * 0.2), (size * 0.8, size * 0.5), (size * 0.32, size * 0.8)])
        cr.fill()
    elif kind == "pause":
        for x in (0.3, 0.58):
            rounded_rect(cr, size * x, size * 0.2, size * 0.14, size * 0.6, 4)
        cr.fill()
    elif kind == "plus":
        rounded_rect(cr, size * 0.42, size * 0.16, size * 0.16, size * 0.68, 5)
        rounded_rect(cr, size * 0.16, size * 0.42, size * 0.68, size * 0.16, 5)
        cr.fill()
    elif kind in ("sound", "music"):
        if kind == "sound":
            poly_path(cr, [(size * 0.16, size * 0.38), (size * 0.32, size * 0.38), (size * 0.52, size * 0.2),
                           (size * 0.52, size * 0.8), (size * 0.32, size * 0.62), (size * 0.16, size * 0.62)])
            cr.fill()
            cr.set_line_width(size * 0.07)
            for r in (0.16, 0.28):
                cr.arc(size * 0.52, size * 0.5, size * r, -0.8, 0.8)
                cr.stroke()
        else:
            circle(cr, size * 0.32, size * 0.72, size * 0.12)
            circle(cr, size * 0.72, size * 0.64, size * 0.12)
            cr.fill()
            cr.set_line_width(size * 0.07)
            cr.move_to(size * 0.42, size * 0.72)
            cr.line_to(size * 0.42, size * 0.22)
            cr.line_to(size * 0.82, size * 0.14)
            cr.line_to(size * 0.82, size * 0.64)
            cr.stroke()
    elif kind == "video":
        rounded_rect(cr, size * 0.12, size * 0.28, size * 0.5, size * 0.44, 8)
        cr.fill()
        poly_path(cr, [(size * 0.6, size * 0.5), (size * 0.88, size * 0.3), (size * 0.88, size * 0.7)])
        cr.fill()
    elif kind == "share":
        pts = [(0.28, 0.5), (0.72, 0.26), (0.72, 0.74)]
        cr.set_line_width(size * 0.07)
        cr.move_to(pts[1][0] * size, pts[1][1] * size)
        cr.line_to(pts[0][0] * size, pts[0][1] * size)
        cr.line_to(pts[2][0] * size, pts[2][1] * size)
        cr.stroke()
        for x, y in pts:
            circle(cr, x * size, y * size, size * 0.11)
            cr.fill()
    elif kind == "infinite":
        cr.set_line_width(size * 0.11)
        cr.move_to(size * 0.5, size * 0.5)
        cr.curve_to(size * 0.7, size * 0.2, size * 0.95, size * 0.35, size * 0.9, size * 0.5)
        cr.curve_to(size * 0.95, size * 0.65, size * 0.7, size * 0.8, size * 0.5, size * 0.5)
        cr.curve_to(size * 0.3, size * 0.2, size * 0.05, size * 0.35, size * 0.1, size * 0.5)
        cr.curve_to(size * 0.05, size * 0.65, size * 0.3, size * 0.8, size * 0.5, size * 0.5)
        path = cr.copy_path()
        cr.set_source_rgba(*c01((150, 20, 40)))
        cr.set_line_width(size * 0.17)
        cr.stroke()
        cr.append_path(path)
        cr.set_source_rgba(1, 1, 1, 1)
        cr.set_line_width(size * 0.09)
        cr.stroke()
    elif kind == "question":
        text_path(cr, "?", size * 0.8, size / 2, size / 2)
        cr.fill()
    return s


# ---------------------------------------------------------------- in-level bars


def top_bar(w=720, h=220):
    s, cr = surface(w, h)
    cr.move_to(0, 0)
    cr.line_to(w, 0)
    cr.line_to(w, h - 40)
    cr.curve_to(w * 0.75, h - 10, w * 0.25, h - 10, 0, h - 40)
    cr.close_path()
    cr.set_source(linear(0, 0, 0, h, [(0, (120, 60, 170), 1), (0.7, (80, 35, 130), 1), (1, (55, 20, 95), 1)]))
    cr.fill_preserve()
    cr.set_line_width(5)
    cr.set_source_rgba(*c01((255, 210, 120)))
    cr.stroke()
    return with_shadow(s, 5, dy=5, alpha=0.5)


def plate(w, h, tone=(45, 20, 80), rim=(255, 215, 130), r=22, alpha=0.9):
    s, cr = surface(w, h)
    rounded_rect(cr, 3, 3, w - 6, h - 6, r)
    cr.set_source(linear(0, 0, 0, h, [(0, lighten(tone, 0.15), alpha), (1, darken(tone, 0.2), alpha)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01(rim))
    cr.stroke()
    return s


def meter_fill(size=150):
    """The star meter's ring; the game turns it into a radial progress bar."""
    s, cr = surface(size, size)
    c = size / 2
    cr.arc(c, c, size * 0.42, 0, 2 * math.pi)
    cr.set_line_width(size * 0.12)
    cr.set_source(linear(0, 0, 0, size, [(0, (255, 245, 130), 1), (0.5, (255, 190, 30), 1), (1, (255, 110, 40), 1)]))
    cr.stroke()
    return s


def meter_frame(size=150):
    s, cr = surface(size, size)
    c = size / 2
    cr.arc(c, c, size * 0.42, 0, 2 * math.pi)
    cr.set_line_width(size * 0.15)
    cr.set_source_rgba(*c01((30, 10, 55), 0.85))
    cr.stroke()
    for r in (0.345, 0.495):
        cr.arc(c, c, size * r, 0, 2 * math.pi)
        cr.set_line_width(2.5)
        cr.set_source_rgba(*c01((255, 215, 130)))
        cr.stroke()
    return s


def ribbon_bottom(w=720, h=170):
    s, cr = surface(w, h)
    cr.move_to(0, h)
    cr.line_to(0, 40)
    cr.curve_to(w * 0.25, 8, w * 0.75, 8, w, 40)
    cr.line_to(w, h)
    cr.close_path()
    cr.set_source(linear(0, 0, 0, h, [(0, (120, 60, 170), 1), (1, (50, 18, 90), 1)]))
    cr.fill_preserve()
    cr.set_line_width(5)
    cr.set_source_rgba(*c01((255, 210, 120)))
    cr.stroke()
    return s


def item_bg(size=120):
    s, cr = surface(size, size)
    c = size / 2
    circle(cr, c, c, c - 6)
    cr.set_source(radial(c, c * 0.7, 2, c, c, c, [(0, (250, 240, 255), 1), (0.7, (200, 170, 240), 1), (1, (120, 80, 180), 1)]))
    cr.fill_preserve()
    cr.set_line_width(4)
    cr.set_source_rgba(*c01((255, 215, 130)))
    cr.stroke()
    return with_shadow(s, 3, dy=3, alpha=0.45)


def item_selected(size=140):
    s, cr = surface(size, size)
    c = size / 2
    cr.arc(c, c, c - 12, 0, 2 * math.pi)
    cr.set_line_width(8)
    cr.set_source_rgba(*c01((255, 255, 150)))
    cr.stroke()
    return with_glow(s, 6, (255, 240, 80), 1.0)


def badge(size=48, tone=(240, 50, 60)):
    s, cr = surface(size, size)
    c = size / 2
    circle(cr, c, c, c - 3)
    cr.set_source(radial(c, c * 0.7, 1, c, c, c, [(0, lighten(tone, 0.4), 1), (1, darken(tone, 0.2), 1)]))
    cr.fill_preserve()
    cr.set_line_width(2.5)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.stroke()
    return s


# ---------------------------------------------------------------- level map


def level_button(style, size=100):
    tones = {"blue": ((150, 220, 255), (40, 140, 240), (10, 60, 150)),
             "gold": ((255, 250, 170), (255, 200, 30), (170, 100, 0)),
             "silver": ((230, 230, 240), (160, 160, 175), (90, 90, 110)),
             # the player's current level: warm pink-red with a glowing rim, unlike any
             # passed level's stone
             "current": ((255, 200, 225), (245, 70, 140), (150, 10, 70))}[style]
    s, cr = surface(size, size)
    c = size / 2
    if style == "current":
        circle(cr, c, c, c - 1)
        cr.set_source(radial(c, c, c - 12, c, c, c, [(0, (255, 240, 140), 0.95),
                                                     (1, (255, 200, 60), 0.0)]))
        cr.fill()
    circle(cr, c, c + 4, c - 6)
    cr.set_source_rgba(*c01(darken(tones[2], 0.4)))
    cr.fill()
    circle(cr, c, c, c - 6)
    cr.set_source(radial(c * 0.8, c * 0.6, 1, c, c, c, [(0, tones[0], 1), (0.6, tones[1], 1), (1, tones[2], 1)]))
    cr.fill_preserve()
    cr.set_line_width(4)
    cr.set_source_rgba(1, 1, 1, 0.95)
    cr.stroke()
    cr.save()
    cr.translate(c, c * 0.6)
    cr.scale(1, 0.5)
    circle(cr, 0, 0, c * 0.6)
    cr.restore()
    cr.set_source(linear(0, 0, 0, c, [(0, (255, 255, 255), 0.65), (1, (255, 255, 255), 0.05)]))
    cr.fill()
    if style == "silver":
        paint_scaled(cr, lock(96), c, c + 2, 0.5, alpha=0.9)
    return with_shadow(s, 3, dy=3, alpha=0.45)


def bg_3star(w=130, h=60):
    s, cr = surface(w, h)
    cr.move_to(6, h * 0.2)
    cr.curve_to(w * 0.3, h * 0.9, w * 0.7, h * 0.9, w - 6, h * 0.2)
    cr.line_to(w - 14, h * 0.05)
    cr.curve_to(w * 0.7, h * 0.6, w * 0.3, h * 0.6, 14, h * 0.05)
    cr.close_path()
    cr.set_source_rgba(*c01((60, 30, 90), 0.75))
    cr.fill()
    return s


def level_indicator(w=80, h=100):
    """The bobbing marker over the current level: a pin with a heart-shaped gem."""
    s, cr = surface(w, h)
    c = w / 2
    cr.move_to(c, h - 4)
    cr.curve_to(c - 8, h * 0.7, 4, h * 0.55, 4, h * 0.38)
    cr.arc(c, h * 0.38, c - 4, math.pi, 0)
    cr.curve_to(w - 4, h * 0.55, c + 8, h * 0.7, c, h - 4)
    cr.close_path()
    cr.set_source(linear(0, 0, w, 0, [(0, (255, 120, 140), 1), (0.5, (240, 40, 70), 1), (1, (160, 0, 40), 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01((100, 0, 20)))
    cr.stroke()
    circle(cr, c, h * 0.38, c * 0.5)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.fill()
    gems.draw_gem(cr, 1, c, h * 0.38, c * 0.42)
    return with_shadow(s, 3, dy=3, alpha=0.45)


def stage_block(coloured, w=150, h=170):
    """A day tile of the daily bonus: plain, or coloured once claimed."""
    s, cr = surface(w, h)
    tone = ((255, 220, 120), (240, 150, 30)) if coloured else ((235, 225, 245), (180, 165, 205))
    rounded_rect(cr, 4, 4, w - 8, h - 8, 22)
    cr.set_source(linear(0, 0, 0, h, [(0, tone[0], 1), (1, tone[1], 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01(darken(tone[1], 0.45)))
    cr.stroke()
    rounded_rect(cr, 16, 44, w - 32, h - 60, 16)
    cr.set_source_rgba(*c01(darken(tone[1], 0.25), 0.45))
    cr.fill()
    return with_shadow(s, 3, dy=3, alpha=0.4)


def header_bar(w=720, h=120):
    s, cr = surface(w, h)
    cr.rectangle(0, 0, w, h - 18)
    cr.set_source(linear(0, 0, 0, h, [(0, (120, 60, 170), 0.95), (1, (60, 25, 105), 0.95)]))
    cr.fill()
    cr.move_to(0, h - 18)
    cr.line_to(w, h - 18)
    cr.set_line_width(5)
    cr.set_source_rgba(*c01((255, 210, 120)))
    cr.stroke()
    return with_shadow(s, 5, dy=5, alpha=0.45)


def cloud_big(w, h, seed, text=None, with_lock=False):
    R = rng(seed)
    s, cr = surface(w, h)
    for _ in range(26):
        x, y = R.uniform(w * 0.12, w * 0.88), R.uniform(h * 0.35, h * 0.75)
        r = R.uniform(h * 0.18, h * 0.32)
        circle(cr, x, y, r)
        cr.set_source(radial(x - r * 0.3, y - r * 0.4, 0, x, y, r, [(0, (255, 255, 255), 1), (0.8, (235, 240, 255), 1),
                                                                    (1, (205, 215, 245), 1)]))
        cr.fill()
    out = blur(s, 1.0)
    cr = cairo.Context(out)
    if with_lock:
        paint_scaled(cr, lock(96), w / 2, h * 0.52, 1.3)
    if text:
        paint(cr, fancy_text(w, 120, text, 54, (255, 255, 255), (150, 200, 255), (40, 60, 140), 5), 0, h * 0.52 - 60)
    return with_shadow(out, 5, dy=5, alpha=0.3)


# ---------------------------------------------------------------- map navigation


def landmark(k, size=150):
    """Five landmarks of the map overview: castle, tree, mountain, lighthouse, windmill."""
    s, cr = surface(size, size)
    c = size / 2
    circle(cr, c, c, c - 4)
    cr.set_source(radial(c, c * 0.6, 2, c, c, c, [(0, (200, 240, 255), 1), (1, (90, 170, 230), 1)]))
    cr.fill_preserve()
    cr.set_line_width(4)
    cr.set_source_rgba(1, 1, 1, 1)
    cr.stroke()
    cr.save()
    circle(cr, c, c, c - 6)
    cr.clip()
    cr.rectangle(0, size * 0.72, size, size)
    cr.set_source_rgba(*c01((90, 190, 80)))
    cr.fill()
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    if k == 1:  # castle
        cr.rectangle(size * 0.28, size * 0.4, size * 0.44, size * 0.34)
        for x in (0.22, 0.62):
            cr.rectangle(size * x, size * 0.28, size * 0.16, size * 0.46)
        cr.set_source(linear(0, 0, size, 0, [(0, (230, 225, 240), 1), (1, (160, 150, 180), 1)]))
        cr.fill()
        for x in (0.22, 0.62):
            poly_path(cr, [(size * (x - 0.02), size * 0.28), (size * (x + 0.08), size * 0.12), (size * (x + 0.18), size * 0.28)])
        cr.set_source_rgba(*c01((220, 50, 70)))
        cr.fill()
        rounded_rect(cr, size * 0.44, size * 0.55, size * 0.12, size * 0.19, 6)
        cr.set_source_rgba(*c01((110, 60, 30)))
        cr.fill()
    elif k == 2:  # tree
        cr.rectangle(size * 0.45, size * 0.5, size * 0.1, size * 0.25)
        cr.set_source_rgba(*c01((130, 80, 40)))
        cr.fill()
        for (x, y, r) in ((0.5, 0.32, 0.2), (0.36, 0.45, 0.14), (0.64, 0.45, 0.14)):
            circle(cr, size * x, size * y, size * r)
            cr.set_source(radial(size * x - 5, size * y - 6, 1, size * x, size * y, size * r,
                                 [(0, (150, 240, 110), 1), (1, (40, 140, 40), 1)]))
            cr.fill()
    elif k == 3:  # mountain
        poly_path(cr, [(size * 0.1, size * 0.75), (size * 0.42, size * 0.22), (size * 0.7, size * 0.75)])
        cr.set_source_rgba(*c01((130, 120, 160)))
        cr.fill()
        poly_path(cr, [(size * 0.4, size * 0.75), (size * 0.66, size * 0.36), (size * 0.92, size * 0.75)])
        cr.set_source_rgba(*c01((100, 90, 130)))
        cr.fill()
        poly_path(cr, [(size * 0.34, size * 0.35), (size * 0.42, size * 0.22), (size * 0.5, size * 0.35)])
        cr.set_source_rgba(1, 1, 1, 1)
        cr.fill()
    elif k == 4:  # lighthouse
        poly_path(cr, [(size * 0.4, size * 0.75), (size * 0.44, size * 0.3), (size * 0.56, size * 0.3), (size * 0.6, size * 0.75)])
        cr.set_source_rgba(1, 1, 1, 1)
        cr.fill()
        for y in (0.42, 0.58):
            cr.rectangle(size * 0.38, size * y, size * 0.24, size * 0.07)
        cr.set_source_rgba(*c01((230, 50, 60)))
        cr.fill()
        cr.rectangle(size * 0.42, size * 0.2, size * 0.16, size * 0.1)
        cr.set_source_rgba(*c01((255, 230, 80)))
        cr.fill()
    else:  # windmill
        cr.rectangle(size * 0.42, size * 0.4, size * 0.16, size * 0.35)
        cr.set_source_rgba(*c01((230, 200, 160)))
        cr.fill()
        for a in range(4):
            cr.save()
            cr.translate(size * 0.5, size * 0.38)
            cr.rotate(a * math.pi / 2 + 0.4)
            cr.rectangle(-4, 0, 8, size * 0.28)
            cr.restore()
        cr.set_source_rgba(*c01((120, 80, 50)))
        cr.fill()
    cr.restore()
    return with_shadow(s, 4, dy=4, alpha=0.45)


def map_level_badge(w=90, h=70):
    s, cr = surface(w, h)
    rounded_rect(cr, 4, 4, w - 8, h - 8, 20)
    cr.set_source(linear(0, 0, 0, h, [(0, (255, 220, 100), 1), (1, (230, 130, 10), 1)]))
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgba(*c01((120, 60, 0)))
    cr.stroke()
    return with_shadow(s, 2, dy=2, alpha=0.4)


def map_line(w=124, h=12):
    s, cr = surface(w, h)
    cr.set_dash([8, 6])
    cr.move_to(2, h / 2)
    cr.line_to(w - 2, h / 2)
    cr.set_line_width(4)
    cr.set_source_rgba(1, 1, 1, 0.7)
    cr.stroke()
    return s


def map_road(unlocked, letter, w=100, h=220):
    """A piece of road from one landmark up to the next, leaning left (a) or right (b);
    anchored at its bottom centre."""
    s, cr = surface(w, h)
    sign = -1 if letter == "a" else 1
    cr.move_to(w / 2, h)
    cr.curve_to(w / 2 + sign * w * 0.35, h * 0.66, w / 2 - sign * w * 0.35, h * 0.33, w / 2, 0)
    path = cr.copy_path()
    cr.set_line_width(26)
    cr.set_source_rgba(*c01((110, 70, 40) if unlocked else (90, 90, 100)))
    cr.stroke()
    cr.append_path(path)
    cr.set_line_width(18)
    cr.set_source_rgba(*c01((250, 215, 140) if unlocked else (170, 170, 180)))
    cr.stroke()
    cr.append_path(path)
    cr.set_dash([10, 10])
    cr.set_line_width(3)
    cr.set_source_rgba(1, 1, 1, 0.8 if unlocked else 0.4)
    cr.stroke()
    return s


def slide_slice(w=320, h=124):
    """A background slice of the map overview; tiles vertically."""
    s, cr = surface(w, h)
    cr.set_source(linear(0, 0, w, 0, [(0, (70, 150, 90), 1), (0.5, (110, 190, 110), 1), (1, (70, 150, 90), 1)]))
    cr.paint()
    R = rng(500)
    for _ in range(10):
        x, y = R.uniform(0, w), R.uniform(0, h)
        for dy in (-h, 0, h):
            circle(cr, x, y + dy, R.uniform(4, 10))
            cr.set_source_rgba(1, 1, 1, 0.08)
            cr.fill()
    return s
