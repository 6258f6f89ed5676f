#!/usr/bin/env python3
"""Draws the acquisition window's artwork as BMP files.

  resources/glyphs/img<Name>.bmp, img<Name>Disabled.bmp  32 x 32, 24-bit, the
      five command-button icons; magenta (255, 0, 255) is the see-through colour
      the window replaces by the button face when it builds the glyphs.
  resources/pictures/object<N>.bmp  195 x 121, 8-bit: both hands seen from above
      (left hand on the left, thumbs toward the middle) with the fingers or palm
      areas of object N marked; object0.bmp shows no marks.

Run from the repository root: python3 windows/art/make_art.py
Pure Python, no imaging package needed.
"""
import math
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
KEY = (255, 0, 255)


def write_bmp24(path, w, h, pixel):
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


def write_bmp8(path, w, h, palette, index):
    row = (w + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(index(x, y) for x in range(w))
        line += b"\0" * (row - len(line))
        data += line
    pal = bytearray()
    for r, g, b in palette:
        pal += bytes((b, g, r, 0))
    pal += b"\0" * (4 * (256 - len(palette)))
    off = 54 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + data)


# ---------------------------------------------------------------- shapes

def capsule(px, py, ax, ay, bx, by, r):
    """Distance test against a segment with radius r (a rounded finger)."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy or 1)
    t = max(0.0, min(1.0, t))
    cx, cy = ax + t * dx, ay + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def rounded_rect(px, py, x0, y0, x1, y1, r):
    if px < x0 or px > x1 or py < y0 or py > y1:
        return False
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


# ---------------------------------------------------------------- glyphs

def glyph(name, inside_fg, colour):
    def enabled(x, y):
        c = inside_fg(x + 0.5, y + 0.5)
        if c == "fg":
            return colour
        if c == "edge":
            return tuple(max(0, v - 90) for v in colour)
        if c == "white":
            return (255, 255, 255)
        return KEY

    def disabled(x, y):
        c = enabled(x, y)
        if c == KEY:
            return KEY
        grey = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
        grey = 128 + grey // 3  # washed out, as disabled buttons look
        return (grey, grey, grey)

    base = os.path.join(ROOT, "resources", "glyphs")
    write_bmp24(os.path.join(base, "img%s.bmp" % name), 32, 32, enabled)
    write_bmp24(os.path.join(base, "img%sDisabled.bmp" % name), 32, 32, disabled)


def stop_shape(x, y):
    # An octagon with a white bar.
    cx, cy = 16, 16
    dx, dy = abs(x - cx), abs(y - cy)
    if max(dx, dy) <= 13 and dx + dy <= 18.5:
        if max(dx, dy) > 11.5 or dx + dy > 17:
            return "edge"
        if dx <= 8 and dy <= 2.5:
            return "white"
        return "fg"
    return None


def ok_shape(x, y):
    if capsule(x, y, 6, 17, 13, 24, 3.2) or capsule(x, y, 13, 24, 26, 8, 3.2):
        return "fg"
    return None


def repeat_shape(x, y):
    # A circular arrow: ring from 40 to 320 degrees, arrow head at the end.
    cx, cy = 16, 16
    d = math.hypot(x - cx, y - cy)
    a = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
    if 7.5 <= d <= 12 and 50 <= a <= 330:
        return "fg"
    # Arrow head at 50 degrees pointing clockwise (down-right).
    hx, hy = cx + 9.8 * math.cos(math.radians(50)), cy - 9.8 * math.sin(math.radians(50))
    if abs(x - hx) + abs(y - hy) <= 6 and y >= hy - 1:
        return "fg"
    return None


def skip_shape(x, y):
    # Two chevrons and a bar: jump to the next object.
    for off in (4, 13):
        if capsule(x, y, off, 7, off + 8, 16, 2.2) or capsule(x, y, off + 8, 16, off, 25, 2.2):
            return "fg"
    if 24 <= x <= 27.5 and 7 <= y <= 25:
        return "fg"
    return None


def cancel_shape(x, y):
    if capsule(x, y, 8, 8, 24, 24, 3) or capsule(x, y, 24, 8, 8, 24, 3):
        return "fg"
    return None


# ---------------------------------------------------------------- pictures

W, H = 195, 121
BG, OUTLINE, SKIN, FLAT, ROLLED, PALM, LABEL = range(7)
PALETTE = [(240, 240, 240), (90, 80, 70), (246, 222, 196), (30, 110, 220), (230, 120, 20), (40, 160, 80),
           (60, 60, 60)]

# Finger numbers: 1..5 right thumb..little, 6..10 left thumb..little.


def hand_parts(left):
    """Capsules of the five fingers and the palm box of one hand."""
    # The right hand lies on the right half with its thumb toward the middle.
    ox = 6 if left else 103
    mirror = (lambda x: ox + x) if left else (lambda x: ox + 86 - x)
    fingers = {}
    # little, ring, middle, index from the outside in (x on the left hand)
    tips = {5: (8, 40, 62), 4: (24, 22, 62), 3: (40, 16, 62), 2: (56, 22, 62)}
    for f, (x, ytip, ybase) in tips.items():
        fingers[f] = (mirror(x + 6), ytip + 6, mirror(x + 6), ybase, 6.5)
    fingers[1] = (mirror(82), 56, mirror(68), 82, 7.0)
    palm = (min(mirror(4), mirror(70)), 60, max(mirror(4), mirror(70)), 114)
    return fingers, palm


def picture(marks):
    """marks: dict finger number -> colour index; 'palm' -> (hand, region)."""
    parts = {}
    for left in (True, False):
        fingers, palm = hand_parts(left)
        for f, cap in fingers.items():
            parts[f + (5 if left else 0)] = cap
        parts["palm_left" if left else "palm_right"] = palm

    palm_marks = marks.get("palm", [])

    def palm_region(hand_left, region, x, y):
        x0, y0, x1, y1 = parts["palm_left" if hand_left else "palm_right"]
        if region == "upper":
            return y < (y0 + y1) / 2
        if region == "lower":
            return y >= (y0 + y1) / 2
        # Writer's palm: the outer edge of the hand, away from the thumb.
        third = (x1 - x0) / 3.0
        return x < x0 + third if hand_left else x > x1 - third

    def index(x, y):
        px, py = x + 0.5, y + 0.5
        for key, cap in parts.items():
            if isinstance(key, int):
                ax, ay, bx, by, r = cap
                if capsule(px, py, ax, ay, bx, by, r):
                    inner = capsule(px, py, ax, ay, bx, by, r - 1.3)
                    if not inner:
                        return OUTLINE
                    return marks.get(key, SKIN)
        for hand_left in (True, False):
            x0, y0, x1, y1 = parts["palm_left" if hand_left else "palm_right"]
            if rounded_rect(px, py, x0, y0, x1, y1, 9):
                if not rounded_rect(px, py, x0 + 1.3, y0 + 1.3, x1 - 1.3, y1 - 1.3, 8):
                    return OUTLINE
                for h, region in palm_marks:
                    if h == hand_left and palm_region(hand_left, region, px, py):
                        return PALM
                return SKIN
        return BG

    return index


def object_marks(obj):
    if 1 <= obj <= 10:
        return {obj: FLAT}
    if 11 <= obj <= 20:
        return {obj - 10: ROLLED}
    slaps = {21: (1, 6), 22: (7, 8, 9, 10), 23: (2, 3, 4, 5), 24: (7, 8), 25: (2, 3), 33: (2, 7)}
    if obj in slaps:
        return {f: FLAT for f in slaps[obj]}
    palms = {26: (True, "upper"), 27: (False, "upper"), 28: (True, "lower"), 29: (False, "lower"),
             30: (True, "writer"), 31: (False, "writer")}
    if obj in palms:
        return {"palm": [palms[obj]]}
    return {}


def main():
    os.makedirs(os.path.join(ROOT, "resources", "glyphs"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "resources", "pictures"), exist_ok=True)
    glyph("Stop", stop_shape, (210, 30, 30))
    glyph("Ok", ok_shape, (20, 160, 40))
    glyph("Repeat", repeat_shape, (30, 100, 210))
    glyph("Skip", skip_shape, (220, 140, 0))
    glyph("Cancel", cancel_shape, (190, 20, 20))
    for obj in range(0, 34):
        write_bmp8(os.path.join(ROOT, "resources", "pictures", "object%d.bmp" % obj), W, H, PALETTE,
                   picture(object_marks(obj)))


if __name__ == "__main__":
    main()
