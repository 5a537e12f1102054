#!/usr/bin/env python3
"""Writes seed inputs for one fuzzer into a folder:
    seeds.py NAME FOLDER
recognize: figures in its dense encoding (a flag byte, then x, y as little-endian int16 in quarter
points); manifest: update manifests; commandline: argument lists split at zero bytes; request: what
travels on the agent's socket; tar: small release archives in the formats the reader takes, after
the fuzzer's flag byte."""
import io
import json
import math
import os
import sys
import tarfile


def encode(points, y_up=True):
    import struct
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


def recognize():
    circle = [(100 + 80 * math.cos(2 * math.pi * i / 60), 100 + 80 * math.sin(2 * math.pi * i / 60)) for i in range(61)]
    heart = []
    for i in range(80):
        t = 2 * math.pi * i / 80
        heart.append((100 + 5 * 16 * math.sin(t) ** 3,
                      100 + 5 * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))))
    star = [(100 + 90 * math.cos(math.pi / 2 + 4 * math.pi * k / 5), 100 + 90 * math.sin(math.pi / 2 + 4 * math.pi * k / 5)) for k in range(5)]
    figures = {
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
    return {f"{name}-{int(y_up)}": encode(pts, y_up) for name, pts in figures.items() for y_up in (True, False)}


def manifest():
    good = {"version": "1.4.0", "novedades": {"en": "Faster.", "es": "Más rápido."},
            "linux": {"url": "https://glimmerly.example/Glimmerly-1.4.0.tar", "sha256": "ab" * 32},
            "mac": {"url": "https://glimmerly.example/Glimmerly-1.4.0.dmg", "sha256": "CD" * 32}}
    return {
        "good": json.dumps(good).encode(),
        "no-notes": json.dumps({k: v for k, v in good.items() if k != "novedades"}).encode(),
        "number-version": json.dumps(dict(good, version=14)).encode(),
        "cut": json.dumps(good).encode()[:60],
    }


def commandline():
    lists = {
        "file": ["--screenshot", "out.png"],
        "clipboard": ["--screenshot", "--clipboard", "--display", "1", "--delay", "0.5"],
        "region": ["--region", "last", "--screenshot", "-"],
        "format": ["--screenshot", "-", "--format", "jpg"],
        "demo": ["--demo", "shot.png", "/tmp/out"],
        "qt": ["-platform", "xcb", "-style=fusion", "--capture"],
        "empty": ["--settings", ""],
    }
    return {name: "\0".join(args).encode() for name, args in lists.items()}


def request():
    return {
        "display": b'{"display":1,"clipboard":true}',
        "region": b'{"region":"last"}',
        "format": b'{"display":0,"format":"webp"}',
        "empty": b"{}",
        "answer": b"ok 4\n\x89PNG",
        "failure": b"error There's no display 7.\n",
    }


def tar():
    def archive(fmt, members):
        data = io.BytesIO()
        with tarfile.open(fileobj=data, mode="w", format=fmt) as t:
            for name, kind, payload in members:
                info = tarfile.TarInfo(name)
                if kind == "dir":
                    info.type, info.mode = tarfile.DIRTYPE, 0o755
                    t.addfile(info)
                elif kind == "link":
                    info.type, info.linkname = tarfile.SYMTYPE, payload
                    t.addfile(info)
                elif kind == "hard":
                    info.type, info.linkname = tarfile.LNKTYPE, payload
                    t.addfile(info)
                else:
                    info.size, info.mode = len(payload), 0o755
                    t.addfile(info, io.BytesIO(payload))
        return data.getvalue()

    bundle = [("Glimmerly", "dir", None), ("Glimmerly/bin", "dir", None),
              ("Glimmerly/bin/glimmerly", "file", b"#!/bin/sh\necho hi\n"),
              ("Glimmerly/glimmerly", "link", "bin/glimmerly"),
              ("Glimmerly/copia", "hard", "Glimmerly/bin/glimmerly")]
    long_name = [("Glimmerly/" + "n" * 150 + "/f", "file", b"x" * 600)]
    # GNU tar writes a size beyond octal's reach in base 256: a header of an 8 GiB file, its data cut.
    huge = tarfile.TarInfo("Glimmerly/huge")
    huge.size = 8 << 30
    archives = {
        "huge": huge.tobuf(tarfile.GNU_FORMAT),
        "ustar": archive(tarfile.USTAR_FORMAT, bundle),
        "gnu": archive(tarfile.GNU_FORMAT, bundle + long_name),
        "pax": archive(tarfile.PAX_FORMAT, bundle + long_name),
    }
    # The first byte asks the fuzzer to make the checksums right after its changes (bit 0), or not.
    return {f"{name}-{fix}": bytes([fix]) + data for name, data in archives.items() for fix in (0, 1)}


def main():
    name, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for seed, data in globals()[name]().items():
        with open(os.path.join(folder, f"seed-{seed}"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
