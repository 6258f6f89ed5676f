"""Writes the 24-bit BMP files the art scripts draw (bottom-up rows, padded to
four bytes). Shared by windows/art/make_art.py and corrections/art/."""
import struct


def write_bmp24(path, w, h, pixel):
    """Writes a w x h picture whose colour at (x, y), top-left origin, is
    pixel(x, y) as an (r, g, b) tuple."""
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)
