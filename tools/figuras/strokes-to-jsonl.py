#!/usr/bin/env python3
"""Converts the strokes of a gesture data set into JSON Lines for glimmerly-figuras.

Reads unistroke XML files (<Gesture Name=...><Point X= Y= .../>) and drawn-shapes JSON files
([[["x", "y"], ...], ...], one list per stroke) under the given folders and writes one line per
stroke: {"id": "<path relative to the folder>[#<stroke>]", "clase": <gesture class>,
"yUp": false, "puntos": [x1, y1, x2, y2, ...]}. Both sets have y growing downwards.

With --table, reads instead the tool's answers (the lines it wrote for this output) on standard
input and prints the table of gesture class against answered shape.

    strokes-to-jsonl.py /work/shared/data/strokes > strokes.jsonl
    glimmerly-figuras strokes.jsonl | strokes-to-jsonl.py --table
"""
import collections
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SHAPES = ["linea", "flecha", "visto", "arco", "circulo", "elipse", "triangulo", "rectangulo",
          "rombo", "cuadrilatero", "estrella", "corazon", None]


def unistroke(path):
    root = ElementTree.parse(path).getroot()
    name = re.sub(r"\d+$", "", root.get("Name", ""))
    points = [(float(p.get("X")), float(p.get("Y"))) for p in root.iter("Point")]
    yield "", name, points


def drawn_shapes(path):
    with open(path, encoding="utf-8") as f:
        strokes = json.load(f)
    name = os.path.basename(os.path.dirname(path))
    for index, stroke in enumerate(strokes):
        suffix = "" if len(strokes) == 1 else f"#{index + 1}"
        yield suffix, name, [(float(x), float(y)) for x, y in stroke]


def convert(folders, out):
    for folder in folders:
        for directory, subdirs, files in os.walk(folder):
            subdirs.sort()
            for file in sorted(files):
                path = os.path.join(directory, file)
                reader = unistroke if file.endswith(".xml") else drawn_shapes if file.endswith(".json") else None
                if reader is None:
                    continue
                relative = os.path.relpath(path, folder)
                for suffix, name, points in reader(path):
                    flat = [v for point in points for v in point]
                    line = {"id": relative + suffix, "clase": name, "yUp": False, "puntos": flat}
                    out.write(json.dumps(line, separators=(",", ":")) + "\n")


def table(answers, out):
    counts = collections.defaultdict(collections.Counter)
    errors = 0
    for line in answers:
        answer = json.loads(line)
        if "error" in answer:
            errors += 1
            continue
        ident = answer["id"]
        parts = ident.split("#")[0].split("/")
        # unistroke/sNN/speed/<gesture>NN.xml or drawn-shapes/<class>/<name>.json
        if parts[-1].endswith(".xml"):
            name = re.sub(r"\d+\.xml$", "", parts[-1])
        else:
            name = parts[-2]
        if len(parts) > 1 and parts[0] in ("unistroke", "drawn-shapes"):
            name = parts[0] + "/" + name
        counts[name][answer["figura"]] += 1
    used = [s for s in SHAPES if any(c[s] for c in counts.values())]
    header = ["class"] + [s or "none" for s in used] + ["total"]
    rows = [[name] + [str(counts[name][s]) for s in used] + [str(sum(counts[name].values()))]
            for name in sorted(counts)]
    widths = [max(len(r[i]) for r in [header] + rows) for i in range(len(header))]
    for row in [header] + rows:
        out.write(" | ".join(cell.rjust(w) if i else cell.ljust(w) for i, (cell, w) in enumerate(zip(row, widths))) + "\n")
    if errors:
        out.write(f"{errors} lines were errors\n")


def main(argv):
    if argv[1:2] == ["--table"]:
        table(sys.stdin, sys.stdout)
    elif len(argv) > 1 and not argv[1].startswith("-"):
        convert(argv[1:], sys.stdout)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
