#!/usr/bin/env python3
"""Draws the acquisition window's artwork as BMP files.

  resources/glyphs/img<Name>.bmp, img<Name>Disabled.bmp  32 x 32, 24-bit, the
      five command-button icons; magenta (255, 0, 255) is the see-through colour
      the window replaces by the button face when it builds the glyphs.
  resources/glyphs/imgFindSegm.bmp, imgFindSegmDisabled.bmp  16 x 16, the same
      way: the segment find buttons' icon, a fingertip under a magnifying glass.
  resources/pictures/object<N>.bmp  195 x 121, 24-bit: both hands seen from
      above (left hand on the left, thumbs toward the middle) with what object N
      captures marked; object0.bmp shows no marks.
  Each also as <name>@2x.bmp, drawn at twice the size for screens of twice the
  density (not scaled up from the small one).

Run from the repository root: python3 windows/art/make_art.py
Pure Python, no imaging package needed.
"""
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "resources", "art"))
from bmp import write_bmp24  # noqa: E402
KEY = (255, 0, 255)


# ---------------------------------------------------------------- shapes

def capsule(px, py, ax, ay, bx, by, r):
    """Distance test against a segment with radius r (a rounded finger)."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy or 1)
    t = max(0.0, min(1.0, t))
    cx, cy = ax + t * dx, ay + t * dy
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


# ---------------------------------------------------------------- glyphs

FACE = (240, 240, 240)  # the button face the window puts behind the glyphs


def glyph(name, inside_fg, colour, side=32):
    """Writes the glyph at side x side and at twice that (img<Name>@2x.bmp) for
    screens of twice the density. Edges are smoothed against the button face;
    what the glyph does not touch stays see-through magenta. The shape answers
    "fg", "edge", "white", an (r, g, b) colour of its own, or None."""
    def classify(x, y):
        c = inside_fg(x, y)
        if isinstance(c, tuple):
            return c
        if c == "fg":
            return colour
        if c == "edge":
            return tuple(max(0, v - 90) for v in colour)
        if c == "white":
            return (255, 255, 255)
        return None

    def renderer(scale, washed):
        n = 4  # samples per pixel along each axis

        def pixel(x, y):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = classify((x + (sx + 0.5) / n) / scale, (y + (sy + 0.5) / n) / scale)
                    if c is None:
                        c = FACE
                    else:
                        hits += 1
                    for i in range(3):
                        acc[i] += c[i]
            if hits == 0:
                return KEY
            c = tuple(int(round(v / (n * n))) for v in acc)
            if washed:
                grey = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
                grey = 128 + grey // 3  # washed out, as disabled buttons look
                return (grey, grey, grey)
            return c
        return pixel

    base = os.path.join(ROOT, "resources", "glyphs")
    for scale, suffix in ((1, ""), (2, "@2x")):
        size = side * scale
        write_bmp24(os.path.join(base, "img%s%s.bmp" % (name, suffix)), size, size, renderer(scale, False))
        write_bmp24(os.path.join(base, "img%sDisabled%s.bmp" % (name, suffix)), size, size, renderer(scale, True))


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


def find_segm_shape(x, y):
    # A fingertip with its ridges, a magnifying glass over its lower right: the
    # finger is to be found on the image. 16 x 16.
    lens_x, lens_y, lens_r = 10.2, 9.6, 3.9
    lens = math.hypot(x - lens_x, y - lens_y)
    if capsule(x, y, 13.0, 12.6, 15.0, 14.8, 1.35):
        return (70, 70, 80)
    if lens_r - 1.1 <= lens <= lens_r:
        return (40, 60, 120)
    tip_x, tip_y, tip_r = 6.0, 6.2, 4.6
    tip = capsule(x, y, tip_x, tip_y, tip_x, 17.0, tip_r)
    rim = tip and not capsule(x, y, tip_x, tip_y, tip_x, 17.0, tip_r - 0.9)
    ridge = False
    if tip and not rim:
        # Arches round the core of the print.
        d = math.hypot(x - tip_x, (y - tip_y - 1.5) * 0.85)
        ridge = (d % 1.7) < 0.6
    if lens < lens_r - 1.1:
        # Seen through the glass: tinted blue, ridges darker.
        if tip:
            return (60, 90, 170) if ridge or rim else (170, 200, 240)
        return (205, 225, 250)
    if rim:
        return (140, 90, 60)
    if tip:
        return (190, 130, 95) if ridge else (240, 200, 165)
    return None


# ---------------------------------------------------------------- pictures
#
# Both hands lie palm down as on the scanner, seen from above: the left hand on
# the left, thumbs toward the middle. What the object captures is coloured by
# kind: blue for flat fingertips (single fingers and slaps), orange for rolled
# fingertips with an arrow the way the finger is rolled (thumbs toward the body,
# fingers away from it), green for palm areas. The finger that carries a marked
# tip is tinted, so that the operator finds it at a glance.

W, H = 195, 121
BG = (240, 240, 240)
SKIN = (246, 222, 196)
OUTLINE = (110, 84, 64)
CREASE = (200, 160, 130)
FLAT = (30, 110, 220)
ROLLED = (230, 120, 20)
PALM = (40, 160, 80)
ARROW = (30, 30, 30)

# Fingers of the left hand in its own coordinates (the right hand is its mirror
# image): base of the finger, lean from upright toward the thumb in degrees,
# length, radius, and how much of it from the tip is the fingertip that prints.
FINGERS = {
    5: ((20.0, 68.0), -14.0, 30.0, 5.0, 0.34),   # little
    4: ((31.0, 62.0), -5.0, 40.0, 5.6, 0.32),    # ring
    3: ((43.0, 60.0), 1.0, 44.0, 5.8, 0.30),     # middle
    2: ((54.0, 63.0), 8.0, 40.0, 5.6, 0.32),     # index
    1: ((57.0, 96.0), 52.0, 34.0, 6.6, 0.46),    # thumb
}
PALM_BOX = (38.0, 86.0, 23.0, 26.0, 10.0)  # centre, half width, half height, corner radius
WRIST = ((38.0, 108.0), (38.0, 135.0), 19.0)
PALM_MIDDLE_Y = 88.0      # upper palm above, lower palm below
WRITER_EDGE_X = 28.0      # writer's palm: the edge away from the thumb, left of this
EDGE = 1.15               # outline width in picture pixels


def finger_axis(f):
    (bx, by), lean, length, r, tip = FINGERS[f]
    a = math.radians(lean)
    ux, uy = math.sin(a), -math.cos(a)
    return bx, by, ux, uy, length, r, tip


def seg_dist(px, py, ax, ay, ux, uy, length):
    t = (px - ax) * ux + (py - ay) * uy
    tc = max(0.0, min(length, t))
    cx, cy = ax + tc * ux, ay + tc * uy
    return math.hypot(px - cx, py - cy), t


def box_dist(px, py):
    cx, cy, hx, hy, r = PALM_BOX
    qx, qy = abs(px - cx) - hx + r, abs(py - cy) - hy + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def smooth_min(a, b, k):
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k / 4.0


AXES = {f: finger_axis(f) for f in FINGERS}


def classify(px, py):
    """What lies at a point of the left hand's half: 'bg', 'outline', 'crease',
    ('tip', f), ('finger', f) or ('palm', upper, writer)."""
    palm = box_dist(px, py)
    (wx0, wy0), (wx1, wy1), wr = WRIST
    wrist = seg_dist(px, py, wx0, wy0, 0.0, 1.0, wy1 - wy0)[0] - wr
    d = smooth_min(palm, wrist, 8.0)
    on_palm = d < 0
    inside_finger = None
    for f, (bx, by, ux, uy, length, r, tip) in AXES.items():
        dist, t = seg_dist(px, py, bx, by, ux, uy, length)
        df = dist - r
        d = smooth_min(d, df, 6.0 if f == 1 else 3.0)
        if df < 0 and inside_finger is None:
            inside_finger = (f, t, length, tip)
    if d >= 0:
        return "bg"
    if d > -EDGE:
        return "outline"
    if inside_finger:
        f, t, length, tip = inside_finger
        joint = length * (1.0 - tip)
        if t > joint + 0.45:
            return ("tip", f)
        # Where the finger lies over the palm, the palm shows.
        if not on_palm:
            return "crease" if t > joint - 0.45 else ("finger", f)
    return ("palm", py < PALM_MIDDLE_Y, px < WRITER_EDGE_X)


def blend(a, b, t):
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3))


def region_colour(region, marks):
    """marks: finger number (left hand 6..10, right 1..5) -> kind colour;
    'palm' -> list of (left hand?, 'upper' | 'lower' | 'writer')."""
    kind, hand_left = region
    if kind in ("bg",):
        return BG
    if kind == "outline":
        return OUTLINE
    finger_offset = 5 if hand_left else 0
    if kind == "crease":
        return CREASE
    what = kind[0]
    if what in ("tip", "finger"):
        colour = marks.get(kind[1] + finger_offset)
        if colour is None:
            return SKIN
        return colour if what == "tip" else blend(SKIN, colour, 0.3)
    _, upper, writer = kind
    for left, area in marks.get("palm", []):
        if left != hand_left:
            continue
        if (area == "upper" and upper) or (area == "lower" and not upper) or (area == "writer" and writer):
            return PALM
    return SKIN


def region_map(scale, n):
    """Per picture pixel, the regions of its n x n samples with their counts."""
    w, h = W * scale, H * scale
    pixels = []
    for y in range(h):
        row = []
        for x in range(w):
            counts = {}
            for sy in range(n):
                for sx in range(n):
                    px = (x + (sx + 0.5) / n) / scale
                    py = (y + (sy + 0.5) / n) / scale
                    left = px < W / 2.0
                    lx = px if left else W - px
                    key = (classify(lx, py), left)
                    counts[key] = counts.get(key, 0) + 1
            row.append(list(counts.items()))
        pixels.append(row)
    return pixels


def arrow_cover(px, py, f, direction):
    """Coverage of the roll arrow of finger f (left-hand coordinates) at a point:
    2 core, 1 halo, 0 none. The arrow bows over the fingertip like a nail's
    edge and points toward direction (+1 toward the thumb side, -1 away)."""
    bx, by, ux, uy, length, r, tip = AXES[f]
    along = length * (1.0 - tip / 2.0)
    cx, cy = bx + ux * along, by + uy * along
    nx, ny = -uy, ux
    a = (px - cx) * nx + (py - cy) * ny
    b = (px - cx) * ux + (py - cy) * uy
    span = r + 5.5
    head = 4.2
    bow = 2.6
    end = direction * span
    inner = direction * (span - head)
    # Head: a triangle from the end of the curve.
    if (a - inner) * direction >= 0 and abs(a) <= span + 1.0:
        along_head = (end - a) * direction  # 0 at the apex, head at the base
        half = 3.4 * along_head / head
        bcurve = bow * (1 - (inner / span) ** 2)
        off = abs(b - bcurve)
        if along_head >= 0 and off <= half:
            return 2
        if along_head >= -1.0 and off <= half + 1.0:
            return 1
    if abs(a) <= span - head + 0.5 or (a * direction < 0 and abs(a) <= span):
        curve = bow * (1 - (a / span) ** 2)
        slope = -2 * bow * a / (span * span)
        off = abs(b - curve) / math.sqrt(1 + slope * slope)
        if off <= 0.9:
            return 2
        if off <= 1.9:
            return 1
    return 0


def picture(scale, regions, marks, rolled):
    """Pixel function of one object picture; rolled: (finger number, direction)."""
    n = len(regions)
    cache = {}

    def colour_of(key):
        c = cache.get(key)
        if c is None:
            c = cache[key] = region_colour(key, marks)
        return c

    def pixel(x, y):
        cell = regions[y][x]
        if len(cell) == 1:
            c = colour_of(cell[0][0])
        else:
            total = sum(k for _, k in cell)
            acc = [0, 0, 0]
            for key, k in cell:
                cc = colour_of(key)
                for i in range(3):
                    acc[i] += cc[i] * k
            c = tuple(int(round(v / total)) for v in acc)
        if rolled:
            f, direction = rolled
            left = f > 5
            local_f = f - 5 if left else f
            m = 4
            core = halo = 0
            for sy in range(m):
                for sx in range(m):
                    px = (x + (sx + 0.5) / m) / scale
                    py = (y + (sy + 0.5) / m) / scale
                    if (px < W / 2.0) != left:
                        continue
                    lx = px if left else W - px
                    cover = arrow_cover(lx, py, local_f, direction)
                    core += cover == 2
                    halo += cover == 1
            if core or halo:
                c = blend(c, (255, 255, 255), halo / (m * m))
                c = blend(c, ARROW, core / (m * m))
        return c
    return pixel


def object_marks(obj):
    """The marks of object obj and, for rolled fingers, the arrow."""
    if 1 <= obj <= 10:
        return {obj: FLAT}, None
    if 11 <= obj <= 20:
        f = obj - 10
        thumb = f in (1, 6)
        # Thumbs roll toward the body (the middle of the picture), fingers away.
        return {f: ROLLED}, (f, +1 if thumb else -1)
    slaps = {21: (1, 6), 22: (7, 8, 9, 10), 23: (2, 3, 4, 5), 24: (7, 8), 25: (2, 3), 33: (2, 7)}
    if obj in slaps:
        return {f: FLAT for f in slaps[obj]}, None
    palms = {26: (True, "upper"), 27: (False, "upper"), 28: (True, "lower"), 29: (False, "lower"),
             30: (True, "writer"), 31: (False, "writer")}
    if obj in palms:
        return {"palm": [palms[obj]]}, None
    return {}, None


def main():
    os.makedirs(os.path.join(ROOT, "resources", "glyphs"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "resources", "pictures"), exist_ok=True)
    glyph("Stop", stop_shape, (210, 30, 30))
    glyph("Ok", ok_shape, (20, 160, 40))
    glyph("Repeat", repeat_shape, (30, 100, 210))
    glyph("Skip", skip_shape, (220, 140, 0))
    glyph("Cancel", cancel_shape, (190, 20, 20))
    glyph("FindSegm", find_segm_shape, None, side=16)
    for scale, suffix in ((1, ""), (2, "@2x")):
        regions = region_map(scale, 3)
        for obj in range(0, 34):
            marks, rolled = object_marks(obj)
            path = os.path.join(ROOT, "resources", "pictures", "object%d%s.bmp" % (obj, suffix))
            write_bmp24(path, W * scale, H * scale, picture(scale, regions, marks, rolled))


if __name__ == "__main__":
    main()
