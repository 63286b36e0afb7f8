#!/usr/bin/env python3
"""Draws the pictures of assets/pictures/ (stdlib only): the splash, the privacy panel, the menu
backdrop, buttons and panels, the end-panel pictures and badges, the on-screen controls, and the
toy hunt's objective pictures (each toy seen from the front, on a transparent background).

Everything is drawn from code so the art can be changed and regenerated; the look is a dark
night-time nursery: deep blue-black, a pale moon, candle-yellow and dried-blood red accents.
"""
import math
import os
import random
import struct
import sys
import zlib

from toys import TOYS

# ---- a tiny RGBA canvas ------------------------------------------------------------------------

class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def blend(self, x, y, rgba, cover=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        p = self.px[y * self.w + x]
        a = rgba[3] / 255.0 * min(cover, 1.0)
        out_a = a + p[3] / 255.0 * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (rgba[i] * a + p[i] * p[3] / 255.0 * (1 - a)) / out_a
        p[3] = out_a * 255

    def fill(self, fn):
        """fn(u, v) -> rgba or None, with u, v in 0..1 (v down)."""
        for y in range(self.h):
            for x in range(self.w):
                c = fn((x + 0.5) / self.w, (y + 0.5) / self.h)
                if c:
                    self.blend(x, y, c)

    def disc(self, cx, cy, r, rgba, soft=1.0):
        for y in range(int(cy - r - soft - 1), int(cy + r + soft + 2)):
            for x in range(int(cx - r - soft - 1), int(cx + r + soft + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, rgba, (r + soft - d) / (2 * soft) if soft > 0 else float(d <= r))

    def glow(self, cx, cy, r, rgba):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if d < 1:
                    self.blend(x, y, rgba, (1 - d) ** 2)

    def polygon(self, pts, rgba):
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            sy = y + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= sy < y1) or (y1 <= sy < y0):
                    xs.append(x0 + (sy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(a + 0.5)), min(self.w, int(b + 0.5))):
                    self.blend(x, y, rgba)

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, rgba)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for p in self.px[y * self.w:(y + 1) * self.w]:
                raw.extend(max(0, min(255, int(round(c)))) for c in p)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


NIGHT_TOP = (8, 10, 24, 255)
NIGHT_LOW = (26, 18, 34, 255)
MOON = (226, 222, 200, 255)
CANDLE = (255, 196, 90, 255)
BLOOD = (120, 18, 22, 255)


def rounded_box(w, h, radius, fill_top, fill_low, border, border_w):
    """A rounded plate with a vertical gradient and a border, antialiased at the edge."""
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            # Distance to the rounded rectangle's edge (negative inside).
            qx = max(abs(x + 0.5 - w / 2) - (w / 2 - radius), 0)
            qy = max(abs(y + 0.5 - h / 2) - (h / 2 - radius), 0)
            d = math.hypot(qx, qy) - radius
            if d > 1:
                continue
            col = mix(fill_top, fill_low, y / h)
            if d > -border_w:
                col = border
            c.blend(x, y, col, min(1.0, 1 - d))
    return c


def vignette(c, strength):
    for y in range(c.h):
        for x in range(c.w):
            d = math.hypot((x / c.w - 0.5) * 1.6, (y / c.h - 0.5) * 1.9)
            c.blend(x, y, (0, 0, 0, 255), max(0.0, d - 0.35) * strength)


def night_scene(w, h, seed, house=True):
    rnd = random.Random(seed)
    c = Canvas(w, h, (0, 0, 0, 255))
    c.fill(lambda u, v: mix(NIGHT_TOP, NIGHT_LOW, v ** 1.5))
    for _ in range(w * h // 900):  # stars
        c.blend(rnd.randrange(w), rnd.randrange(int(h * 0.6)), (200, 200, 230, 255), rnd.random() * 0.6)
    mx, my, mr = w * 0.76, h * 0.22, h * 0.09
    c.glow(mx, my, mr * 4, (120, 120, 150, 90))
    c.disc(mx, my, mr, MOON)
    c.disc(mx - mr * 0.35, my - mr * 0.2, mr * 0.22, (196, 192, 172, 255))
    c.disc(mx + mr * 0.3, my + mr * 0.35, mr * 0.15, (200, 196, 176, 255))
    # Hills and dead trees.
    hill = [(0, h)] + [(x, h * 0.78 - math.sin(x / w * 5 + seed) * h * 0.04) for x in range(0, w + 1, 8)] + [(w, h)]
    c.polygon(hill, (6, 5, 10, 255))
    for _ in range(7):
        tx, base = rnd.uniform(0, w), h * 0.8
        th = rnd.uniform(0.25, 0.45) * h
        c.polygon([(tx - 3, base), (tx + 3, base), (tx + 1, base - th), (tx - 1, base - th)], (4, 3, 8, 255))
        for k in range(5):
            by = base - th * rnd.uniform(0.4, 0.95)
            dx = rnd.choice((-1, 1)) * rnd.uniform(12, 40)
            c.polygon([(tx, by), (tx, by - 3), (tx + dx, by - 3 - abs(dx) * 0.6), (tx + dx, by - abs(dx) * 0.6)],
                      (4, 3, 8, 255))
    if house:
        hx, hy, hw, hh = w * 0.3, h * 0.82, w * 0.22, h * 0.3
        c.polygon([(hx, hy), (hx + hw, hy), (hx + hw, hy - hh), (hx + hw / 2, hy - hh * 1.55), (hx, hy - hh)],
                  (3, 2, 6, 255))
        for wx, wy in ((0.22, 0.45), (0.62, 0.45)):
            x0, y0 = int(hx + hw * wx), int(hy - hh * (1 - wy) - hh * 0.2)
            c.glow(x0 + 9, y0 + 11, 40, (255, 170, 60, 70))
            c.rect(x0, y0, x0 + 18, y0 + 22, (200, 130, 50, 255))
            c.rect(x0 + 8, y0, x0 + 10, y0 + 22, (3, 2, 6, 255))
    # Ground mist.
    for y in range(int(h * 0.7), h):
        for x in range(w):
            t = (y - h * 0.7) / (h * 0.3)
            c.blend(x, y, (70, 66, 90, 255), 0.25 * t * (0.7 + 0.3 * math.sin(x / 23.0 + y / 11.0)))
    vignette(c, 1.1)
    return c


def teddy(size, eyes=(255, 40, 30, 255)):
    """The game's emblem: a torn teddy bear head with glowing eyes."""
    c = Canvas(size, size)
    s = size / 256.0
    fur = (74, 52, 40, 255)
    dark = (40, 26, 20, 255)
    c.disc(70 * s, 70 * s, 40 * s, fur)
    c.disc(186 * s, 70 * s, 40 * s, fur)
    c.disc(70 * s, 70 * s, 20 * s, dark)
    c.disc(186 * s, 70 * s, 20 * s, dark)
    c.disc(128 * s, 140 * s, 92 * s, fur)
    c.disc(128 * s, 180 * s, 40 * s, (120, 96, 78, 255))
    c.disc(128 * s, 165 * s, 12 * s, (20, 12, 10, 255))
    for ex in (92, 164):
        c.glow(ex * s, 122 * s, 34 * s, (eyes[0], eyes[1], eyes[2], 150))
        c.disc(ex * s, 122 * s, 11 * s, eyes)
    # Stitched mouth and a tear across the head.
    for k in range(-3, 4):
        c.rect(int((128 + k * 9) * s), int(196 * s), int((131 + k * 9) * s), int(206 * s), (20, 12, 10, 255))
    c.rect(int(110 * s), int(199 * s), int(146 * s), int(202 * s), (20, 12, 10, 255))
    c.polygon([(150 * s, 50 * s), (160 * s, 52 * s), (140 * s, 100 * s), (132 * s, 98 * s)], BLOOD)
    return c


def splash():
    # The emblem is its own picture (the splash's logo) drawn over this one.
    return night_scene(640, 360, 3, house=False)


def menu_background():
    return night_scene(640, 360, 11)


def privacy_panel():
    c = rounded_box(480, 320, 18, (34, 30, 40, 240), (20, 16, 24, 240), (150, 120, 80, 255), 3)
    for y in range(100, 300, 22):  # faint ruled lines below the heading
        c.rect(40, y, 440, y + 1, (90, 80, 70, 90))
    return c


def button():
    c = rounded_box(240, 60, 10, (64, 30, 30, 255), (30, 14, 16, 255), (170, 60, 48, 255), 2)
    c.rect(12, 6, 228, 8, (255, 255, 255, 28))  # a highlight along the top
    return c


def primary_button():
    """The one main action of a screen: warmer and brighter than the other buttons."""
    c = rounded_box(240, 60, 12, (190, 70, 40, 255), (110, 24, 20, 255), (245, 200, 120, 255), 3)
    c.rect(14, 6, 226, 9, (255, 255, 255, 50))
    return c


def panel():
    return rounded_box(240, 160, 14, (14, 12, 20, 225), (6, 5, 10, 235), (110, 40, 36, 255), 2)


def picture(colour, glyph):
    c = rounded_box(128, 128, 16, mix(colour, (0, 0, 0, 255), 0.2), mix(colour, (0, 0, 0, 255), 0.6),
                    (230, 220, 200, 255), 3)
    glyph(c)
    return c


def star(c, colour=(255, 230, 120, 255)):
    pts = []
    for i in range(10):
        r = 46 if i % 2 == 0 else 19
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((64 + r * math.cos(a), 68 + r * math.sin(a)))
    c.polygon(pts, colour)


def skull(c):
    c.disc(64, 56, 34, (225, 220, 205, 255))
    c.rect(44, 70, 84, 98, (225, 220, 205, 255))
    c.disc(50, 58, 10, (20, 10, 12, 255))
    c.disc(78, 58, 10, (20, 10, 12, 255))
    c.polygon([(64, 68), (58, 80), (70, 80)], (20, 10, 12, 255))
    for x in (52, 62, 72):
        c.rect(x, 88, x + 4, 98, (20, 10, 12, 255))


def badge(colour):
    c = Canvas(64, 64)
    c.disc(32, 32, 28, colour)
    c.disc(32, 32, 20, mix(colour, (255, 255, 255, 255), 0.35))
    return c


def stick_base():
    c = Canvas(256, 256)
    c.disc(128, 128, 124, (255, 255, 255, 70))
    c.disc(128, 128, 112, (20, 20, 28, 90))
    for a in range(4):  # direction marks
        ang = a * math.pi / 2
        x, y = 128 + 96 * math.cos(ang), 128 + 96 * math.sin(ang)
        c.disc(x, y, 6, (255, 255, 255, 120))
    return c


def stick_knob():
    c = Canvas(128, 128)
    c.disc(64, 64, 60, (230, 225, 215, 200))
    c.disc(64, 64, 48, (120, 110, 100, 200))
    return c


def map_arrow():
    """The player on the minimap: an arrow pointing west, which the map's -90 degree icon offset
    turns to north when the player faces north."""
    c = Canvas(32, 32)
    c.polygon([(3, 16), (28, 4), (21, 16), (28, 28)], (20, 16, 12, 200))
    c.polygon([(6, 16), (26, 7), (20, 16), (26, 25)], (240, 200, 110, 255))
    return c


def touch_button():
    c = Canvas(128, 128)
    c.disc(64, 64, 60, (255, 255, 255, 80))
    c.disc(64, 64, 52, (80, 20, 22, 150))
    return c


def video_badge():
    """A play mark for content unlocked by watching a video (tinted by the badge's colour)."""
    c = Canvas(64, 64)
    c.disc(32, 32, 30, (255, 255, 255, 255))
    c.polygon([(24, 18), (24, 46), (48, 32)], (30, 20, 10, 255))
    return c


def flashlight_item():
    """The double-flashlight item: a torch throwing a beam."""
    c = rounded_box(128, 128, 16, (60, 56, 70, 255), (30, 28, 36, 255), (200, 190, 170, 255), 3)
    c.polygon([(58, 40), (118, 14), (118, 86), (58, 60)], (255, 236, 170, 90))
    c.rect(18, 42, 52, 58, (170, 170, 180, 255))
    c.polygon([(52, 38), (62, 34), (62, 66), (52, 62)], (210, 210, 220, 255))
    return c


# ---- mode cards: a tinted night plate with the mode's mark, the caption's band left clear at the foot

CARD_W, CARD_H = 210, 276  # 1.5 x the card's 140 x 184 units
MODE_TINTS = [(150, 40, 40, 255), (50, 80, 160, 255), (40, 120, 110, 255),
              (170, 120, 40, 255), (70, 140, 50, 255), (120, 60, 150, 255)]


def mark_flag(c, cx, cy, k):
    c.rect(int(cx - 30 * k), int(cy - 50 * k), int(cx - 24 * k), int(cy + 52 * k), (225, 215, 200, 255))
    c.polygon([(cx - 24 * k, cy - 50 * k), (cx + 44 * k, cy - 30 * k), (cx - 24 * k, cy - 8 * k)], (220, 50, 40, 255))
    c.disc(cx - 27 * k, cy - 54 * k, 6 * k, (240, 210, 120, 255))


def mark_pair(c, cx, cy, k):
    for dx, col in ((-24, (120, 170, 240, 255)), (24, (240, 150, 110, 255))):
        x = cx + dx * k
        c.disc(x, cy - 30 * k, 15 * k, col)
        c.polygon([(x - 22 * k, cy + 50 * k), (x - 16 * k, cy - 8 * k), (x + 16 * k, cy - 8 * k),
                   (x + 22 * k, cy + 50 * k)], col)


def mark_swing(c, cx, cy, k):
    wood = (200, 160, 110, 255)
    c.polygon([(cx - 56 * k, cy + 52 * k), (cx - 48 * k, cy + 52 * k), (cx - 4 * k, cy - 50 * k), (cx - 12 * k, cy - 50 * k)], wood)
    c.polygon([(cx + 56 * k, cy + 52 * k), (cx + 48 * k, cy + 52 * k), (cx + 4 * k, cy - 50 * k), (cx + 12 * k, cy - 50 * k)], wood)
    c.rect(int(cx - 40 * k), int(cy - 54 * k), int(cx + 40 * k), int(cy - 46 * k), wood)
    for dx in (-16, 16):
        c.rect(int(cx + dx * k - 1), int(cy - 46 * k), int(cx + dx * k + 2), int(cy + 26 * k), (220, 220, 230, 255))
    c.rect(int(cx - 22 * k), int(cy + 24 * k), int(cx + 22 * k), int(cy + 32 * k), (230, 90, 70, 255))


def mark_house(c, cx, cy, k):
    c.polygon([(cx - 50 * k, cy + 50 * k), (cx + 50 * k, cy + 50 * k), (cx + 50 * k, cy - 6 * k), (cx, cy - 52 * k),
               (cx - 50 * k, cy - 6 * k)], (20, 16, 24, 255))
    c.glow(cx - 18 * k, cy + 10 * k, 34 * k, (255, 180, 70, 90))
    c.rect(int(cx - 28 * k), int(cy), int(cx - 8 * k), int(cy + 22 * k), (250, 190, 90, 255))
    c.rect(int(cx + 12 * k), int(cy + 14 * k), int(cx + 32 * k), int(cy + 50 * k), (90, 60, 40, 255))


def mark_virus(c, cx, cy, k):
    green = (130, 220, 90, 255)
    for i in range(10):
        a = i * math.pi / 5
        x, y = cx + math.cos(a) * 44 * k, cy + math.sin(a) * 44 * k
        c.polygon([(cx + math.cos(a + 0.12) * 30 * k, cy + math.sin(a + 0.12) * 30 * k), (x, y),
                   (cx + math.cos(a - 0.12) * 30 * k, cy + math.sin(a - 0.12) * 30 * k)], green)
        c.disc(x, y, 6 * k, green)
    c.disc(cx, cy, 32 * k, (90, 170, 60, 255))
    for dx, dy in ((-10, -8), (12, 4), (-2, 14)):
        c.disc(cx + dx * k, cy + dy * k, 5 * k, (50, 110, 40, 255))


def mark_mushroom(c, cx, cy, k):
    c.polygon([(cx - 14 * k, cy + 52 * k), (cx + 14 * k, cy + 52 * k), (cx + 10 * k, cy - 4 * k), (cx - 10 * k, cy - 4 * k)],
              (235, 225, 205, 255))
    cap = [(cx + math.cos(a / 20 * math.pi) * 52 * k, cy - 4 * k - math.sin(a / 20 * math.pi) * 44 * k) for a in range(21)]
    c.polygon(cap, (200, 50, 120, 255))
    for dx, dy, r in ((-26, -18, 7), (4, -34, 8), (28, -14, 6), (-4, -14, 5)):
        c.disc(cx + dx * k, cy + dy * k, r * k, (250, 235, 240, 255))


MODE_MARKS = [mark_flag, mark_pair, mark_swing, mark_house, mark_virus, mark_mushroom]


def mode_card(index):
    tint = MODE_TINTS[index]
    c = rounded_box(CARD_W, CARD_H, 16, mix(tint, (0, 0, 0, 255), 0.45), mix(tint, (0, 0, 0, 255), 0.85),
                    (200, 170, 130, 255), 3)
    c.glow(CARD_W / 2, CARD_H * 0.45, CARD_W * 0.5, mix(tint, (255, 255, 255, 255), 0.3)[:3] + (70,))
    MODE_MARKS[index](c, CARD_W / 2, CARD_H * 0.45, 1.2)
    c.rect(12, CARD_H - 64, CARD_W - 12, CARD_H - 62, (255, 255, 255, 30))  # the caption's band
    return c


def touch_icon(kind):
    """A round on-screen button with its mark: an up arrow (jump) or a double chevron (sprint)."""
    c = touch_button()
    mark = (235, 225, 210, 230)
    if kind == "jump":
        c.polygon([(64, 30), (94, 64), (74, 64), (74, 96), (54, 96), (54, 64), (34, 64)], mark)
    else:
        for dx in (-14, 14):
            c.polygon([(44 + dx, 36), (60 + dx, 36), (84 + dx, 64), (60 + dx, 92), (44 + dx, 92), (68 + dx, 64)], mark)
    return c


PICTURES = {
    "touch_jump.png": lambda: touch_icon("jump"),
    "touch_sprint.png": lambda: touch_icon("sprint"),
    "video_badge.png": video_badge,
    **{"mode_%d.png" % i: (lambda i=i: mode_card(i)) for i in range(6)},
    "flashlight_item.png": flashlight_item,
    "splash.png": splash,
    "logo.png": lambda: teddy(256),
    "menu_background.png": menu_background,
    "privacy_panel.png": privacy_panel,
    "button.png": button,
    "button_primary.png": primary_button,
    "panel.png": panel,
    "win_1.png": lambda: picture((60, 140, 75, 255), star),
    "win_2.png": lambda: picture((180, 150, 40, 255), star),
    "lose_1.png": lambda: picture((150, 25, 40, 255), skull),
    "lose_2.png": lambda: picture((90, 30, 120, 255), skull),
    "badge_1.png": lambda: badge((0, 130, 200, 255)),
    "badge_2.png": lambda: badge((245, 130, 48, 255)),
    "stick_base.png": stick_base,
    "stick_knob.png": stick_knob,
    "touch_button.png": touch_button,
    "map_arrow.png": map_arrow,
}


# ---- toy pictures for the objective HUD --------------------------------------------------------

def png_rows(width, height, rows):
    """rows: height lists of width (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\x00" + b"".join(bytes(px) for px in row) for row in rows)  # filter 0 per row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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


def write_pictures(pictures):
    """Draws each picture of the table into the folder given on the command line (default
    assets/pictures/); returns the folder."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "pictures")
    out = sys.argv[1] if len(sys.argv) > 1 else root
    os.makedirs(out, exist_ok=True)
    for name, draw in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
    return out


def main():
    out = write_pictures(PICTURES)
    for _, name, parts in TOYS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(toy_picture(parts))


if __name__ == "__main__":
    main()
