#!/usr/bin/env python3
"""Draws the rewards screens' pictures into assets/pictures/ (stdlib only), on the canvas and the
palette of make_pictures.py: the coin and stamina icons, the lucky wheel's disc and pointer, the
sign-in day card with its today and claimed looks, the entry cards' calendar, the balance plate
and the round close button.

The wheel's sector r is centred r x 45 degrees clockwise from the top of the picture: turned by
the engine's positive (anticlockwise) z angle r x 45, it lies under the pointer at the top.
    python3 tools/make_rewards_pictures.py [OUTPUT_DIR]
"""
import math

from make_pictures import BLOOD, CANDLE, Canvas, mix, rounded_box, write_pictures

GOLD = (236, 190, 92, 255)
GOLD_DARK = (150, 104, 34, 255)
INK = (24, 14, 18, 255)
# Sector fills, by sector: the rarest prize (sector 1, 40 coins) in gold, the rest alternating.
SECTOR_FILLS = [(128, 26, 34, 255), (214, 160, 60, 255), (58, 34, 78, 255), (128, 26, 34, 255),
                (58, 34, 78, 255), (128, 26, 34, 255), (58, 34, 78, 255), (90, 40, 96, 255)]


def ring(c, cx, cy, r_in, r_out, colour):
    """An antialiased annulus."""
    for y in range(int(cy - r_out - 2), int(cy + r_out + 3)):
        for x in range(int(cx - r_out - 2), int(cx + r_out + 3)):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            c.blend(x, y, colour, min(r_out - d + 0.5, d - r_in + 0.5, 1.0))


def clockwise_from_top(dx, dy):
    """Degrees clockwise from the top of the picture (y down) to the offset (dx, dy)."""
    return math.degrees(math.atan2(dx, -dy)) % 360


def coin(size=128):
    """A cash coin: a gold disc with a raised rim and a square hole."""
    c = Canvas(size, size)
    s, m = size / 128.0, size / 2
    c.disc(m, m + 3 * s, 58 * s, (60, 36, 10, 160))  # shadow
    c.disc(m, m, 58 * s, GOLD_DARK)
    c.disc(m, m, 52 * s, GOLD)
    ring(c, m, m, 40 * s, 43 * s, GOLD_DARK)
    c.disc(m - 14 * s, m - 18 * s, 14 * s, (255, 240, 190, 120))  # shine
    h = 13 * s
    c.rect(int(m - h - 3 * s), int(m - h - 3 * s), int(m + h + 3 * s), int(m + h + 3 * s), GOLD_DARK)
    for y in range(int(m - h), int(m + h)):
        for x in range(int(m - h), int(m + h)):
            c.px[y * c.w + x] = [0, 0, 0, 0]
    return c


def stamina(size=128):
    """Stamina: a candle-yellow lightning bolt on a round teal badge."""
    c = Canvas(size, size)
    s, m = size / 128.0, size / 2
    c.disc(m, m + 3 * s, 58 * s, (0, 0, 0, 120))
    c.disc(m, m, 58 * s, (18, 70, 84, 255))
    c.disc(m, m, 50 * s, (30, 118, 130, 255))
    c.disc(m - 14 * s, m - 18 * s, 16 * s, (255, 255, 255, 40))
    bolt = [(72, 16), (34, 70), (60, 70), (50, 112), (94, 52), (67, 52), (80, 16)]
    c.polygon([(x * s, y * s + 2 * s) for x, y in bolt], (60, 30, 0, 200))
    c.polygon([(x * s, y * s) for x, y in bolt], (255, 214, 90, 255))
    return c


def wheel(size=512):
    c = Canvas(size, size)
    m = size / 2
    r_rim, r_face = 250 * size / 512, 226 * size / 512
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - m, y + 0.5 - m
            d = math.hypot(dx, dy)
            if d > r_face + 1:
                continue
            a = clockwise_from_top(dx, dy)
            sector = int(((a + 22.5) % 360) // 45)
            col = mix(mix(SECTOR_FILLS[sector], (0, 0, 0, 255), 0.35), SECTOR_FILLS[sector], d / r_face)
            # Gold spokes along the sector edges (at 22.5 degrees past each multiple of 45).
            e = (a - 22.5) % 45
            off = math.radians(min(e, 45 - e)) * d  # distance to the nearest edge
            if off < 2.2 and d > 40:
                col = mix(col, GOLD, min(1.0, 2.2 - off))
            c.blend(x, y, col, min(1.0, r_face + 0.5 - d))
    ring(c, m, m, r_face - 2, r_rim, (92, 50, 26, 255))
    ring(c, m, m, r_rim - 5, r_rim, GOLD_DARK)
    ring(c, m, m, r_face - 2, r_face + 2, GOLD)
    for k in range(16):  # bulbs round the rim
        a = math.radians(k * 22.5)
        bx, by = m + (r_face + 12) * math.sin(a), m - (r_face + 12) * math.cos(a)
        c.glow(bx, by, 13, (255, 220, 140, 110))
        c.disc(bx, by, 5, (255, 238, 190, 255) if k % 2 else CANDLE)
    c.disc(m, m, 44, GOLD_DARK)
    c.disc(m, m, 38, GOLD)
    c.disc(m, m, 16, (120, 70, 20, 255))
    c.disc(m - 10, m - 12, 10, (255, 245, 200, 120))
    return c


def pointer():
    """The wheel's pointer, pointing down at the disc's top."""
    c = Canvas(64, 96)
    c.disc(32, 30, 26, GOLD_DARK)
    c.polygon([(8, 36), (56, 36), (32, 92)], GOLD_DARK)
    c.disc(32, 30, 21, GOLD)
    c.polygon([(14, 38), (50, 38), (32, 84)], GOLD)
    c.disc(32, 30, 8, BLOOD)
    return c


def card():
    """A sign-in day card: a dark plate with a darker strip for the day at the top."""
    c = rounded_box(224, 380, 22, (60, 40, 74, 250), (28, 18, 36, 250), (150, 120, 80, 255), 4)
    for y in range(8, 72):
        for x in range(8, 216):
            c.blend(x, y, (10, 6, 14, 255), 0.45)
    return c


def card_today():
    """Today's glow: a bright frame with a soft halo, over a card 16 units (32 px) smaller."""
    w, h, inset, radius = 256, 412, 16, 24
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            qx = max(abs(x + 0.5 - w / 2) - (w / 2 - inset - radius), 0)
            qy = max(abs(y + 0.5 - h / 2) - (h / 2 - inset - radius), 0)
            d = math.hypot(qx, qy) - radius  # to the card's edge, negative inside
            if -6 < d < 0:
                c.blend(x, y, (255, 222, 120, 255), min(1.0, -d, d + 6))
            elif d >= 0:
                c.blend(x, y, (255, 190, 80, 255), max(0.0, 1 - d / inset) ** 2 * 0.8)
            elif d > -40:
                c.blend(x, y, (255, 200, 90, 255), (1 + d / 40) ** 2 * 0.25)
    return c


def claimed():
    """A claimed day: the card darkened, with a green tick in a ring."""
    c = rounded_box(224, 380, 22, (0, 0, 0, 135), (0, 0, 0, 160), (70, 140, 80, 255), 3)
    ring(c, 112, 180, 52, 62, (110, 200, 110, 255))
    tick = [(76, 182), (92, 166), (106, 182), (138, 146), (154, 162), (106, 212)]
    c.polygon(tick, (120, 215, 120, 255))
    return c


def calendar():
    c = Canvas(128, 128)
    page = rounded_box(104, 100, 12, (240, 232, 214, 255), (214, 204, 186, 255), (90, 60, 40, 255), 3)
    for y in range(page.h):
        for x in range(page.w):
            p = page.px[y * page.w + x]
            c.blend(x + 12, y + 18, p, 1.0)
    c.rect(15, 21, 113, 46, BLOOD)
    for x in (38, 90):
        c.rect(x - 4, 10, x + 4, 32, (90, 60, 40, 255))
    for k in range(7):  # day marks, the last one ticked
        gx, gy = 26 + (k % 4) * 24, 62 + (k // 4) * 24
        c.rect(gx, gy, gx + 14, gy + 12, (120, 100, 90, 255) if k < 6 else (200, 60, 40, 255))
    return c


def plate():
    """The balance plate along the top: a dark pill with a thin gold edge."""
    return rounded_box(320, 80, 40, (20, 16, 28, 220), (10, 8, 16, 230), (150, 120, 80, 255), 2)


def panel():
    """The panels' plate: the menu's dialog frame, opaque, so the home screen does not show through."""
    return rounded_box(480, 320, 24, (24, 20, 32, 255), (10, 8, 16, 255), (110, 40, 36, 255), 4)


def close_button():
    c = Canvas(96, 96)
    c.disc(48, 50, 44, (0, 0, 0, 120))
    c.disc(48, 48, 44, (170, 60, 48, 255))
    c.disc(48, 48, 40, (96, 26, 28, 255))
    for sx in (1, -1):
        c.polygon([(48 - 20 * sx, 24), (48 - 26 * sx, 30), (48 + 20 * sx, 72), (48 + 26 * sx, 66)],
                  (240, 228, 210, 255))
    return c


PICTURES = {
    "reward_coin.png": coin,
    "reward_stamina.png": stamina,
    "reward_wheel.png": wheel,
    "reward_pointer.png": pointer,
    "reward_card.png": card,
    "reward_card_today.png": card_today,
    "reward_claimed.png": claimed,
    "reward_calendar.png": calendar,
    "reward_plate.png": plate,
    "reward_close.png": close_button,
    "reward_panel.png": panel,
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
