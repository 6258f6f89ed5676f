#!/usr/bin/env python3
"""Draws the two 16 x 16 pictures of the unavailability reasons.

  resources/glyphs/imgReasonAmputated.bmp  a fingertip cut off by a red line
  resources/glyphs/imgReasonBandaged.bmp   a fingertip wrapped in a bandage

24-bit BMP files on the button face. Run from the source tree's root.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "art"))
from bmp import write_bmp24  # noqa: E402

FACE = (240, 240, 240)
SKIN = (236, 190, 150)
SKIN_EDGE = (150, 100, 70)
RED = (210, 30, 30)
BANDAGE = (250, 250, 245)
BANDAGE_EDGE = (150, 150, 140)
STRIPE = (200, 190, 170)


def finger_distance(px, py):
    """Signed distance to an upright finger: a capsule from (8, 4) down past the bottom."""
    cx, top, bottom, r = 8.0, 4.5, 20.0, 4.2
    y = min(max(py, top), bottom)
    return math.hypot(px - cx, py - y) - r


def shade(dist, inside, edge, outside):
    # A soft one-pixel edge.
    if dist < -0.8:
        return inside
    if dist < 0.4:
        return edge
    return outside


def amputated(x, y):
    px, py = x + 0.5, y + 0.5
    # The finger ends at the cut; above it only its faint outline remains.
    cut = 8.0 + (px - 8.0) * 0.35
    d = finger_distance(px, py)
    if abs(py - cut) < 0.9 and 1.5 < px < 14.5:
        return RED
    if py < cut:
        return SKIN_EDGE if abs(d) < 0.5 and ((x + y) % 2 == 0) else FACE
    return shade(d, SKIN, SKIN_EDGE, FACE)


def bandaged(x, y):
    px, py = x + 0.5, y + 0.5
    d = finger_distance(px, py)
    if d >= 0.4:
        return FACE
    # The bandage covers the tip; a band of skin shows below it.
    if py < 12.0:
        if d > -0.8:
            return BANDAGE_EDGE
        return STRIPE if int(py) % 3 == 0 else BANDAGE
    return shade(d, SKIN, SKIN_EDGE, FACE)


def main():
    write_bmp24("resources/glyphs/imgReasonAmputated.bmp", 16, 16, amputated)
    write_bmp24("resources/glyphs/imgReasonBandaged.bmp", 16, 16, bandaged)


if __name__ == "__main__":
    main()
