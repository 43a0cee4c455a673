"""Bitmap fonts for Gemlore, rendered with Cairo from DejaVu Sans Bold, and the TrueType
fonts the game ships for its text labels.

    bmfont.py OUT_DIR

writes OUT_DIR/fonts/fnt_commen.fnt (+ .png): big white digits and letters with a dark
outline, tinted by the game for the score labels (it draws them at scale 0.33);
OUT_DIR/fonts/fnt_common.fnt (+ .png): white-to-cream glyphs with a purple outline for
level numbers and counters; and copies DejaVuSans.ttf, DejaVuSans-Bold.ttf with the
DejaVu licence text. The .fnt files are AngelCode BMFont text files with one page each and
cover ASCII 32..126.
"""
import os
import shutil
import subprocess
import sys

import cairo

FACE = "DejaVu Sans"
FIRST, LAST = 32, 126
LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"


SYSTEM_FONTS = "/usr/share/fonts/truetype/dejavu"


def font_file(pattern, file_name):
    """The file of an installed font: the system font folder first, else fontconfig."""
    p = os.path.join(SYSTEM_FONTS, file_name)
    if os.path.exists(p):
        return p
    out = subprocess.run(["fc-match", "-f", "%{file}", pattern], check=True, capture_output=True, text=True)
    return out.stdout.strip()


def render(name, size, outline, fill_top, fill_bottom, outline_rgb, shadow, page_w=1024):
    pad = outline + shadow + 1
    probe = cairo.ImageSurface(cairo.FORMAT_ARGB32, 8, 8)
    pc = cairo.Context(probe)
    pc.select_font_face(FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    pc.set_font_size(size)
    fe = pc.font_extents()
    ascent, descent = fe[0], fe[1]
    glyphs = []
    for code in range(FIRST, LAST + 1):
        ch = chr(code)
        e = pc.text_extents(ch)
        if ch == " ":
            glyphs.append((code, None, 0, 0, 0, 0, round(e.x_advance)))
            continue
        w = int(round(e.width)) + 2 * pad + 1
        h = int(round(e.height)) + 2 * pad + 1
        glyphs.append((code, e, w, h, e.x_bearing, e.y_bearing, round(e.x_advance)))
    # shelf layout
    x = y = row = 1
    placed = []
    for g in glyphs:
        code, e, w, h = g[:4]
        if x + w + 1 > page_w:
            x, y, row = 1, y + row + 1, 0
        placed.append((g, x, y))
        x += w + 1
        row = max(row, h)
    page_h = 64
    while page_h < y + row + 1:
        page_h *= 2
    page = cairo.ImageSurface(cairo.FORMAT_ARGB32, page_w, page_h)
    cr = cairo.Context(page)
    cr.select_font_face(FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    base = int(round(ascent)) + pad
    lines = []
    for (code, e, w, h, xb, yb, adv), gx, gy in placed:
        if e is None:
            lines.append("char id=%d x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                         % (code, adv))
            continue
        ox, oy = gx + pad - xb, gy + pad - yb   # pen position in the page
        ch = chr(code)
        if shadow:
            cr.move_to(ox, oy + shadow)
            cr.text_path(ch)
            cr.set_source_rgba(0, 0, 0, 0.45)
            cr.set_line_width(outline * 2)
            cr.stroke_preserve()
            cr.fill()
        cr.move_to(ox, oy)
        cr.text_path(ch)
        path = cr.copy_path()
        cr.set_source_rgba(outline_rgb[0] / 255, outline_rgb[1] / 255, outline_rgb[2] / 255, 1)
        cr.set_line_width(outline * 2)
        cr.stroke()
        cr.append_path(path)
        g = cairo.LinearGradient(0, oy - ascent * 0.75, 0, oy)
        g.add_color_stop_rgb(0, *(c / 255 for c in fill_top))
        g.add_color_stop_rgb(1, *(c / 255 for c in fill_bottom))
        cr.set_source(g)
        cr.fill()
        xoff = int(round(xb)) - pad
        yoff = base + int(round(yb)) - pad
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (code, gx, gy, w, h, xoff, yoff, adv + max(1, outline // 2)))
    line_h = int(round(ascent + descent)) + 2 * pad
    head = ['info face="DejaVu Sans Bold" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 '
            'aa=1 padding=0,0,0,0 spacing=1,1 outline=%d' % (size, outline),
            "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, base, page_w, page_h),
            'page id=0 file="%s.png"' % name,
            "chars count=%d" % len(lines)]
    return page, "\n".join(head + lines) + "\n"


def main(out):
    d = os.path.join(out, "fonts")
    os.makedirs(d, exist_ok=True)
    styles = [
        ("fnt_commen", 72, 6, (255, 255, 255), (228, 228, 236), (30, 20, 45), 3),
        ("fnt_common", 44, 4, (255, 255, 255), (255, 236, 190), (70, 25, 100), 2),
    ]
    for name, size, outline, top, bottom, orgb, shadow in styles:
        page, text = render(name, size, outline, top, bottom, orgb, shadow)
        page.write_to_png(os.path.join(d, name + ".png"))
        with open(os.path.join(d, name + ".fnt"), "w", encoding="utf-8") as f:
            f.write(text)
    for pattern, target in (("DejaVu Sans:style=Book", "DejaVuSans.ttf"),
                            ("DejaVu Sans:style=Bold", "DejaVuSans-Bold.ttf")):
        src = font_file(pattern, target)
        if os.path.basename(src) != target:
            raise SystemExit("bmfont: fontconfig gave %s for %s" % (src, pattern))
        shutil.copyfile(src, os.path.join(d, target))
    shutil.copyfile(LICENCE, os.path.join(d, "LICENSE-DejaVu.txt"))


if __name__ == "__main__":
    main(sys.argv[1])
