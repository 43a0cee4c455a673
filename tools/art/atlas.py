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
import struct
import zlib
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


def _layout(stored, label):
    """Chooses the texture size and the frame positions for stored (possibly rotated) surfaces."""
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
        raise ValueError("%s does not fit into %d x %d" % (label, MAX_SIZE, MAX_SIZE))
    return pos, width, height


def _compose(stored, pos, width, height):
    """The texture surface with every frame painted at its position and its edges extruded."""
    tex, cr = surface(width, height)
    for (x, y), s in zip(pos, stored):
        paint(cr, s, x + PAD, y + PAD)
    tex.flush()
    arr = to_array(tex)
    for (x, y), s in zip(pos, stored):
        _extrude(arr, x + PAD, y + PAD, s.get_width(), s.get_height())
    tex.mark_dirty()
    return tex, arr


def _plist(frames, tex_name, width, height, premultiplied=False):
    """The plist text of a sheet: frames are (name, surface, rotated, (x, y)) in the texture."""
    entries = []
    for name, s, rot, (x, y) in sorted(frames, key=lambda e: e[0]):
        w, h = s.get_width(), s.get_height()
        entries.append(
            "\t\t<key>%s</key>\n\t\t<dict>\n"
            "\t\t\t<key>frame</key>\n\t\t\t<string>{{%d,%d},{%d,%d}}</string>\n"
            "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
            "\t\t\t<key>rotated</key>\n\t\t\t<%s/>\n"
            "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{%d,%d}}</string>\n"
            "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{%d,%d}</string>\n"
            "\t\t</dict>\n" % (escape(name), x + PAD, y + PAD, w, h, "true" if rot else "false", w, h, w, h))
    premul = ("\t\t<key>premultiplyAlpha</key>\n\t\t<%s/>\n" % ("true" if premultiplied else "false"))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n\t<key>frames</key>\n\t<dict>\n' + "".join(entries) +
            '\t</dict>\n\t<key>metadata</key>\n\t<dict>\n'
            '\t\t<key>format</key>\n\t\t<integer>2</integer>\n' + premul +
            '\t\t<key>realTextureFileName</key>\n\t\t<string>%s</string>\n'
            '\t\t<key>size</key>\n\t\t<string>{%d,%d}</string>\n'
            '\t\t<key>textureFileName</key>\n\t\t<string>%s</string>\n'
            '\t</dict>\n</dict>\n</plist>\n' % (tex_name, width, height, tex_name))


def _write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_png_rgba(path, rgba):
    """Writes (h, w, 4) RGBA bytes as they are (no change of alpha form): 8-bit RGBA PNG, every
    row with the Sub filter, zlib level 9, no time stamp, so equal pixels give equal files."""
    h, w, _ = rgba.shape
    px = rgba.astype(np.int16)
    sub = px.copy()
    sub[:, 1:, :] = (px[:, 1:, :] - px[:, :-1, :]) % 256
    rows = np.concatenate([np.ones((h, 1), np.uint8), sub.astype(np.uint8).reshape(h, w * 4)], axis=1)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows.tobytes(), 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def build(sheet, out_root):
    """Packs the sheet and writes <out_root>/<name>.png and .plist."""
    stored = [_rotated_cw(s) if rot else s for name, s, rot in sheet.frames]
    pos, width, height = _layout(stored, sheet.name)
    tex, _ = _compose(stored, pos, width, height)
    png = os.path.join(out_root, sheet.name + ".png")
    os.makedirs(os.path.dirname(png), exist_ok=True)
    tex.write_to_png(png)
    frames = [(name, s, rot, p) for (name, s, rot), p in zip(sheet.frames, pos)]
    _write_text(os.path.join(out_root, sheet.name + ".plist"),
                _plist(frames, os.path.basename(sheet.name) + ".png", width, height))
    return width, height


def build_atlas(name, sheets, out_root, light=frozenset()):
    """Packs the frames of several sheets into one texture <out_root>/<name>.png and writes
    each sheet's own plist naming that texture, so the game loads its sheets by their usual
    names while their sprites share one texture and batch together. The sheets must lie in
    the atlas's folder (a plist names its texture relative to itself).

    The texture is stored premultiplied (the plists say "premultiplyAlpha"), as Cairo draws:
    a frame named in `light` keeps its colour and gets alpha 0, so that the normal blend
    (src + dst·(1 − src alpha)) adds its light just as the additive blend did, and such
    sprites need no change of blend mode between the others. Returns (width, height)."""
    folder = os.path.dirname(name)
    all_frames = []
    for sheet in sheets:
        if os.path.dirname(sheet.name) != folder:
            raise ValueError("sheet %s is not in the folder of atlas %s" % (sheet.name, name))
        for frame_name, s, rot in sheet.frames:
            all_frames.append((sheet, frame_name, s, rot))
    unknown = set(light) - {f[1] for f in all_frames}
    if unknown:
        raise ValueError("light frames not in atlas %s: %s" % (name, ", ".join(sorted(unknown))))
    stored = [_rotated_cw(s) if rot else s for _, _, s, rot in all_frames]
    pos, width, height = _layout(stored, name)
    _, arr = _compose(stored, pos, width, height)
    rgba = np.ascontiguousarray(arr[:, :, [2, 1, 0, 3]])
    for (_, frame_name, _, _), s, (x, y) in zip(all_frames, stored, pos):
        if frame_name in light:
            rgba[y:y + s.get_height() + 2 * PAD, x:x + s.get_width() + 2 * PAD, 3] = 0
    write_png_rgba(os.path.join(out_root, name + ".png"), rgba)
    tex_name = os.path.basename(name) + ".png"
    for sheet in sheets:
        frames = [(fn, s, rot, p) for (sh, fn, s, rot), p in zip(all_frames, pos) if sh is sheet]
        _write_text(os.path.join(out_root, sheet.name + ".plist"),
                    _plist(frames, tex_name, width, height, premultiplied=True))
    return width, height
