#!/usr/bin/env python3
"""Writes the small placeholder pictures of assets/pictures/ (solid-colour PNGs, stdlib only) and
the toy hunt's objective pictures (each toy seen from the front, on a transparent background)."""
import os
import struct
import sys
import zlib

from toys import TOYS

# name: (width, height, (r, g, b, a))
PICTURES = {
    "splash.png": (64, 36, (20, 20, 30, 255)),
    "privacy_panel.png": (48, 32, (240, 240, 240, 255)),
    "button.png": (32, 12, (200, 160, 40, 255)),
    "panel.png": (48, 32, (0, 0, 0, 192)),
    "win_1.png": (32, 32, (60, 180, 75, 255)),
    "win_2.png": (32, 32, (255, 225, 25, 255)),
    "lose_1.png": (32, 32, (230, 25, 75, 255)),
    "lose_2.png": (32, 32, (145, 30, 180, 255)),
    "badge_1.png": (16, 16, (0, 130, 200, 255)),
    "badge_2.png": (16, 16, (245, 130, 48, 255)),
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rows(width, height, rows):
    """rows: height lists of width (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in rows)  # filter 0 per row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png(width, height, rgba):
    return png_rows(width, height, [[rgba] * width] * height)


TOY_PICTURE_SIZE = 64


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def front_outline(part):
    """(shape, centre x, centre y, width, height) of a part as seen from in front (looking along +z)."""
    mesh, _, (x, y, _z), (sx, sy, sz) = part[:4]
    rot = part[4] if len(part) > 4 else (0, 0, 0)
    if mesh == "cylinder" and rot[0] % 180 == 90:  # axis along z: a disc
        return "ellipse", x, y, sx, sz
    if mesh == "cylinder" and rot[2] % 180 == 90:  # axis along x: lying on its side
        return "rect", x, y, sy, sx
    return ("ellipse" if mesh == "sphere" else "rect"), x, y, sx, sy


def toy_picture(parts, size=TOY_PICTURE_SIZE):
    outlines = [(front_outline(p), rgb(p[1]), p[2][2]) for p in parts]
    lo_x = min(o[1] - o[3] / 2 for o, _, _ in outlines)
    hi_x = max(o[1] + o[3] / 2 for o, _, _ in outlines)
    lo_y = min(o[2] - o[4] / 2 for o, _, _ in outlines)
    hi_y = max(o[2] + o[4] / 2 for o, _, _ in outlines)
    span = max(hi_x - lo_x, hi_y - lo_y) * 1.15
    mid_x, mid_y = (lo_x + hi_x) / 2, (lo_y + hi_y) / 2
    rows = [[(0, 0, 0, 0)] * size for _ in range(size)]
    # Far parts first, so the nearer ones (smaller z) cover them.
    for (shape, cx, cy, w, h), colour, _ in sorted(outlines, key=lambda o: -o[2]):
        for j in range(size):
            wy = mid_y + (0.5 - (j + 0.5) / size) * span
            for i in range(size):
                wx = mid_x + ((i + 0.5) / size - 0.5) * span
                dx, dy = (wx - cx) / (w / 2), (wy - cy) / (h / 2)
                inside = dx * dx + dy * dy <= 1 if shape == "ellipse" else abs(dx) <= 1 and abs(dy) <= 1
                if inside:
                    rows[j][i] = colour + (255,)
    return png_rows(size, size, rows)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, (w, h, colour) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, colour))
    for _, name, parts in TOYS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(toy_picture(parts))


if __name__ == "__main__":
    main()
