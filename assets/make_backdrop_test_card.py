#!/usr/bin/env python3
"""Draws the backdrop test card that --preview shows reminders over, and writes it as a PNG.

Standard library only, so the card can be regenerated on any machine:

    python3 assets/make_backdrop_test_card.py [output.png]
    # default: backdrop-test-card.png beside this script

A game is seldom a flat dark colour behind a reminder: it is a bright pitch,
a sunny sky, an arena's white ceiling. The card puts each kind of ground
where reminders go, so a preview over it does not flatter white text. At
1920x1080, top to bottom:

- a bright band (the top quarter): a pale sky, lightest at the top;
- the band reminders sit in by default (message_position_y 0.37, so from a
  quarter to half the height): bright at the left, dark at the right, a
  smooth gradient across the whole width, so a centred reminder crosses
  greys where white text is only just readable;
- a mid-grey band (half to three quarters), flat: white text on it reads a
  little under 4:1;
- a dark band (the bottom quarter), where the chat box and toasts usually
  are, darkening downwards;
- in each band, thin ticks every tenth of the width, to tell where a
  reminder sits.

Part of Tallowmere, under the same terms as the rest of the project, as the
toast's bell is.
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 1920, 1080

SKY_TOP = (252, 252, 250)
SKY_BOTTOM = (222, 232, 242)
MID_GREY = (128, 128, 128)
DARK_TOP = (34, 38, 44)
DARK_BOTTOM = (12, 14, 18)
TICK_ON_BRIGHT = (150, 150, 150)
TICK_ON_DARK = (96, 96, 96)
TICK_LENGTH = 12


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def band_row(y):
    """The colour of each pixel of row y, before ticks."""
    if y < HEIGHT // 4:
        colour = mix(SKY_TOP, SKY_BOTTOM, y / (HEIGHT // 4 - 1))
        return [colour] * WIDTH
    if y < HEIGHT // 2:
        return [(round(255 * (1 - x / (WIDTH - 1))),) * 3 for x in range(WIDTH)]
    if y < 3 * HEIGHT // 4:
        return [MID_GREY] * WIDTH
    t = (y - 3 * HEIGHT // 4) / (HEIGHT - 3 * HEIGHT // 4 - 1)
    return [mix(DARK_TOP, DARK_BOTTOM, t)] * WIDTH


def add_ticks(row, y):
    """Ticks at each tenth of the width, hanging from the top of each band."""
    band_tops = (0, HEIGHT // 4, HEIGHT // 2, 3 * HEIGHT // 4)
    if not any(top <= y < top + TICK_LENGTH for top in band_tops):
        return row
    row = list(row)
    for tenth in range(1, 10):
        x = WIDTH * tenth // 10
        for dx in (-1, 0):
            grey = sum(row[x + dx]) / 3
            row[x + dx] = TICK_ON_BRIGHT if grey > 160 else TICK_ON_DARK if grey < 70 else SKY_TOP
    return row


def render():
    return [add_ticks(band_row(y), y) for y in range(HEIGHT)]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(rows, width, height):
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    raw = bytearray()
    for row in rows:
        # Filter "Sub": each byte less the one to its left, so the gradients
        # compress to almost nothing.
        raw.append(1)
        previous = (0, 0, 0)
        for pixel in row:
            raw.extend((pixel[i] - previous[i]) & 0xFF for i in range(3))
            previous = pixel
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "backdrop-test-card.png")
    with open(out, "wb") as f:
        f.write(encode_png(render(), WIDTH, HEIGHT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
