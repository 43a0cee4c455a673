"""Sprite sheets: packing frames into textures and writing TexturePacker-style plists.

A sheet is a PNG plus a plist in the "cocos2d" layout, format 2: a dictionary of frames
(frame rectangle, offset, rotated flag, source colour rectangle, source size) and the
metadata naming the texture. Frames are never trimmed; each one sits in its own cell with
2 pixels of padding whose pixels repeat the frame's edge (extrusion), so that linear
filtering never pulls in a neighbour's colours. Frames can be stored rotated by 90 degrees
clockwise ("rotated" true, the rectangle still giving the unrotated size); a few are, so
that the loader's rotated path is exercised by the real assets.
"""
import os
from xml.sax.saxutils import escape

import cairo
import numpy as np

from draw import surface, to_array, paint

PAD = 2
MAX_SIZE = 2048


class Sheet:
    def __init__(self, name):
        self.name = name          # e.g. "images/img_game" (without extension)
        self.frames = []          # (frame name, surface, rotate?)

    def add(self, frame_name, s, rotate=False):
        if any(f[0] == frame_name for f in self.frames):
            raise ValueError("frame %s added twice to %s" % (frame_name, self.name))
        self.frames.append((frame_name, s, rotate))


def _rotated_cw(s):
    """The surface turned 90 degrees clockwise (width and height swap)."""
    w, h = s.get_width(), s.get_height()
    out, cr = surface(h, w)
    cr.translate(h, 0)
    cr.rotate(np.pi / 2)
    paint(cr, s)
    return out


def _pack(sizes, width):
    """Shelf packing, tallest first. Returns positions and the used height."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    pos = [None] * len(sizes)
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i]
        if w > width:
            raise ValueError("frame wider than the sheet")
        if x + w > width:
            x, y, shelf = 0, y + shelf, 0
        pos[i] = (x, y)
        x += w
        shelf = max(shelf, h)
    return pos, y + shelf


def _extrude(arr, x, y, w, h):
    """Copies the outermost rows and columns of the frame at (x, y, w, h) into the padding."""
    for k in range(1, PAD + 1):
        arr[y - k, x:x + w] = arr[y, x:x + w]
        arr[y + h - 1 + k, x:x + w] = arr[y + h - 1, x:x + w]
    for k in range(1, PAD + 1):
        arr[y - PAD:y + h + PAD, x - k] = arr[y - PAD:y + h + PAD, x]
        arr[y - PAD:y + h + PAD, x + w - 1 + k] = arr[y - PAD:y + h + PAD, x + w - 1]


def build(sheet, out_root):
    """Packs the sheet and writes <out_root>/<name>.png and .plist."""
    stored = []
    for name, s, rot in sheet.frames:
        stored.append(_rotated_cw(s) if rot else s)
    sizes = [(s.get_width() + 2 * PAD, s.get_height() + 2 * PAD) for s in stored]
    area = sum(w * h for w, h in sizes)
    widest = max(w for w, h in sizes)
    width = 128
    while width < widest or width * width < area * 1.15:
        width *= 2
    while True:
        pos, used = _pack(sizes, width)
        if used <= width or width >= MAX_SIZE:
            break
        width *= 2
    height = 1
    while height < used:
        height *= 2
    if width > MAX_SIZE or height > MAX_SIZE:
        raise ValueError("%s does not fit into %d x %d" % (sheet.name, MAX_SIZE, MAX_SIZE))
    tex, cr = surface(width, height)
    for (x, y), s in zip(pos, stored):
        paint(cr, s, x + PAD, y + PAD)
    tex.flush()
    arr = to_array(tex)
    for (x, y), s in zip(pos, stored):
        _extrude(arr, x + PAD, y + PAD, s.get_width(), s.get_height())
    tex.mark_dirty()
    png = os.path.join(out_root, sheet.name + ".png")
    os.makedirs(os.path.dirname(png), exist_ok=True)
    tex.write_to_png(png)
    tex_name = os.path.basename(sheet.name) + ".png"
    entries = []
    for (name, s, rot), (x, y) in sorted(zip(sheet.frames, pos), key=lambda e: e[0][0]):
        w, h = s.get_width(), s.get_height()
        entries.append(
            "\t\t<key>%s</key>\n\t\t<dict>\n"
            "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
            "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
            "\t\t\t<key>rotated</key>\n\t\t\t<%s/>\n"
            "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{%d,%d}}</string>\n"
            "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n"
            "\t\t</dict>\n" % (escape(name), x + PAD, y + PAD, w, h, "true" if rot else "false", w, h, w, h))
    plist = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
             '<plist version="1.0">\n<dict>\n\t<key>frames</key>\n\t<dict>\n' + "".join(entries) +
             '\t</dict>\n\t<key>metadata</key>\n\t<dict>\n'
             '\t\t<key>format</key>\n\t\t<integer>2</integer>\n'
             '\t\t<key>realTextureFileName</key>\n\t\t<string>%s</string>\n'
             '\t\t<key>size</key>\n\t\t<string>{%d,%d}</string>\n'
             '\t\t<key>textureFileName</key>\n\t\t<string>%s</string>\n'
             '\t</dict>\n</dict>\n</plist>\n' % (tex_name, width, height, tex_name))
    with open(os.path.join(out_root, sheet.name + ".plist"), "w", encoding="utf-8") as f:
        f.write(plist)
    return width, height
