"""Reads a level plan (tools/levels/*.txt) and builds the level's world objects (stdlib only).

A plan is a few "key: value" lines, then a line "map:" and the floor plan, one character per square
metre, north (+z) at the top:

    #  wall               .  floor              (space)  outside: nothing is built there
    D  doorway with a door                      O  open doorway (a lintel, no door)
    W  window: sill, glass and moonlight        L  ceiling lamp        F  flickering lamp
    S  the player's start (facing north)       E  a stalker starts here   G  a grabber starts here
    0-9  toy slots in hunt order                 a-z  furniture, by the legend below

Cells of one furniture letter that touch form one piece, sized to their bounding rectangle (a
toy digit inside that rectangle lies under it or in it). Rooms are the floor areas that walls and
doorways divide; each gets its own ceiling.

Keys: "name", "floor" and "walls" (surfaces: tiles, wood, plaster, plain), "floor colour",
"wall colour", "ceiling colour", "height" (wall height, m), "outside" (ground colour around
the building, or "none"), "roof" ("none" for open-air plans, whose fences are walls) and "sky"
(the open sky's colour).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GROUND_LAYER = 3

FURNITURE = {
    # letter: (name, kind, height, colour); kinds: solid (a box you walk round), table (a top on
    # legs: only the legs stop you), bed (a frame with a mattress), shelf (tall, with boards),
    # low (a low box you walk round), screen (a thin curtain on a frame)
    "t": ("Table", "table", 0.78, "#5B4330"),
    "d": ("Desk", "table", 0.74, "#6B5A40"),
    "c": ("Chair", "low", 0.45, "#4E3B2A"),
    "b": ("Bed", "bed", 0.55, "#5E4A5A"),
    "h": ("HospitalBed", "bed", 0.7, "#9AA3A8"),
    "s": ("Shelf", "shelf", 2.1, "#4A3828"),
    "w": ("Wardrobe", "solid", 2.2, "#3E2E22"),
    "k": ("Counter", "solid", 0.92, "#5A5048"),
    "o": ("Sofa", "solid", 0.8, "#4A2E36"),
    "x": ("Crate", "solid", 1.0, "#5A4632"),
    "p": ("Pillar", "solid", 3.0, "#4A4A52"),
    "r": ("Screen", "screen", 1.9, "#8A9A90"),
    "m": ("Cabinet", "solid", 1.2, "#7A8288"),
    "v": ("Vending", "solid", 1.9, "#6A2A2A"),
    "e": ("Mushroom", "mushroom", 2.8, "#B0302A"),
    "y": ("Swing", "swing", 2.4, "#6B5A40"),
    "z": ("Slide", "slide", 1.8, "#C07030"),
    "q": ("Tree", "tree", 6.0, "#1E3020"),
    "u": ("Hedge", "solid", 1.4, "#1E3A22"),
    "g": ("Grave", "solid", 1.0, "#5A5A60"),
    "n": ("Sandpit", "low", 0.25, "#A08A60"),
}


def read_plan(name):
    meta, rows, in_map = {}, [], False
    with open(os.path.join(HERE, "levels", name), encoding="utf-8") as f:
        for line in f.read().splitlines():
            if in_map:
                rows.append(line.rstrip("\n"))
            elif line.strip() == "map:":
                in_map = True
            elif ":" in line and not line.lstrip().startswith(";"):
                k, v = line.split(":", 1)
                meta[k.strip()] = v.strip()
    while rows and not rows[-1].strip():
        rows.pop()
    width = max(len(r) for r in rows)
    return meta, [r.ljust(width) for r in rows]


class Plan:
    def __init__(self, name, overrides=None):
        self.meta, self.rows = read_plan(name)
        self.meta.update(overrides or {})
        self.h, self.w = len(self.rows), len(self.rows[0])
        self.height = float(self.meta.get("height", 3.0))

    def at(self, c, r):
        return self.rows[r][c] if 0 <= r < self.h and 0 <= c < self.w else " "

    def world(self, c, r):
        """Centre of a cell on the floor, in world units (x east, z north)."""
        return (c - self.w / 2 + 0.5, (self.h / 2 - r) - 0.5)

    def cells(self, chars):
        return [(c, r) for r in range(self.h) for c in range(self.w) if self.rows[r][c] in chars]

    def find(self, char):
        found = self.cells(char)
        return [self.world(c, r) for c, r in found]

    def size(self):
        return (self.w, self.h)


# ---- rectangles ----------------------------------------------------------------------------------

def merge_cells(cells):
    """Greedy cover of a set of cells by rectangles: runs along rows, then equal runs stacked."""
    todo = set(cells)
    rects = []
    for r0 in range(0, 1 + max((r for _, r in todo), default=-1)):
        for c0 in range(0, 1 + max((c for c, _ in todo), default=-1)):
            if (c0, r0) not in todo:
                continue
            c1 = c0
            while (c1 + 1, r0) in todo:
                c1 += 1
            r1 = r0
            while all((c, r1 + 1) in todo for c in range(c0, c1 + 1)):
                r1 += 1
            for r in range(r0, r1 + 1):
                for c in range(c0, c1 + 1):
                    todo.discard((c, r))
            rects.append((c0, r0, c1, r1))
    return rects


def rect_box(plan, rect, y0, y1, inset=0.0):
    """World centre and size of a cell rectangle between two heights."""
    c0, r0, c1, r1 = rect
    x0, z0 = plan.world(c0, r0)
    x1, z1 = plan.world(c1, r1)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    sx, sz = (c1 - c0 + 1) - 2 * inset, (r1 - r0 + 1) - 2 * inset
    return (cx, (y0 + y1) / 2, cz), (sx, y1 - y0, sz)


def components(plan, chars):
    """Connected groups (4-neighbour) of cells holding one of `chars`."""
    seen, groups = set(), []
    for start in plan.cells(chars):
        if start in seen:
            continue
        letter = plan.at(*start)
        stack, group = [start], []
        seen.add(start)
        while stack:
            c, r = stack.pop()
            group.append((c, r))
            for n in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
                if n not in seen and plan.at(*n) == letter:
                    seen.add(n)
                    stack.append(n)
        groups.append((letter, group))
    return groups


def bounds(group):
    cs = [c for c, _ in group]
    rs = [r for _, r in group]
    return (min(cs), min(rs), max(cs), max(rs))


# ---- objects -------------------------------------------------------------------------------------

def obj(name, comps=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    o["components"] = comps or []
    if children:
        o["children"] = children
    return o


def visual(colour, surface=None, mesh="cube", emission=0.0):
    v = {"type": "MeshVisual", "mesh": mesh, "color": colour}
    if surface:
        v["surface"] = surface
    if emission:
        v["emission"] = emission
    return v


def block(name, centre, size, colour, surface=None, collide=True, nav=None, mesh="cube", rotation=None):
    """A box in the world; `nav` is "surface" (walkable), "obstacle" or None (ignored by paths)."""
    comps = [visual(colour, surface, mesh)]
    if collide:
        comps.append({"type": "BoxVolume", "size": [1, 1, 1]})
    if nav == "surface":
        comps.append({"type": "NavSurface", "size": [1, 1, 1]})
    elif nav == "obstacle":
        comps.append({"type": "NavObstacle", "size": [1, 1, 1]})
    o = obj(name, comps, position=[round(v, 3) for v in centre], scale=[round(v, 3) for v in size])
    if rotation:
        o["rotation"] = list(rotation)
    if collide or nav:
        o["layer"] = GROUND_LAYER
    return o


FLOORISH = set(".DOSEGLF0123456789+*") | set(FURNITURE)


def floors(plan):
    # Under the walls too: walls are thinner than their cells, and paths must reach their faces.
    cells = plan.cells(FLOORISH | set("#W"))
    colour = plan.meta.get("floor colour", "#2A2624")
    return [block("Floor%d" % i, *rect_box(plan, r, -0.5, 0.0), colour, plan.meta.get("floor", "tiles"),
                  nav="surface") for i, r in enumerate(merge_cells(cells))]


THICK = 0.3  # walls run between cell centres, this thick


def runs(plan, chars, horizontal):
    """Maximal runs (two cells or more) of wall cells along rows or columns: (first, last) cells."""
    out = []
    outer, inner = (plan.h, plan.w) if horizontal else (plan.w, plan.h)
    for a in range(outer):
        b = 0
        while b < inner:
            cell = (b, a) if horizontal else (a, b)
            if plan.at(*cell) not in chars:
                b += 1
                continue
            e = b
            while e + 1 < inner and plan.at(*((e + 1, a) if horizontal else (a, e + 1))) in chars:
                e += 1
            if e > b:
                out.append(((b, a), (e, a)) if horizontal else ((a, b), (a, e)))
            b = e + 1
    return out


def wall_box(plan, first, last, horizontal, y0, y1, trim=(THICK / 2, THICK / 2)):
    """A thin box along a row (or column) of cells, from the first cell's centre to the last's,
    widened or shortened at each end by `trim`."""
    (xa, za), (xb, zb) = plan.world(*first), plan.world(*last)
    if horizontal:
        lo, hi = min(xa, xb) - trim[0], max(xa, xb) + trim[1]
        return ((lo + hi) / 2, (y0 + y1) / 2, za), (hi - lo, y1 - y0, THICK)
    lo, hi = min(za, zb) - trim[1], max(za, zb) + trim[0]
    return (xa, (y0 + y1) / 2, (lo + hi) / 2), (THICK, y1 - y0, hi - lo)


def walls(plan):
    colour = plan.meta.get("wall colour", "#453C37")
    surface = plan.meta.get("walls", "plaster")
    top = plan.height
    out, n = [], 0
    lone = set(plan.cells("#W"))
    for horizontal in (True, False):
        for first, last in runs(plan, "#W", horizontal):
            for c in cells_between(first, last):
                lone.discard(c)
            for part_first, part_last, char, trim in pieces(plan, first, last, horizontal):
                n += 1
                if char == "#":
                    out.append(block("Wall%d" % n, *wall_box(plan, part_first, part_last, horizontal, 0, top, trim),
                                     colour, surface, nav="obstacle"))
                else:
                    out += window(plan, n, part_first, part_last, horizontal, trim, colour, surface)
    for c in lone:
        n += 1
        out.append(block("Post%d" % n, *wall_box(plan, c, c, True, 0, top), colour, surface, nav="obstacle"))
    out += lintels(plan, colour, surface)
    return out


def cells_between(first, last):
    (c0, r0), (c1, r1) = first, last
    return [(c, r) for c in range(c0, c1 + 1) for r in range(r0, r1 + 1)]


def pieces(plan, first, last, horizontal):
    """Splits a run into stretches of one character; inner ends meet at cell edges."""
    cells = cells_between(first, last)
    out, start = [], 0
    for i in range(1, len(cells) + 1):
        if i == len(cells) or plan.at(*cells[i]) != plan.at(*cells[start]):
            # Outer ends stop just past the end cell's centre; inner ends meet at a cell edge.
            # (Columns run north to south, as wall_box expects for its trims.)
            lo = THICK / 2 if start == 0 else 0.5
            hi = THICK / 2 if i == len(cells) else 0.5
            out.append((cells[start], cells[i - 1], plan.at(*cells[start]), (lo, hi)))
            start = i
    return out


def window(plan, n, first, last, horizontal, trim, colour, surface):
    top = plan.height
    sill = block("Sill%d" % n, *wall_box(plan, first, last, horizontal, 0, 0.9, trim), colour, surface,
                 nav="obstacle")
    # Under a low roofline (a greenhouse in a garden) the glass runs to the top.
    glass_top = min(2.1, top)
    parts = []
    if top > glass_top:
        parts.append(block("Head%d" % n, *wall_box(plan, first, last, horizontal, glass_top, top, trim), colour,
                           surface))
    centre, size = wall_box(plan, first, last, horizontal, 0.9, glass_top, trim)
    pane = list(size)
    pane[2 if horizontal else 0] = 0.05
    glass = block("Glass%d" % n, centre, pane, "#3A4A66", nav="obstacle")
    glass["components"][0]["emission"] = 0.35
    return [sill] + parts + [glass, window_frame(n, centre, size, horizontal)]


def window_frame(i, centre, size, along_x):
    """Glazing bars across the pane, so a window reads as a window from inside."""
    length = size[0] if along_x else size[2]
    bars = []
    for k in range(1, int(round(length))):
        offset = -length / 2 + k
        pos = [centre[0] + (offset if along_x else 0), centre[1], centre[2] + (0 if along_x else offset)]
        bars.append(block("Bar%d" % k, pos, [0.06, size[1], 0.1] if along_x else [0.1, size[1], 0.06],
                          "#1E1A18", collide=False))
    bars.append(block("Rail", centre, [length, 0.06, 0.1] if along_x else [0.1, 0.06, length], "#1E1A18",
                      collide=False))
    return obj("WindowFrame%d" % i, children=bars)


def lintels(plan, colour, surface):
    """Above each doorway, from the wall on one side to the wall on the other."""
    out = []
    for i, (_, group) in enumerate(components(plan, "DO")):
        c0, r0, c1, r1 = bounds(group)
        horizontal = plan.at(c0 - 1, r0) in "#W" or plan.at(c1 + 1, r0) in "#W"
        centre, size = wall_box(plan, (c0, r0), (c1, r1), horizontal, 2.3, plan.height, (0.5 + 0.35, 0.5 + 0.35))
        out.append(block("Lintel%d" % i, centre, size, colour, surface))
    return out


def ceilings(plan):
    if plan.meta.get("roof") == "none":
        return sky(plan)
    cells = plan.cells(FLOORISH | set("#DOW"))
    colour = plan.meta.get("ceiling colour", "#2E2A28")
    return [block("Ceiling%d" % i, *rect_box(plan, r, plan.height, plan.height + 0.3), colour, "plaster",
                  collide=False) for i, r in enumerate(merge_cells(cells))]


def sky(plan):
    """Open-air plans: a high cover and four far walls in the sky's colour, evenly lit, so every
    view ends on sky inside the camera's range; the fog fades them into the horizon."""
    w, h = plan.size()
    colour = plan.meta.get("sky", "#10141C")
    hw, hh, top = w / 2 + 60, h / 2 + 60, 40
    parts = [((0, top, 0), (2 * hw, 1, 2 * hh))]
    parts += [((0, top / 2, sz * hh), (2 * hw, top, 1)) for sz in (-1, 1)]
    parts += [((sx * hw, top / 2, 0), (1, top, 2 * hh)) for sx in (-1, 1)]
    out = []
    for i, (centre, size) in enumerate(parts):
        b = block("Sky%d" % i, centre, size, colour, "plain", collide=False)
        b["components"][0]["emission"] = 1.0
        out.append(b)
    return out


def outside_ground(plan):
    colour = plan.meta.get("outside", "#0E1410")
    if colour == "none":
        return []
    w, h = plan.size()
    return [block("Grounds", (0, -0.6, 0), (w + 80, 1, h + 80), colour, "plain", collide=False)]


def doors(plan):
    out = []
    for i, (_, group) in enumerate(components(plan, "D")):
        c0, r0, c1, r1 = bounds(group)
        x0, z0 = plan.world(c0, r0)
        x1, z1 = plan.world(c1, r1)
        across_x = (c1 - c0) >= (r1 - r0)
        out.append({"template": "templates/door.json", "position": [(x0 + x1) / 2, 0, (z0 + z1) / 2],
                    "rotation": [0, 0 if across_x else 90, 0]})
    return out


def lamps(plan):
    out = []
    y = plan.height
    for i, (c, r) in enumerate(plan.cells("LF")):
        x, z = plan.world(c, r)
        light = {"type": "Light", "kind": 0, "color": "#FFD8A8", "intensity": 1.5, "range": 9}
        comps = [light]
        if plan.at(c, r) == "F":
            comps.append({"type": "LightFlicker", "depth": 0.85, "rate": 7, "seed": i + 1})
        light["color"] = plan.meta.get("lamp colour", light["color"])
        if plan.meta.get("roof") == "none":
            out.append(lamp_post(i, x, z, comps, plan.meta.get("lamp colour", "#E8D2A0")))
            continue
        out.append(obj("Lamp%d" % i, children=[
            obj("Shade", [{"type": "MeshVisual", "mesh": "models/ceiling_lamp.glb"}], position=[x, y, z]),
            obj("Bulb", comps, position=[x, y - 0.8, z]),
        ]))
    return out


def lamp_post(i, x, z, comps, colour):
    """Open air: a lantern on an iron post."""
    lantern = block("Lantern", (x, 2.7, z), (0.3, 0.4, 0.3), colour, collide=False)
    lantern["components"][0]["emission"] = 0.85
    return obj("Lamp%d" % i, children=[
        block("Post", (x, 1.25, z), (0.12, 2.5, 0.12), "#15151A", "plain", nav="obstacle", mesh="cylinder"),
        lantern,
        obj("Bulb", comps, position=[x, 2.7, z]),
    ])


def moonlight(plan):
    """A cold spot outside each window, shining in and down, so moonlight falls through it."""
    out = []
    for i, r in enumerate(merge_cells(plan.cells("W"))):
        c0, r0, c1, r1 = r
        (cx, _, cz), size = rect_box(plan, r, 0, 1)
        if size[0] >= size[2]:
            north, south = plan.at(c0, r0 - 1) == " ", plan.at(c0, r1 + 1) == " "
            if not (north or south):
                continue
            dz = 2.0 if north else -2.0
            pos, yaw = (cx, 3.2, cz + dz), 180 if north else 0
        else:
            west, east = plan.at(c0 - 1, r0) == " ", plan.at(c1 + 1, r0) == " "
            if not (west or east):
                continue
            dx = 2.0 if east else -2.0
            pos, yaw = (cx + dx, 3.2, cz), 270 if east else 90
        out.append(obj("Moonlight%d" % i, [{"type": "Light", "kind": 1, "color": "#8EA6E8", "intensity": 3.0,
                                             "range": 16, "spotAngle": 70}],
                       position=list(pos), rotation=[38, yaw, 0]))
    return out


# Furniture drawn by a model of assets/models/ (tools/make_models.py): a unit footprint at the plan's
# height, stretched to its piece; chairs keep their own size, one to a cell.
MODELS = {"t": "table", "d": "desk", "c": "chair", "b": "bed", "h": "hospital_bed", "s": "shelf",
          "w": "wardrobe", "k": "counter", "o": "sofa", "x": "crate", "m": "cabinet"}
UNSTRETCHED = set("c")
STEPS = {"north": (0, -1), "south": (0, 1), "east": (1, 0), "west": (-1, 0)}
YAW = {"north": 0, "east": 90, "south": 180, "west": 270}  # turns a model's front (+z) that way


def furniture(plan):
    out = []
    for i, (letter, group) in enumerate(components(plan, "".join(FURNITURE))):
        name, kind, height, colour = FURNITURE[letter]
        rect = bounds(group)
        built = piece("%s%d" % (name, i), kind, plan, rect, height, colour)
        if letter in MODELS:
            built = modelled(built, plan, letter, rect)
        out.append(built)
    return out


def invisible(o):
    """The piece's boxes without their looks: they keep colliding and blocking paths."""
    o["components"] = [c for c in o["components"] if c["type"] != "MeshVisual"]
    o["children"] = [invisible(c) for c in o.get("children", [])
                     if c["components"] or c.get("children")]
    if not o["children"]:
        del o["children"]
    return o


def facing(plan, letter, rect):
    """Where a piece's front looks: away from walls and into the room; a chair looks at the
    table or desk beside it."""
    c0, r0, c1, r1 = rect
    edges = {"north": [(c, r0 - 1) for c in range(c0, c1 + 1)], "south": [(c, r1 + 1) for c in range(c0, c1 + 1)],
             "west": [(c0 - 1, r) for r in range(r0, r1 + 1)], "east": [(c1 + 1, r) for r in range(r0, r1 + 1)]}
    wide = (c1 - c0) >= (r1 - r0)
    best, best_score = None, None
    for side in ("south", "north", "west", "east"):
        if letter not in UNSTRETCHED and (side in ("west", "east")) == wide and (c1 - c0) != (r1 - r0):
            continue  # a long piece faces across its length
        dc, dr = STEPS[side]
        score = sum(1 for c, r in edges[side] if plan.at(c, r) in FLOORISH) * 2
        score -= sum(3 for c, r in edges[side] if plan.at(c, r) in "#W")
        if letter in UNSTRETCHED:
            score += sum(10 for c, r in edges[side] for k in (0, 1)
                         if plan.at(c + dc * k, r + dr * k) in "td")
        if best_score is None or score > best_score:
            best, best_score = side, score
    return best


def modelled(built, plan, letter, rect):
    side = facing(plan, letter, rect)
    mesh = {"type": "MeshVisual", "mesh": "models/%s.glb" % MODELS[letter]}
    shown = []
    cells = [(c, r) for r in range(rect[1], rect[3] + 1) for c in range(rect[0], rect[2] + 1)]
    for k, cell in enumerate(cells if letter in UNSTRETCHED else [rect]):
        one = cell + cell if letter in UNSTRETCHED else cell
        (x, _, z), (sx, _, sz) = rect_box(plan, one, 0, 1, inset=0.08)
        if side in ("west", "east"):
            sx, sz = sz, sx
        scale = [1, 1, 1] if letter in UNSTRETCHED else [round(sx, 3), 1, round(sz, 3)]
        shown.append(obj("Model%d" % k, [mesh], position=[round(x, 3), 0, round(z, 3)],
                         rotation=[0, YAW[side], 0], scale=scale))
    built = invisible(built)
    built["children"] = built.get("children", []) + shown
    return built


MUSHROOM_CAPS = ["#C02A2A", "#8A3AC0", "#2AA0A0", "#D07A20", "#C03A8A"]


def piece(name, kind, plan, rect, height, colour):
    centre, size = rect_box(plan, rect, 0, height, inset=0.08)
    x, _, z = centre
    sx, _, sz = size
    if kind == "table":
        legs = [block("Leg%d" % k, (x + ax * (sx / 2 - 0.1), height / 2, z + az * (sz / 2 - 0.1)),
                      (0.08, height, 0.08), colour, "wood", nav="obstacle")
                for k, (ax, az) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
        top = block("Top", (x, height - 0.03, z), (sx, 0.06, sz), colour, "wood", collide=False)
        return obj(name, children=[top] + legs)
    if kind == "bed":
        frame = block("Frame", (x, 0.18, z), (sx, 0.36, sz), colour, "wood", nav="obstacle")
        mattress = block("Mattress", (x, (0.36 + height) / 2, z), (sx - 0.1, height - 0.36, sz - 0.1),
                         "#B8B0A0", "plain", collide=False)
        long_x = sx >= sz
        px, pz = (x - sx / 2 + 0.35, z) if long_x else (x, z + sz / 2 - 0.35)
        pillow = block("Pillow", (px, height + 0.06, pz), (0.4, 0.12, sz * 0.6) if long_x else (sx * 0.6, 0.12, 0.4),
                       "#D8D0C0", "plain", collide=False)
        return obj(name, children=[frame, mattress, pillow])
    if kind == "shelf":
        back = block("Case", centre, size, colour, "wood", nav="obstacle")
        boards = [block("Board%d" % k, (x, 0.4 + 0.45 * k, z), (sx + 0.04, 0.04, sz + 0.04), "#2E2218", "wood",
                        collide=False) for k in range(4)]
        return obj(name, children=[back] + boards)
    if kind == "screen":
        return obj(name, children=[block("Cloth", centre, size, colour, "plain", nav="obstacle")])
    if kind == "mushroom":
        # Caps in party colours that glow faintly, on pale stems.
        tint = MUSHROOM_CAPS[(rect[0] * 7 + rect[1] * 3) % len(MUSHROOM_CAPS)]
        stem = block("Stem", (x, height * 0.4, z), (sx * 0.28, height * 0.8, sz * 0.28), "#E8E0C8", "plain",
                     nav="obstacle", mesh="cylinder")
        cap = block("Cap", (x, height * 0.82, z), (sx * 1.1, height * 0.55, sz * 1.1), tint, "plain", collide=False,
                    mesh="sphere")
        cap["components"][0]["emission"] = 0.45
        spots = [block("Spot%d" % k, (x + dx * sx * 0.3, height * 0.82 + height * 0.24, z + dz * sz * 0.3),
                       (0.22, 0.08, 0.22), "#F4F0E0", "plain", collide=False, mesh="sphere")
                 for k, (dx, dz) in enumerate(((0.6, 0.2), (-0.5, 0.5), (0.1, -0.7), (-0.7, -0.4)))]
        return obj(name, children=[stem, cap] + spots)
    if kind == "tree":
        trunk = block("Trunk", (x, 1.6, z), (0.45, 3.2, 0.45), "#3A2A1E", "wood", nav="obstacle", mesh="cylinder")
        crowns = [block("Crown%d" % k, (x + dx, h, z + dz), (sx * f, height * 0.35 * f, sz * f), colour, "plain",
                        collide=False, mesh="sphere")
                  for k, (dx, h, dz, f) in enumerate(((0, 3.6, 0, 1.3), (0.4, 4.6, -0.3, 1.0), (-0.3, 5.3, 0.2, 0.7)))]
        return obj(name, children=[trunk] + crowns)
    if kind == "swing":
        posts = [block("Post%d" % k, (x + ax * sx / 2, height / 2, z), (0.12, height, 0.12), colour, "wood",
                       nav="obstacle") for k, ax in enumerate((-1, 1))]
        beam = block("Beam", (x, height, z), (sx, 0.12, 0.12), colour, "wood", collide=False)
        seat = block("Seat", (x, 0.5, z), (0.6, 0.05, 0.3), "#3A2A1A", "wood", collide=False)
        return obj(name, children=posts + [beam, seat])
    if kind == "slide":
        ramp = block("Ramp", (x, height / 2, z), (sx * 0.6, 0.08, sz * 1.1), colour, "plain", collide=False,
                     rotation=(35, 0, 0))
        ladder = block("Ladder", (x, height / 2, z - sz / 2), (sx * 0.6, height, 0.1), "#5A5A62", "plain",
                       nav="obstacle")
        return obj(name, children=[ramp, ladder])
    return obj(name, children=[block("Body", centre, size, colour, "wood" if kind == "low" else None,
                                     nav="obstacle")])


def check(name, plan, starts, creatures, slots):
    """The rules a plan must keep: one start, ten slots, creatures out of reach at the start."""
    def far(a, b, d):
        return (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2 > d * d
    problems = []
    if len(starts) != 1:
        problems.append("needs exactly one S")
    if sorted(plan.at(*c) for c in plan.cells("0123456789")) != list("0123456789"):
        problems.append("needs each toy slot 0-9 once")
    for kind, at in creatures:
        if starts and not far(at, starts[0], 45):
            problems.append("%s at %s sees the start" % (kind, at))
        problems += ["%s at %s is within 9 of slot %s" % (kind, at, s) for s in slots if not far(at, s, 9)]
    if problems:
        raise SystemExit("%s: %s" % (name, "; ".join(problems)))


# ---- the plan from above, for the minimap ---------------------------------------------------------

MAP_PIXELS = 2  # per cell (metre): about one screen pixel a metre on the HUD's map
MAP_COLOURS = {"#": (206, 192, 170, 235), "W": (120, 150, 200, 235)}
MAP_FLOOR, MAP_FURNITURE, MAP_OUTSIDE = (44, 40, 50, 190), (96, 86, 92, 210), (0, 0, 0, 0)


def map_rows(plan):
    """RGBA rows, top row north, of the plan as the minimap shows it: walls light, windows blue,
    furniture grey, floors dark (doorways too, so the ways through read as gaps), outside clear."""
    rows = []
    for r in range(plan.h):
        row = []
        for c in range(plan.w):
            ch = plan.at(c, r)
            px = MAP_OUTSIDE if ch == " " else MAP_COLOURS.get(ch, MAP_FURNITURE if ch in FURNITURE else MAP_FLOOR)
            row += [px] * MAP_PIXELS
        rows += [row] * MAP_PIXELS
    return plan.w * MAP_PIXELS, plan.h * MAP_PIXELS, rows


def build(name, overrides=None):
    """The level's geometry object and the places the scene builder needs; `overrides` replace
    keys of the plan's header (a daytime sky for a mode played on a night plan)."""
    plan = Plan(name, overrides)
    slots = sorted(plan.cells("0123456789"), key=lambda cr: plan.at(*cr))
    creatures = [("Enemctr" if plan.at(c, r) == "E" else "myenemct", plan.world(c, r))
                 for c, r in plan.cells("EG")]
    starts = plan.find("S")
    check(name, plan, starts, creatures, [plan.world(c, r) for c, r in slots])
    geometry = obj("Geometry", children=outside_ground(plan) + floors(plan) + walls(plan) + ceilings(plan) +
                   furniture(plan) + lamps(plan) + moonlight(plan))
    return {
        "plan": plan,
        "geometry": geometry,
        "doors": doors(plan),
        "slots": [plan.world(c, r) for c, r in slots],
        "creatures": creatures,
        "start": starts[0] if starts else (0.0, 0.0),
        "spawns": plan.find("+"),
        "decorations": plan.find("*"),
        "size": plan.size(),
        "map": "pictures/map_" + name.rsplit(".", 1)[0] + ".png",
    }
