#!/usr/bin/env python3
"""Draws demo-escritorio.png: a made-up desktop (a panel, a file manager, an editor window with a
chart, desktop icons) for the developer modes and for running Glimmerly without a display.
Standard library only; run it from this folder to draw the picture again."""
import math
import struct
import zlib

W, H = 1280, 800
pixels = bytearray(W * H * 3)


def fill(x0, y0, x1, y1, rgb):
    x0, y0, x1, y1 = max(0, x0), max(0, y0), min(W, x1), min(H, y1)
    row = bytes(rgb) * (x1 - x0)
    for y in range(y0, y1):
        start = (y * W + x0) * 3
        pixels[start:start + len(row)] = row


def disc(cx, cy, r, rgb):
    for y in range(cy - r, cy + r + 1):
        half = int(math.sqrt(max(0, r * r - (y - cy) ** 2)))
        fill(cx - half, y, cx + half + 1, y + 1, rgb)


# A blue-to-violet wallpaper with soft hills.
for y in range(H):
    t = y / H
    fill(0, y, W, y + 1, (int(40 + 60 * t), int(70 + 30 * t), int(140 - 20 * t)))
for x in range(0, W, 2):
    top = int(560 + 60 * math.sin(x / 170) + 25 * math.sin(x / 53))
    fill(x, top, x + 2, H, (34, 60 + (x // 40) % 3 * 4, 72))

# The top panel with a clock and status dots.
fill(0, 0, W, 28, (28, 28, 32))
fill(12, 7, 80, 21, (200, 200, 210))
for i, rgb in enumerate([(90, 200, 120), (240, 190, 60), (220, 80, 70)]):
    disc(W - 120 + 22 * i, 14, 6, rgb)
fill(W - 60, 8, W - 14, 20, (230, 230, 235))

# Desktop icons down the left edge.
for i, rgb in enumerate([(230, 180, 60), (90, 160, 230), (120, 200, 120), (200, 110, 200)]):
    fill(28, 60 + 96 * i, 76, 108 + 96 * i, rgb)
    fill(24, 116 + 96 * i, 80, 122 + 96 * i, (235, 235, 240))


def window(x, y, w, h, title_rgb):
    fill(x + 6, y + 6, x + w + 6, y + h + 6, (20, 20, 30))  # shadow
    fill(x, y, x + w, y + h, (246, 246, 248))
    fill(x, y, x + w, y + 34, title_rgb)
    for i, rgb in enumerate([(255, 95, 86), (255, 189, 46), (39, 201, 63)]):
        disc(x + 18 + 20 * i, y + 17, 6, rgb)
    fill(x + w // 2 - 60, y + 12, x + w // 2 + 60, y + 22, (250, 250, 250))


# A file manager: a sidebar and a grid of files.
window(140, 70, 560, 420, (70, 72, 80))
fill(140, 104, 290, 490, (232, 233, 238))
for i in range(8):
    fill(156, 122 + 34 * i, 270 - (i * 13) % 50, 134 + 34 * i, (120, 124, 135))
for row in range(3):
    for col in range(4):
        x, y = 312 + 96 * col, 128 + 116 * row
        rgb = [(90, 160, 230), (230, 180, 60), (230, 110, 90), (120, 200, 120)][(row + col) % 4]
        fill(x, y, x + 64, y + 70, rgb)
        fill(x - 4, y + 80, x + 68, y + 88, (90, 92, 100))

# An editor window with text lines and a bar chart.
window(560, 200, 620, 460, (50, 90, 160))
for i in range(10):
    length = 180 + (i * 97) % 200
    fill(584, 256 + 22 * i, 584 + length, 266 + 22 * i, (60, 64, 72) if i % 4 else (50, 90, 160))
fill(584, 490, 1150, 492, (150, 150, 160))
for i, height in enumerate([60, 110, 85, 140, 45, 120, 95]):
    fill(610 + 74 * i, 490 - height, 660 + 74 * i, 490, [(220, 80, 70), (240, 190, 60), (90, 200, 120)][i % 3])
disc(1090, 580, 44, (90, 160, 230))
fill(1090, 536, 1134, 580, (240, 190, 60))

# A dock at the bottom.
fill(440, 752, 840, 796, (30, 30, 36))
for i in range(7):
    fill(456 + 54 * i, 758, 492 + 54 * i, 790, [(90, 160, 230), (230, 110, 90), (120, 200, 120), (240, 190, 60)][i % 4])

raw = b"".join(b"\x00" + bytes(pixels[y * W * 3:(y + 1) * W * 3]) for y in range(H))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
with open("demo-escritorio.png", "wb") as f:
    f.write(png)
