#!/usr/bin/env python3
"""Writes the game's key-colour maps from the same SVG sources the room pictures come from.

The room and title pictures (assets/pictures/room.svg, titlebg.svg) each carry hidden groups,
one per map, whose shapes mark where the floor, the ceiling, the shelf, the window and the
cockroach's walls are in the drawing:

    <g id="roommap" display="none" data-map-size="320x240" data-background="#000000">
      <rect x=".." y=".." width=".." height=".." fill="#0000ff"/>
      <polygon points=".." fill="#ff0000"/>
    </g>

Coordinates are those of the 640x480 picture. Shapes are painted in document order, each
with its exact flat colour, onto a map of data-map-size (anti-aliasing would invent colours
that are none of the keys, so the maps are not rendered by the SVG renderer). A map pixel
takes the colour of the last shape that contains the centre of the screen area it stands
for. Only <rect> and <polygon> without transforms are understood.

Then every map is checked against what the game needs from it (floor under every leak, the
shelf under the containers' start, the window within reach, a cockroach path from both screen
edges, a floor at the title's leak) and the script fails loudly when a drawing change broke
one of them.

Usage: make-maps.py PICTURES-DIR        (writes roommap.png, gokimap.png, titlemap.png there)
       make-maps.py --check PICTURES-DIR (only checks the PNGs that are there)
Standard library only.
"""

import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
SCREEN_W, SCREEN_H = 640, 480

FLOOR = (0, 0, 255)
CEILING = (255, 0, 0)
SHELF = (0, 255, 0)
DISPOSAL = (0, 255, 255)
WHITE = (255, 255, 255)

# (source SVG, map group id, output PNG)
MAPS = [
    ("room.svg", "roommap", "roommap.png"),
    ("room.svg", "gokimap", "gokimap.png"),
    ("titlebg.svg", "titlemap", "titlemap.png"),
]


def parse_colour(text):
    text = text.strip()
    if not (text.startswith("#") and len(text) == 7):
        raise ValueError(f"map colours are written #rrggbb, not {text!r}")
    return tuple(int(text[i : i + 2], 16) for i in (1, 3, 5))


def parse_points(text):
    nums = [float(v) for v in text.replace(",", " ").split()]
    return list(zip(nums[0::2], nums[1::2]))


def inside_polygon(px, py, pts):
    # Even-odd rule, the same as the SVG fill of a simple polygon.
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py):
            cross = xi + (py - yi) * (xj - xi) / (yj - yi)
            if px < cross:
                inside = not inside
        j = i
    return inside


def render_map(svg_path, group_id):
    root = ET.parse(svg_path).getroot()
    group = None
    for g in root.iter(SVG + "g"):
        if g.get("id") == group_id:
            group = g
            break
    if group is None:
        raise SystemExit(f"{svg_path}: no map group {group_id!r}")
    w, h = (int(v) for v in group.get("data-map-size").split("x"))
    if SCREEN_W % w or SCREEN_H % h or SCREEN_W // w != SCREEN_H // h:
        raise SystemExit(f"{svg_path}#{group_id}: map size {w}x{h} does not scale evenly to 640x480")
    scale = SCREEN_W // w
    background = parse_colour(group.get("data-background", "#000000"))
    pixels = [[background] * w for _ in range(h)]
    for shape in group:
        if shape.get("transform"):
            raise SystemExit(f"{svg_path}#{group_id}: map shapes may not be transformed")
        colour = parse_colour(shape.get("fill"))
        tag = shape.tag.replace(SVG, "")
        if tag == "rect":
            x0, y0 = float(shape.get("x", 0)), float(shape.get("y", 0))
            x1, y1 = x0 + float(shape.get("width")), y0 + float(shape.get("height"))

            def contains(px, py, x0=x0, y0=y0, x1=x1, y1=y1):
                return x0 <= px < x1 and y0 <= py < y1

        elif tag == "polygon":
            pts = parse_points(shape.get("points"))

            def contains(px, py, pts=pts):
                return inside_polygon(px, py, pts)

        else:
            raise SystemExit(f"{svg_path}#{group_id}: unsupported map shape <{tag}>")
        for my in range(h):
            cy = (my + 0.5) * scale
            row = pixels[my]
            for mx in range(w):
                if contains((mx + 0.5) * scale, cy):
                    row[mx] = colour
    return pixels


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def read_png(path):
    """Reads an 8-bit RGB or RGBA, non-interlaced PNG into rows of (r, g, b)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB/RGBA PNGs are read here")
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp : x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


class TMap:
    """A map read the way the room reads it: screen point -> map pixel through the scale."""

    def __init__(self, pixels):
        self.pixels = pixels
        self.h, self.w = len(pixels), len(pixels[0])
        self.scale = SCREEN_W / self.w

    def at(self, x, y):
        mx, my = int(x / self.scale), int(y / self.scale)
        if 0 <= mx < self.w and 0 <= my < self.h:
            return self.pixels[my][mx]
        return None

    def bounds(self, colour):
        xs = [x for y in range(self.h) for x in range(self.w) if self.pixels[y][x] == colour]
        ys = [y for y in range(self.h) for x in range(self.w) if self.pixels[y][x] == colour]
        if not xs:
            return None
        s = self.scale
        return int(min(xs) * s), int(min(ys) * s), int((max(xs) + 1) * s), int((max(ys) + 1) * s)


class TRoomGeometry:
    def __init__(self, room_map, rows):
        self.map = room_map
        self.rows = rows
        self.floor = room_map.bounds(FLOOR)
        self.ceiling = room_map.bounds(CEILING)
        self.row_height = (self.floor[3] - self.floor[1]) // rows

    def floor_position(self, x, y):
        left, top, right, bottom = self.floor
        if not (left <= x < right and top <= y < bottom and self.map.at(x, y) == FLOOR):
            return None
        lane = min(max((bottom - 1 - y) // self.row_height, 0), self.rows - 1)
        return bottom - self.row_height * lane, lane

    def shelf_centre(self, x, y):
        if self.map.at(x, y) != SHELF:
            return None
        top = bottom = -1
        for k in range(481):
            if top < 0 and self.map.at(x, y - k) != SHELF:
                top = y - k + 1
            if bottom < 0 and self.map.at(x, y + k) != SHELF:
                bottom = y + k - 1
            if top >= 0 and bottom >= 0:
                break
        return (max(top, 0) + max(bottom, 0)) // 2

    def fall(self, x, y, w, h, steps=400):
        """A released container's fall; returns ('floor'|'shelf', resting y) or None."""
        speed = 0.0
        for _ in range(steps):
            y += speed
            left = min(max(int(x) - w // 2, 0), 639)
            right = min(max(int(x) + w // 2, 0), 639)
            py = min(max(int(y) + int(-h / 2), 0), 479)
            a, b = self.floor_position(left, py), self.floor_position(right, py)
            if a and b:
                return "floor", b[0]
            centre = self.shelf_centre(int(x), py)
            if centre is not None:
                return "shelf", centre + 8
            speed += 0.4
        return None


def pattern_size(pictures, name, columns, rows=1):
    rows_px = read_png(pictures / name)
    return len(rows_px[0]) // columns, len(rows_px) // rows


def check(pictures):
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    room = TRoomGeometry(TMap(read_png(pictures / "roommap.png")), 6)
    expect(room.floor is not None and room.ceiling is not None, "roommap has floor and ceiling")
    if room.floor and room.ceiling:
        expect(room.ceiling[0] == 0 and room.ceiling[2] == SCREEN_W, "the ceiling spans the width")
        # Leaks are placed at x 24..615 on each row's centre line, at least 48 apart.
        for r in range(6):
            y = room.floor[1] + r * room.row_height + room.row_height // 2
            free = [x for x in range(24, 616) if room.map.at(x, y) == FLOOR]
            expect(len(free) == 592, f"floor row {r} is floor along its whole centre line (y {y})")
            cy = room.ceiling[3] - r * (room.ceiling[3] - room.ceiling[1]) // 6
            expect(all(room.map.at(x, cy - 1) == CEILING for x in range(24, 616)),
                   f"ceiling row {r} is ceiling above every leak")
        # The containers start at y 183 on these points and must settle on the shelf.
        kinds = [("cup.png", 40), ("akikan.png", 78), ("nabe.png", 130), ("tarai.png", 202)]
        for png, x in kinds:
            w, h = pattern_size(pictures, png, 6)
            landed = room.fall(x, 183.0, w, h)
            expect(landed is not None and landed[0] == "shelf", f"{png} at x {x} comes to rest on the shelf")
            if landed and landed[0] == "shelf":
                expect(183 <= landed[1] <= 240, f"{png} rests near its start (y {landed[1]})")
        # A container put down anywhere over the floor stands in the row under its middle.
        w, h = pattern_size(pictures, "tarai.png", 6)
        for x in (w // 2, 320, 639 - w // 2):
            landed = room.fall(x, 250.0, w, h)
            expect(landed is not None and landed[0] == "floor", f"a washtub dropped at x {x} reaches the floor")
        # The window must be reachable with every container held upside down over it.
        cyan = [(x, y) for y in range(0, 480, 2) for x in range(0, 640, 2) if room.map.at(x, y) == DISPOSAL]
        for png in ("cup.png", "akikan.png", "nabe.png", "tarai.png"):
            w, h = pattern_size(pictures, png, 6)
            expect(any(w // 2 <= x <= 640 - w // 2 and h <= y < 480 for x, y in cyan),
                   f"the window is within reach of {png}")

    goki = TMap(read_png(pictures / "gokimap.png"))
    expect((goki.w, goki.h) == (room.map.w, room.map.h), "gokimap is as large as roommap")
    for x in (0, 639):
        walk = [y for y in range(98, 287) if goki.at(x, y) == WHITE]
        expect(len(walk) >= 100, f"the cockroach can come in at x {x} ({len(walk)} rows)")
    expect(all(goki.at(x, y) != WHITE for x in range(640) for y in list(range(0, 98)) + list(range(287, 480))),
           "the cockroach walks only inside y 98..286")

    title = TRoomGeometry(TMap(read_png(pictures / "titlemap.png")), 1)
    expect(title.floor is not None and title.ceiling is not None, "titlemap has floor and ceiling")
    if title.floor:
        # The fixed leak falls at x 506 to y 428 in lane 0; a menu container put there must
        # stand on the floor at once (it is drawn 40 pixels above its position).
        for png in ("cup.png", "akikan.png", "nabe.png", "tarai.png"):
            w, h = pattern_size(pictures, png, 6)
            for y in (300.0, 380.0, 470.0):
                py = int(y) + int((-h - 40) / 2)
                a = title.floor_position(min(506 + w // 2, 639), py)
                b = title.floor_position(506 - w // 2, py)
                expect(a is not None and b is not None, f"{png} put down at x 506, y {y} stands on the title floor")
        expect(title.floor[3] - 40 > 428, "a container on the title floor catches the drop at y 428 inside it")

    for f in failures:
        print(f"make-maps: FAILED: {f}", file=sys.stderr)
    return not failures


def main(argv):
    only_check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if only_check else argv[1:]
    if len(args) != 1:
        print(__doc__.split("\n\n")[-1].strip(), file=sys.stderr)
        return 2
    pictures = Path(args[0])
    if not only_check:
        for svg, group, png in MAPS:
            write_png(pictures / png, render_map(pictures / svg, group))
    return 0 if check(pictures) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
