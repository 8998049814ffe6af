#!/usr/bin/env python3
"""Draws the toast icon, a gold bell with a clapper, and writes it as a PNG.

Standard library only, so the icon can be regenerated on any machine:

    python3 assets/make_bell.py [output.png]    # default: bell.png beside this script

The shape is described by inside/outside tests in a 64x64 design space and
anti-aliased by averaging a grid of samples per pixel. Colours are averaged
premultiplied, so edge pixels fade in alpha without darkening.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 64
SAMPLES = 6  # per axis, per pixel

# Gold palette, light to dark, plus the outline.
HIGHLIGHT = (255, 236, 150)
GOLD = (247, 196, 48)
SHADE = (214, 148, 22)
LIP = (232, 170, 30)
CLAPPER = (186, 112, 18)
OUTLINE = (122, 74, 10)
OUTLINE_WIDTH = 1.6

CENTRE_X = 32.0
DOME_CENTRE_Y = 25.0
DOME_RADIUS = 14.0
FLARE_END_Y = 45.0
FLARE_END_HALF_WIDTH = 24.0
LIP_TOP, LIP_BOTTOM, LIP_HALF_WIDTH, LIP_CORNER = 43.5, 49.0, 26.5, 2.75
CLAPPER_CENTRE, CLAPPER_RADIUS = (32.0, 52.5), 5.0
LOOP_CENTRE, LOOP_OUTER, LOOP_INNER = (32.0, 9.5), 5.0, 2.4


def body_half_width(y):
    """Half-width of the bell's body at height y, or None above/below it."""
    top = DOME_CENTRE_Y - DOME_RADIUS
    if y < top or y > FLARE_END_Y:
        return None
    if y <= DOME_CENTRE_Y:
        return math.sqrt(max(0.0, DOME_RADIUS ** 2 - (y - DOME_CENTRE_Y) ** 2))
    # Concave flare: slow at first, then opening out towards the lip.
    t = (y - DOME_CENTRE_Y) / (FLARE_END_Y - DOME_CENTRE_Y)
    return DOME_RADIUS + (FLARE_END_HALF_WIDTH - DOME_RADIUS) * t * t


def in_body(x, y):
    half = body_half_width(y)
    return half is not None and abs(x - CENTRE_X) <= half


def in_lip(x, y):
    dx = abs(x - CENTRE_X) - (LIP_HALF_WIDTH - LIP_CORNER)
    if y < LIP_TOP or y > LIP_BOTTOM or dx > LIP_CORNER:
        return False
    if dx <= 0:
        return True
    # Rounded ends.
    cy = min(max(y, LIP_TOP + LIP_CORNER), LIP_BOTTOM - LIP_CORNER)
    return dx * dx + (y - cy) ** 2 <= LIP_CORNER ** 2


def in_circle(x, y, centre, radius):
    return (x - centre[0]) ** 2 + (y - centre[1]) ** 2 <= radius ** 2


def in_loop(x, y):
    d2 = (x - LOOP_CENTRE[0]) ** 2 + (y - LOOP_CENTRE[1]) ** 2
    return LOOP_INNER ** 2 <= d2 <= LOOP_OUTER ** 2


def part_at(x, y):
    """Which part covers (x, y), front to back, or None for background."""
    if in_lip(x, y):
        return "lip"
    if in_body(x, y):
        return "body"
    if in_circle(x, y, CLAPPER_CENTRE, CLAPPER_RADIUS):
        return "clapper"
    if in_loop(x, y):
        return "loop"
    return None


# Front to back, as part_at tests them.
_DEPTH = {"lip": 0, "body": 1, "clapper": 2, "loop": 3}

# Directions probed to find the outline: a sample is outline when one of
# these neighbours at OUTLINE_WIDTH is background or a part in front of it,
# so the rim and the clapper get a line where they overlap too.
_PROBES = [(math.cos(a), math.sin(a)) for a in (i * math.pi / 6 for i in range(12))]


def is_edge(part, x, y):
    for dx, dy in _PROBES:
        other = part_at(x + dx * OUTLINE_WIDTH, y + dy * OUTLINE_WIDTH)
        if other is None or _DEPTH[other] < _DEPTH[part]:
            return True
    return False


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def shade(part, x, y):
    if part == "clapper":
        # Small round highlight up and to the left.
        d = math.hypot(x - (CLAPPER_CENTRE[0] - 1.5), y - (CLAPPER_CENTRE[1] - 1.5)) / CLAPPER_RADIUS
        return mix(GOLD, CLAPPER, min(1.0, d))
    if part == "lip":
        return mix(LIP, SHADE, max(0.0, (x - CENTRE_X) / LIP_HALF_WIDTH))
    # Body and loop: lit from the upper left, a bright band left of centre.
    half = body_half_width(y) or LOOP_OUTER
    u = (x - CENTRE_X) / max(half, 1.0)  # -1 .. 1 across the bell
    if u < -0.35:
        return mix(GOLD, HIGHLIGHT, max(0.0, 1.0 - abs(u + 0.55) / 0.3))
    return mix(GOLD, SHADE, max(0.0, (u + 0.35) / 1.35))


def sample(x, y):
    """Premultiplied RGBA (0..1 alpha, colour in 0..255) at a point."""
    part = part_at(x, y)
    if part is None:
        return (0.0, 0.0, 0.0, 0.0)
    colour = OUTLINE if is_edge(part, x, y) else shade(part, x, y)
    return (colour[0], colour[1], colour[2], 1.0)


def render():
    rows = []
    step = 1.0 / SAMPLES
    offsets = [(i + 0.5) * step for i in range(SAMPLES)]
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    sr, sg, sb, sa = sample(px + ox, py + oy)
                    r += sr * sa
                    g += sg * sa
                    b += sb * sa
                    a += sa
            if a == 0.0:
                row += b"\0\0\0\0"
                continue
            row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / SAMPLES ** 2)))
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(rows, width, height):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 per row
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "bell.png")
    with open(out, "wb") as f:
        f.write(encode_png(render(), SIZE, SIZE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
