#!/usr/bin/env python3
"""Draws the view's tool cursors into resources/cursors: NAME.png (16x16)
and NAME@2x.png (32x32), black strokes with a white rim on a transparent
ground, so that they read on the white view and on dark partials alike.
Shapes are polylines on a 16-unit grid; the hot spots are in
src/ui/ViewCursors.cpp. Needs only the standard library."""
import math
import os
import struct
import sys
import zlib


def arrow(x0, y0, x1, y1, head=3.0):
    """The shaft from (x0, y0) to (x1, y1) and a head at (x1, y1)."""
    a = math.atan2(y1 - y0, x1 - x0)
    lines = [[(x0, y0), (x1, y1)]]
    for s in (-1, 1):
        b = a + math.pi - s * math.pi / 4
        lines.append([(x1, y1), (x1 + head * math.cos(b), y1 + head * math.sin(b))])
    return lines


def ellipse(cx, cy, rx, ry, n=20):
    return [[(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n)) for k in range(n + 1)]]


SHAPES = {
    # A loop with its rope running down to the tip at the lower left.
    "lasso": ellipse(9.5, 5.5, 5.5, 3.5) + [[(6.0, 8.5), (4.5, 10.5), (3.0, 12.5), (1.5, 14.5)]],
    # Up and down, with the rungs of an even step.
    "shift": arrow(8, 8, 8, 1.5) + arrow(8, 8, 8, 14.5) + [[(4.5, 6), (11.5, 6)], [(4.5, 10), (11.5, 10)]],
    # Up and down, fanning apart: a ratio.
    "transpose": arrow(8, 8, 4.5, 1.5) + arrow(8, 8, 11.5, 1.5) + arrow(8, 8, 8, 14.5),
    # Sideways, across a bar.
    "slide": arrow(8, 8, 1.5, 8) + arrow(8, 8, 14.5, 8) + [[(8, 4), (8, 12)]],
    # Outwards from the middle between two bars.
    "stretch": arrow(7, 8, 3.5, 8, 2.5) + arrow(9, 8, 12.5, 8, 2.5) + [[(1, 3.5), (1, 12.5)], [(15, 3.5), (15, 12.5)]],
    # A play head: a flag on a line.
    "scrub": [[(8, 1), (8, 15)], [(4.5, 1.5), (11.5, 1.5), (8, 5), (4.5, 1.5)]],
    # An I-beam lying on its side.
    "hibeam": [[(1.5, 8), (14.5, 8)], [(1.5, 5), (1.5, 11)], [(14.5, 5), (14.5, 11)]],
    # An open hand: four fingers, a thumb and the palm.
    "hand": [[(4.5, 9), (4.5, 4)], [(6.8, 8), (6.8, 2)], [(9.2, 8), (9.2, 2)], [(11.5, 9), (11.5, 4)],
             [(4.5, 9), (2, 7.5)], [(2, 7.5), (4.5, 13), (6, 15), (11, 15), (12.5, 12), (11.5, 9)]],
    # A pencil writing at its tip, lower left.
    "pencil": [[(1, 15), (2.5, 10.5), (11, 2), (14, 5), (5.5, 13.5), (1, 15)], [(2.5, 10.5), (5.5, 13.5)],
               [(9.5, 3.5), (12.5, 6.5)]],
}


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def render(lines, scale):
    n = 16 * scale
    segs = [(a, b) for line in lines for a, b in zip(line, line[1:])]
    core = 0.55
    rim = core + 1.0 / scale + 0.35
    rows = []
    for y in range(n):
        row = bytearray([0])  # filter: none
        for x in range(n):
            px, py = (x + 0.5) / scale, (y + 0.5) / scale
            d = min(seg_dist(px, py, a[0], a[1], b[0], b[1]) for a, b in segs)
            if d <= core:
                row += bytes((0, 0, 0, 255))
            elif d <= rim:
                row += bytes((255, 255, 255, 255))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return n, b"".join(rows)


def png(n, raw):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "cursors")
    os.makedirs(out, exist_ok=True)
    for name, lines in SHAPES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            n, raw = render(lines, scale)
            with open(os.path.join(out, name + suffix + ".png"), "wb") as f:
                f.write(png(n, raw))


if __name__ == "__main__":
    main()
