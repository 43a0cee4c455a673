"""The font the game draws Chinese (and any other script DejaVu Sans lacks) with: the glyphs
of WenQuanYi Micro Hei that the text tables use, cut out into a small TrueType file.

    subset_font.py ASSETS_DIR

reads every ASSETS_DIR/texts/*.txt and writes ASSETS_DIR/fonts/wqy-microhei-subset.ttf with
the glyphs of every character the tables use plus printable ASCII (numbers and Latin words
are filled into translated texts, and a text that needs this font is drawn in it whole), and
ASSETS_DIR/fonts/LICENSE-WenQuanYi.txt. The source is Debian's fonts-wqy-microhei (the
first face of its collection). Run it again after a table gains characters: a test checks
that every character of every table has a glyph in the shipped fonts.

The subset keeps the glyph outlines, their hinting programs and metrics unchanged; it drops
the tables the game's renderer does not use (OpenType layout, vertical metrics, glyph
names). Output is deterministic: the same tables and source font give the same file.
"""
import os
import struct
import sys

SOURCE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
COPYRIGHT = "/usr/share/doc/fonts-wqy-microhei/copyright"
APACHE = "/usr/share/common-licenses/Apache-2.0"
OUT_FONT = "wqy-microhei-subset.ttf"
OUT_LICENCE = "LICENSE-WenQuanYi.txt"

# Tables copied as they are, or rebuilt below; everything else is dropped.
KEEP = ("OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
        "name", "post", "prep")

# Composite glyph flags (the TrueType 'glyf' table).
ARG_1_AND_2_ARE_WORDS = 0x0001
WE_HAVE_A_SCALE = 0x0008
MORE_COMPONENTS = 0x0020
WE_HAVE_AN_X_AND_Y_SCALE = 0x0040
WE_HAVE_A_TWO_BY_TWO = 0x0080


def table_characters(texts_dir):
    """Every character the values of the text tables use, plus printable ASCII."""
    chars = set(range(0x20, 0x7F))
    for name in sorted(os.listdir(texts_dir)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(texts_dir, name), encoding="utf-8") as f:
            for line in f:
                if line.startswith("//") or "=" not in line:
                    continue
                value = line.split("=", 1)[1].strip()
                chars.update(ord(c) for c in value if ord(c) >= 0x20)
    return chars


def read_face(data, index=0):
    """The tables {tag: bytes} of face `index` of a collection (or of a plain font)."""
    if data[:4] == b"ttcf":
        count = struct.unpack(">I", data[8:12])[0]
        if index >= count:
            raise SystemExit("subset_font: the collection has %d faces" % count)
        offset = struct.unpack(">I", data[12 + 4 * index:16 + 4 * index])[0]
    else:
        offset = 0
    num_tables = struct.unpack(">H", data[offset + 4:offset + 6])[0]
    tables = {}
    for i in range(num_tables):
        entry = offset + 12 + 16 * i
        tag, _, start, length = struct.unpack(">4sIII", data[entry:entry + 16])
        tables[tag.decode("latin-1")] = data[start:start + length]
    return tables


def read_cmap(cmap):
    """{code point: glyph id} from the best Unicode subtable (format 12, else format 4)."""
    count = struct.unpack(">H", cmap[2:4])[0]
    subtables = {}
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        fmt = struct.unpack(">H", cmap[offset:offset + 2])[0]
        subtables[(platform, encoding, fmt)] = offset
    for key in ((3, 10, 12), (0, 4, 12)):
        if key in subtables:
            return read_format12(cmap, subtables[key])
    for key in ((3, 1, 4), (0, 3, 4), (0, 1, 4)):
        if key in subtables:
            return read_format4(cmap, subtables[key])
    raise SystemExit("subset_font: the font has no Unicode character map")


def read_format4(cmap, at):
    seg_count = struct.unpack(">H", cmap[at + 6:at + 8])[0] // 2
    ends = struct.unpack(">%dH" % seg_count, cmap[at + 14:at + 14 + 2 * seg_count])
    base = at + 16 + 2 * seg_count
    starts = struct.unpack(">%dH" % seg_count, cmap[base:base + 2 * seg_count])
    deltas = struct.unpack(">%dh" % seg_count, cmap[base + 2 * seg_count:base + 4 * seg_count])
    range_at = base + 4 * seg_count
    offsets = struct.unpack(">%dH" % seg_count, cmap[range_at:range_at + 2 * seg_count])
    result = {}
    for i in range(seg_count):
        for cp in range(starts[i], ends[i] + 1):
            if cp == 0xFFFF:
                continue
            if offsets[i] == 0:
                gid = (cp + deltas[i]) & 0xFFFF
            else:
                pos = range_at + 2 * i + offsets[i] + 2 * (cp - starts[i])
                gid = struct.unpack(">H", cmap[pos:pos + 2])[0]
                if gid:
                    gid = (gid + deltas[i]) & 0xFFFF
            if gid:
                result[cp] = gid
    return result


def read_format12(cmap, at):
    groups = struct.unpack(">I", cmap[at + 12:at + 16])[0]
    result = {}
    for i in range(groups):
        start, end, gid = struct.unpack(">III", cmap[at + 16 + 12 * i:at + 28 + 12 * i])
        for cp in range(start, end + 1):
            result[cp] = gid + cp - start
    return result


def glyph_data(tables, long_loca, num_glyphs):
    """A function from glyph id to its bytes in 'glyf'."""
    loca = tables["loca"]
    if long_loca:
        offsets = struct.unpack(">%dI" % (num_glyphs + 1), loca[:4 * (num_glyphs + 1)])
    else:
        offsets = [2 * o for o in struct.unpack(">%dH" % (num_glyphs + 1), loca[:2 * (num_glyphs + 1)])]
    glyf = tables["glyf"]
    return lambda gid: glyf[offsets[gid]:offsets[gid + 1]]


def components(glyph):
    """(offset of the glyph index, glyph index) of each component of a composite glyph."""
    if len(glyph) < 10 or struct.unpack(">h", glyph[:2])[0] >= 0:
        return []
    found, at = [], 10
    while True:
        flags, gid = struct.unpack(">HH", glyph[at:at + 4])
        found.append((at + 2, gid))
        at += 4 + (4 if flags & ARG_1_AND_2_ARE_WORDS else 2)
        if flags & WE_HAVE_A_SCALE:
            at += 2
        elif flags & WE_HAVE_AN_X_AND_Y_SCALE:
            at += 4
        elif flags & WE_HAVE_A_TWO_BY_TWO:
            at += 8
        if not flags & MORE_COMPONENTS:
            return found


def build_cmap(mapping):
    """A 'cmap' with one Windows Unicode subtable: format 4 for the BMP, 12 when beyond it."""
    bmp = sorted(cp for cp in mapping if cp < 0xFFFF)
    segments = []  # (start, end, delta): glyph ids run along with the code points
    for cp in bmp:
        gid = mapping[cp]
        if segments and segments[-1][1] == cp - 1 and (cp + segments[-1][2]) & 0xFFFF == gid:
            segments[-1][1] = cp
        else:
            segments.append([cp, cp, (gid - cp) & 0xFFFF])
    segments.append([0xFFFF, 0xFFFF, 1])
    n = len(segments)
    search = 2 ** (n.bit_length() - 1)
    body = struct.pack(">HHHH", 2 * n, 2 * search, search.bit_length() - 1, 2 * n - 2 * search)
    body += struct.pack(">%dH" % n, *(s[1] for s in segments)) + b"\0\0"
    body += struct.pack(">%dH" % n, *(s[0] for s in segments))
    body += struct.pack(">%dH" % n, *(s[2] for s in segments))
    body += struct.pack(">%dH" % n, *([0] * n))
    fmt4 = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    subtables = [(3, 1, fmt4)]
    if any(cp > 0xFFFF for cp in mapping):
        groups = []
        for cp in sorted(mapping):
            gid = mapping[cp]
            if groups and groups[-1][1] == cp - 1 and groups[-1][2] + cp - groups[-1][0] == gid:
                groups[-1][1] = cp
            else:
                groups.append([cp, cp, gid])
        fmt12 = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
        fmt12 += b"".join(struct.pack(">III", *g) for g in groups)
        subtables.append((3, 10, fmt12))
    out = struct.pack(">HH", 0, len(subtables))
    offset = 4 + 8 * len(subtables)
    for platform, encoding, data in subtables:
        out += struct.pack(">HHI", platform, encoding, offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in subtables)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def write_font(tables):
    tags = sorted(tables)
    n = len(tags)
    search = 2 ** (n.bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, n, 16 * search, search.bit_length() - 1,
                         16 * n - 16 * search)
    offset = 12 + 16 * n
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    font = bytearray(header + directory + body)
    # head.checkSumAdjustment makes the whole file sum to a fixed value.
    head_at = 12 + 16 * n + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index("head")])
    adjustment = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    font[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    return bytes(font)


def subset(tables, wanted):
    """The tables of a font that holds only the glyphs of the code points `wanted`."""
    head = bytearray(tables["head"])
    long_loca = struct.unpack(">h", head[50:52])[0] == 1
    num_glyphs = struct.unpack(">H", tables["maxp"][4:6])[0]
    cmap = read_cmap(tables["cmap"])
    glyph = glyph_data(tables, long_loca, num_glyphs)

    # New glyph ids: .notdef, the characters' glyphs in code point order, then components.
    order, new_id = [0], {0: 0}
    mapping = {}
    for cp in sorted(wanted):
        gid = cmap.get(cp)
        if gid is None:
            continue
        if gid not in new_id:
            new_id[gid] = len(order)
            order.append(gid)
        mapping[cp] = new_id[gid]
    i = 0
    while i < len(order):
        for _, gid in components(glyph(order[i])):
            if gid not in new_id:
                new_id[gid] = len(order)
                order.append(gid)
        i += 1

    glyf, loca = b"", [0]
    for old in order:
        data = bytearray(glyph(old))
        for at, gid in components(bytes(data)):
            data[at:at + 2] = struct.pack(">H", new_id[gid])
        data += b"\0" * (-len(data) % 4)
        glyf += bytes(data)
        loca.append(len(glyf))

    hhea = bytearray(tables["hhea"])
    metrics_count = struct.unpack(">H", hhea[34:36])[0]
    hmtx = tables["hmtx"]

    def metric(gid):
        if gid < metrics_count:
            return hmtx[4 * gid:4 * gid + 4]
        last = hmtx[4 * (metrics_count - 1):4 * metrics_count - 2]
        lsb_at = 4 * metrics_count + 2 * (gid - metrics_count)
        return last + hmtx[lsb_at:lsb_at + 2]

    out = {tag: tables[tag] for tag in KEEP if tag in tables}
    out["glyf"] = glyf
    out["loca"] = struct.pack(">%dI" % len(loca), *loca)
    head[50:52] = struct.pack(">h", 1)
    head[8:12] = b"\0\0\0\0"  # checkSumAdjustment, set when the file is written
    out["head"] = bytes(head)
    maxp = bytearray(tables["maxp"])
    maxp[4:6] = struct.pack(">H", len(order))
    out["maxp"] = bytes(maxp)
    hhea[34:36] = struct.pack(">H", len(order))
    out["hhea"] = bytes(hhea)
    out["hmtx"] = b"".join(metric(gid) for gid in order)
    out["cmap"] = build_cmap(mapping)
    post = bytearray(tables["post"][:32])
    post[0:4] = struct.pack(">I", 0x00030000)  # no glyph names
    out["post"] = bytes(post)
    if "OS/2" in out:
        os2 = bytearray(out["OS/2"])
        os2[64:68] = struct.pack(">HH", min(mapping), min(max(mapping), 0xFFFF))
        out["OS/2"] = bytes(os2)
    missing = sorted(cp for cp in wanted if cp not in cmap)
    return out, missing


def licence_text():
    with open(COPYRIGHT, encoding="utf-8") as f:
        copyright_text = f.read()
    with open(APACHE, encoding="utf-8") as f:
        apache = f.read()
    return ("%s is a subset of WenQuanYi Micro Hei (the first face of wqy-microhei.ttc,\n"
            "Debian package fonts-wqy-microhei), used under the Apache License 2.0.\n"
            "Changed: only the glyphs of the characters the game's text tables use are kept,\n"
            "and the tables the game does not read (OpenType layout, vertical metrics, glyph\n"
            "names) are left out, by tools/fonts/subset_font.py. The glyphs themselves are\n"
            "unchanged.\n\n"
            "The font's copyright, as Debian records it:\n\n%s\n\n"
            "The Apache License 2.0:\n\n%s" % (OUT_FONT, copyright_text, apache))


def main(assets):
    with open(SOURCE, "rb") as f:
        tables = read_face(f.read(), 0)
    wanted = table_characters(os.path.join(assets, "texts"))
    out, missing = subset(tables, wanted)
    folder = os.path.join(assets, "fonts")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, OUT_FONT), "wb") as f:
        f.write(write_font(out))
    with open(os.path.join(folder, OUT_LICENCE), "w", encoding="utf-8") as f:
        f.write(licence_text())
    if missing:
        # DejaVu Sans may well have these; the glyph test says for sure.
        print("subset_font: not in WenQuanYi Micro Hei: %s" %
              " ".join("U+%04X" % cp for cp in missing))
    print("subset_font: %d characters, %d glyphs, %d bytes" %
          (len(wanted) - len(missing), struct.unpack(">H", out["maxp"][4:6])[0],
           os.path.getsize(os.path.join(folder, OUT_FONT))))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    main(sys.argv[1])
