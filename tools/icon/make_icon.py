#!/usr/bin/env python3
"""Draws the QORVEN window icon and writes it as a 256 x 256 8-bit RGBA PNG.

The motif: a rounded square in a deep-sea gradient holding a white ring with a tail (the Q), and inside the ring
an amber wave, for the weather, ocean and earth the model computes. Shapes are signed distance functions, so
every edge is antialiased by its coverage. Only the standard library is used (zlib for the PNG stream).

Usage: tools/icon/make_icon.py [output path]   (default: assets/icon.png beside this repository's tools/)
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256

BACKGROUND_TOP = (16, 52, 84)       # deep navy
BACKGROUND_BOTTOM = (18, 121, 132)  # sea teal
RING = (250, 250, 247)
WAVE = (244, 178, 52)               # amber

CORNER_RADIUS = 52.0
RING_CENTRE = (124.0, 120.0)
RING_RADIUS = 66.0
RING_WIDTH = 22.0
TAIL = ((150.0, 150.0), (184.0, 190.0))
WAVE_AMPLITUDE = 13.0
WAVE_WIDTH = 12.0


def coverage(distance):
    """Area of a pixel covered by a shape whose signed distance at the pixel centre is `distance`."""
    return min(1.0, max(0.0, 0.5 - distance))


def rounded_square(x, y):
    half = SIZE / 2.0 - 2.0
    qx = abs(x - SIZE / 2.0) - (half - CORNER_RADIUS)
    qy = abs(y - SIZE / 2.0) - (half - CORNER_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER_RADIUS


def ring(x, y):
    return abs(math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1]) - RING_RADIUS) - RING_WIDTH / 2.0


def tail(x, y):
    (ax, ay), (bx, by) = TAIL
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) - RING_WIDTH / 2.0


def wave(x, y):
    """Distance to one and a half periods of a sine across the ring's inside, first order in the slope."""
    k = 2.0 * math.pi / 84.0
    phase = k * (x - RING_CENTRE[0])
    centre = RING_CENTRE[1] + 6.0 - WAVE_AMPLITUDE * math.sin(phase)
    slope = -WAVE_AMPLITUDE * k * math.cos(phase)
    return abs(y - centre) / math.sqrt(1.0 + slope * slope) - WAVE_WIDTH / 2.0


def inside_ring(x, y):
    return math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1]) - (RING_RADIUS - RING_WIDTH / 2.0 - 7.0)


def over(dst, colour, alpha):
    """Source-over of an opaque colour at `alpha` onto a straight-alpha pixel."""
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda s, d: (s * alpha + d * a * (1.0 - alpha)) / out_a
    return (mix(colour[0], r), mix(colour[1], g), mix(colour[2], b), out_a)


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    t = py / (SIZE - 1.0)
    background = tuple(top + (bottom - top) * t for top, bottom in zip(BACKGROUND_TOP, BACKGROUND_BOTTOM))
    p = over((0.0, 0.0, 0.0, 0.0), background, coverage(rounded_square(x, y)))
    p = over(p, WAVE, coverage(max(wave(x, y), inside_ring(x, y))))
    p = over(p, RING, coverage(min(ring(x, y), tail(x, y))))
    return p


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "icon.png")
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            r, g, b, a = pixel(px, py)
            row += bytes((round(r), round(g), round(b), round(a * 255.0)))
        rows.append(bytes(row))
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
