"""Writes a minimal uncompressed RGBA TIFF (one strip, little-endian).

Particle editors embed their textures as TIFF; the test files made from this keep one
pixel per alpha case small enough to read by eye. `associated` picks the ExtraSamples value:
1 (colours premultiplied by alpha) or 2 (straight colours).
"""
import struct


def rgba_tiff(width, height, pixels, associated=False):
    """pixels: a flat bytes object of width * height * 4 values (R, G, B, A, rows top first)."""
    assert len(pixels) == width * height * 4
    entries = []  # (tag, type, count, value or bytes)
    header = 8
    bits_offset = header
    strip_offset = bits_offset + 8
    ifd_offset = strip_offset + len(pixels)
    ifd_offset += ifd_offset % 2
    entries = [
        (256, 3, 1, width),                  # ImageWidth
        (257, 3, 1, height),                 # ImageLength
        (258, 3, 4, bits_offset),            # BitsPerSample 8,8,8,8 (stored at bits_offset)
        (259, 3, 1, 1),                      # Compression: none
        (262, 3, 1, 2),                      # PhotometricInterpretation: RGB
        (273, 4, 1, strip_offset),           # StripOffsets
        (277, 3, 1, 4),                      # SamplesPerPixel
        (278, 3, 1, height),                 # RowsPerStrip
        (279, 4, 1, len(pixels)),            # StripByteCounts
        (284, 3, 1, 1),                      # PlanarConfiguration: contiguous
        (338, 3, 1, 1 if associated else 2), # ExtraSamples
    ]
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_offset))
    out += struct.pack("<4H", 8, 8, 8, 8)
    out += pixels
    if len(out) % 2:
        out += b"\0"
    out += struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if typ == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, typ, count, value)
    out += struct.pack("<I", 0)
    return bytes(out)
