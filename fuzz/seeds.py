#!/usr/bin/env python3
"""Writes seed inputs for the recognizer fuzzer: figures in its dense encoding
(a flag byte, then x, y as little-endian int16 in quarter points)."""
import math
import os
import struct
import sys


def encode(points, y_up=True):
    data = bytes([(1 if y_up else 0) | 2])
    for x, y in points:
        for v in (x, y):
            data += struct.pack("<h", max(-32768, min(32767, round(v * 4))))
    return data


def polygon(vertices, per_side=12):
    out = []
    for i, (ax, ay) in enumerate(vertices):
        bx, by = vertices[(i + 1) % len(vertices)]
        out += [(ax + (bx - ax) * t / per_side, ay + (by - ay) * t / per_side) for t in range(per_side)]
    return out + [vertices[0]]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    circle = [(100 + 80 * math.cos(2 * math.pi * i / 60), 100 + 80 * math.sin(2 * math.pi * i / 60)) for i in range(61)]
    heart = []
    for i in range(80):
        t = 2 * math.pi * i / 80
        heart.append((100 + 5 * 16 * math.sin(t) ** 3,
                      100 + 5 * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))))
    star = [(100 + 90 * math.cos(math.pi / 2 + 4 * math.pi * k / 5), 100 + 90 * math.sin(math.pi / 2 + 4 * math.pi * k / 5)) for k in range(5)]
    seeds = {
        "circle": circle,
        "square": polygon([(0, 0), (120, 0), (120, 120), (0, 120)]),
        "triangle": polygon([(0, 0), (150, 0), (75, 120)]),
        "pentagram": polygon(star),
        "heart": heart,
        "line": [(i * 5.0, i * 2.0) for i in range(30)],
        "arrow": [(i * 6.0, 0) for i in range(30)] + [(174 - i * 4, 4 * i) for i in range(8)],
        "check": [(i * 3.0, -i * 3.0) for i in range(12)] + [(33 + i * 4.0, -33 + i * 6.0) for i in range(20)],
        "arc": [(100 * math.cos(math.pi * i / 40), 100 * math.sin(math.pi * i / 40)) for i in range(41)],
    }
    for name, pts in seeds.items():
        for y_up in (True, False):
            with open(os.path.join(folder, f"seed-{name}-{int(y_up)}"), "wb") as f:
                f.write(encode(pts, y_up))


if __name__ == "__main__":
    main()
