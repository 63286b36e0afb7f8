#!/usr/bin/env python3
"""Writes the small placeholder pictures of assets/pictures/ (solid-colour PNGs, stdlib only)."""
import os
import struct
import sys
import zlib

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


def png(width, height, rgba):
    row = b"\x00" + bytes(rgba) * width  # filter type 0 per row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, (w, h, colour) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, colour))


if __name__ == "__main__":
    main()
