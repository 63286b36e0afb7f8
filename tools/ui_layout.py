"""Anchored UI rects and the widgets built on them, shared by the scene generators (stdlib only).

Units are canvas units: reference pixels of a 1280 x 720 canvas that scales with the screen's
height, so every landscape screen is 720 units tall and at least 960 wide (4:3). Lay screens out
for that narrowest width: corner elements sit at the corners, centred panels stay within 920 x 680.
A portrait window is letterboxed to 16:9 and needs nothing of its own.
"""

# Anchor points, as fractions of the parent's rect (x from the left, y from the bottom).
TOP_LEFT, TOP, TOP_RIGHT = (0, 1), (0.5, 1), (1, 1)
LEFT, CENTRE, RIGHT = (0, 0.5), (0.5, 0.5), (1, 0.5)
BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT = (0, 0), (0.5, 0), (1, 0)

# Distance kept from the screen's edges by corner elements.
MARGIN = 20


def place(size, anchor=CENTRE, offset=(0, 0), modal=False):
    """A rect of a fixed size at an anchor point of its parent. The pivot is the same point of the
    rect itself, so (TOP_LEFT, (20, -20)) keeps the rect's top-left corner 20 units inside the
    parent's, whatever the parent's size."""
    r = {"type": "UiRect", "anchorLow": list(anchor), "anchorHigh": list(anchor), "pivot": list(anchor),
         "placement": list(offset), "extent": list(size)}
    if modal:
        r["modal"] = True
    return r


def fill(left=0, bottom=0, right=0, top=0):
    """A rect stretched over its parent, inset by the given margins."""
    return {"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [1, 1], "pivot": [0.5, 0.5],
            "placement": [(left - right) / 2, (bottom - top) / 2], "extent": [-(left + right), -(bottom + top)]}


def row(count, width, gap):
    """The x offsets from the centre of `count` items `width` wide with `gap` between them."""
    step = width + gap
    return [(i - (count - 1) / 2) * step for i in range(count)]


def obj(name, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def label(name, value, rect=None, size=28, colour=None, alignment=None, active=True):
    """A text; without a rect it fills its parent (a button's caption)."""
    t = {"type": "Text", "text": value, "fontSize": size}
    if colour:
        t["color"] = colour
    if alignment is not None:
        t["alignment"] = alignment
    return obj(name, [rect or fill(), t], active=active)


def picture(name, sprite, rect, active=True, children=None, colour=None, catches=True):
    img = {"type": "Image", "sprite": sprite}
    if colour:
        img["color"] = colour
    if not catches:
        img["catchesPointer"] = False
    return obj(name, [rect, img], children, active=active)
