"""Crafted pictures for the readers of pictures: small files whose headers declare huge
sizes, in the formats a decoder that guesses by content would read, and damaged or unusual
PNG and TIFF files. Every file is named as the game would find it in a layout ("*.png") or
a particle file ("*.tif"), whatever its real format.

crafted() returns [(file name, bytes)]. Names starting with "ok-" are sound pictures that
must still decode; every other one must be refused without taking its declared memory.
"""
import struct
import zlib

from tiff import rgba_tiff


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + \
        struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows_raw, interlace=0, extra=b"", ihdr_crc=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    head = png_chunk(b"IHDR", ihdr)
    if ihdr_crc is not None:
        head = head[:-4] + struct.pack(">I", ihdr_crc)
    return b"\x89PNG\r\n\x1a\n" + head + extra + png_chunk(b"IDAT", zlib.compress(rows_raw, 9)) \
        + png_chunk(b"IEND", b"")


def adam7(pixels, width, height):
    """The raw (filtered with "none") data of an interlaced picture: pixels[y][x] is bytes."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = b"".join(pixels[y][x] for x in range(x0, width, dx))
            if row:
                out += b"\0" + row
    return out


def tiff_entries(entries, big=False, extra=b""):
    """A classic TIFF with one directory of (tag, type, count, value) entries, values inline
    (4 bytes), and `extra` bytes placed right after the directory (offset returned by it)."""
    e = ">" if big else "<"
    out = (b"MM\0*" if big else b"II*\0") + struct.pack(e + "I", 8)
    out += struct.pack(e + "H", len(entries))
    for tag, typ, count, value in entries:
        if typ == 3 and count == 1:
            out += struct.pack(e + "HHIHH", tag, typ, count, value, 0)
        else:
            out += struct.pack(e + "HHII", tag, typ, count, value)
    out += struct.pack(e + "I", 0)
    return out + extra


def strip_tiff(width_entries, strip=b"\x80" * 16, compression=1):
    """An 8-bit grey TIFF whose size entries are `width_entries`; one strip after the IFD."""
    n = len(width_entries) + 7
    strip_at = 8 + 2 + 12 * n + 4
    entries = width_entries + [
        (258, 3, 1, 8),              # BitsPerSample
        (259, 3, 1, compression),    # Compression
        (262, 3, 1, 1),              # Photometric: black is zero
        (273, 4, 1, strip_at),       # StripOffsets
        (277, 3, 1, 1),              # SamplesPerPixel
        (278, 4, 1, 0xFFFFFFFF),     # RowsPerStrip: all
        (279, 4, 1, len(strip)),     # StripByteCounts
    ]
    entries.sort(key=lambda t: t[0])
    return tiff_entries(entries, extra=strip)


def crafted():
    big = 50000
    files = []
    # Other formats under a PNG name, each declaring gigabytes in its header.
    files.append(("bmp-as-png.png", b"BM" + struct.pack("<IHHI", 70, 0, 0, 54)
                  + struct.pack("<IiiHHIIiiII", 40, big, big, 1, 32, 0, 16, 0, 0, 0, 0)
                  + b"\0" * 16))
    files.append(("jpeg-as-png.png", b"\xFF\xD8\xFF\xE0" + struct.pack(">H", 16) + b"JFIF\0\1\1\0"
                  + b"\0\1\0\1\0\0" + b"\xFF\xC0" + struct.pack(">HBHHB", 17, 8, 65500, 65500, 3)
                  + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00" + b"\xFF\xDA" + b"\0" * 160))
    files.append(("gif-as-png.png", b"GIF89a" + struct.pack("<HHBBB", 65535, 65535, 0xF7, 0, 0)
                  + b"\0" * 768 + b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0)
                  + b"\x08\x02\x4c\x01\x00;"))
    files.append(("pnm-as-png.png", b"P6\n60000 60000\n255\n" + b"\0" * 16))
    files.append(("lbm-as-png.png", b"FORM" + struct.pack(">I", 40) + b"ILBMBMHD"
                  + struct.pack(">IHHhhBBBBHBBHH", 20, 65535, 65535, 0, 0, 24, 0, 0, 0, 0, 1, 1,
                                65535, 65535) + b"BODY" + struct.pack(">I", 0)))
    files.append(("xcf-as-png.png", b"gimp xcf v011\0" + struct.pack(">III", 65535, 65535, 0)
                  + b"\0" * 16))
    files.append(("webp-as-png.png", b"RIFF" + struct.pack("<I", 30) + b"WEBPVP8X"
                  + struct.pack("<I", 10) + b"\x10\0\0\0" + (16383).to_bytes(3, "little")
                  + (16383).to_bytes(3, "little")))
    files.append(("xpm-as-png.png", b'/* XPM */\nstatic char *p[] = {\n"40000 40000 1 1",\n'
                  b'"a c #ff0000",\n};\n'))
    files.append(("svg-as-png.png", b'<svg xmlns="http://www.w3.org/2000/svg" width="100000" '
                  b'height="100000"><rect width="100000" height="100000"/></svg>\n'))
    files.append(("qoi-as-png.png", b"qoif" + struct.pack(">II", 0x7FFFFFFF, 0x7FFFFFFF)
                  + b"\x04\x00" + b"\0" * 7 + b"\1"))
    files.append(("tga-as-png.png", struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0,
                                                65535, 65535, 32, 8) + b"\0" * 16))
    files.append(("pcx-as-png.png", b"\x0A\x05\x01\x08" + struct.pack("<HHHH", 0, 0, 65534, 65534)
                  + b"\0" * 116))
    files.append(("ico-as-png.png", b"\0\0\1\0\1\0" + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1,
                                                                 32, 40, 22) + b"\0" * 40))
    files.append(("tiff-as-png.png", strip_tiff([(256, 4, 1, 2), (257, 4, 1, 2)],
                                                strip=b"\x80" * 4)))
    # PNG headers that lie, and damaged PNG files.
    one_grey_row = b"\0\x80"
    files.append(("png-30000x30000.png", png(30000, 30000, 8, 0, one_grey_row)))
    files.append(("png-4096-square-no-data.png",
                  b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 4096, 4096,
                                                                       8, 6, 0, 0, 0))
                  + png_chunk(b"IEND", b"")))
    files.append(("png-zero-width.png", png(0, 1, 8, 0, one_grey_row)))
    files.append(("png-bad-header-checksum.png", png(1, 1, 8, 0, one_grey_row, ihdr_crc=1)))
    files.append(("png-cut-in-header.png", png(1, 1, 8, 0, one_grey_row)[:20]))
    files.append(("png-signature-only.png", b"\x89PNG\r\n\x1a\n"))
    # A text chunk that inflates to 32 MB: the metadata limit stops it, the picture decodes.
    bomb = png_chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"\0" * (32 << 20), 9))
    files.append(("ok-text-chunk-bomb.png", png(1, 1, 8, 0, one_grey_row, extra=bomb)))
    # Image data that inflates far past its rows: only the rows are taken.
    files.append(("ok-image-data-bomb.png", png(1, 1, 8, 0, one_grey_row + b"\0" * (16 << 20))))
    files.append(("ok-16-bit-rgba.png", png(1, 1, 16, 6, b"\0" + b"\xFF\xFF\x80\x00\0\0\xFF\xFF")))
    files.append(("ok-palette-transparent.png",
                  png(2, 1, 8, 3, b"\0\x00\x01", extra=png_chunk(b"PLTE", b"\xFF\0\0\0\0\xFF")
                      + png_chunk(b"tRNS", b"\x80"))))
    grey_alpha = [[bytes([40 * y + 10 * x, 255 - 20 * x]) for x in range(3)] for y in range(3)]
    files.append(("ok-interlaced-grey-alpha.png",
                  png(3, 3, 8, 4, adam7(grey_alpha, 3, 3), interlace=1)))
    # TIFF, as particle files embed it: sizes as libtiff reads them.
    files.append(("tiff-width-twice-huge-first.tif",
                  strip_tiff([(256, 4, 1, 30000), (256, 4, 1, 2), (257, 4, 1, 2)])))
    files.append(("ok-tiff-width-twice-small-first.tif",
                  strip_tiff([(256, 4, 1, 2), (256, 4, 1, 30000), (257, 4, 1, 2)],
                             strip=b"\x80" * 4)))
    long8 = strip_tiff([(256, 16, 1, 0), (257, 16, 1, 0)])  # LONG8 values sit elsewhere
    at = len(long8)
    long8 = strip_tiff([(256, 16, 1, at), (257, 16, 1, at)]) + struct.pack("<Q", 30000)
    files.append(("tiff-long8-sizes.tif", long8))
    files.append(("tiff-jpeg-compressed.tif",
                  strip_tiff([(256, 4, 1, 2), (257, 4, 1, 2)], compression=7)))
    files.append(("bigtiff.tif", b"II+\0\x08\0\0\0" + struct.pack("<Q", 16) + b"\0" * 16))
    files.append(("ok-tiff-straight-alpha.tif",
                  rgba_tiff(2, 1, bytes([200, 100, 50, 128, 255, 255, 255, 255]))))
    return files
