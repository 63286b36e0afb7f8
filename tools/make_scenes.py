#!/usr/bin/env python3
"""Writes assets/build.json and the scene files of assets/scenes/ (stdlib only).

Build order (the code relies on indices 0, 1, 2 and on levels from 3 to the end):
  0 "Start"      splash and the self-moving consent screen
  1 "Next Game"  target of the next-game action
  2 "Menu"       the menu, opened by the consent screen's agree button
  3.. "1", "2", ...  level scenes, named by their number
Named only (build index -1): "Policy", "Home", "Loading 1".

Level scenes come from level_scene(); add players, toys and creatures there so every level keeps
the same HUD and end panels. The 2D screens, the HUD and the UI templates come from ui_screens.py.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
LEVEL_COUNT = 3
CONTENTS_PER_LEVEL = 3


# ---- 2D screens (tools/ui_screens.py) --------------------------------------------------------------

from ui_layout import obj  # noqa: E402
from ui_screens import (HUD, OBJECTIVE, backdrop, canvas, home_ui, hud, loading_ui, menu_services, menu_ui,  # noqa: E402
                        mode_overlay, policy_ui, scene, start_ui, touch_controls, video_badge)


def start_scene():
    # The first scene that runs holds the sound manager, which then stays for the whole run.
    return scene([{"template": "templates/sound_manager.json"}] + backdrop("pictures/menu_background.png") +
                 [start_ui()])


def policy_scene():
    return scene(backdrop("pictures/menu_background.png") + [policy_ui()])


def home_like_scene(title):
    return scene(backdrop("pictures/menu_background.png") + [home_ui(title)])


def menu_scene():
    return scene(backdrop("pictures/menu_background.png") + [menu_music(), menu_ui()])


def menu_music():
    """The menu's lullaby, looping from the moment the menu opens."""
    return obj("Music", [{"type": "SoundEmitter", "clip": "sounds/menu_music.wav", "volume": 0.7,
                          "playOnStart": True, "loop": True}])


def loading_scene():
    return scene(backdrop("pictures/menu_background.png") + [loading_ui()])


# ---- level scenes ------------------------------------------------------------------------------

from toys import TOYS, TRIGGER_CENTRE, TRIGGER_SIZE  # noqa: E402  (shared with make_pictures.py)

GROUND_LAYER = 3


def solid(name, position, size, color="#3A3330", walkable=False):
    """A static box on the ground layer: drawn, collided with, and part of the navigation mesh."""
    comps = [{"type": "MeshVisual", "mesh": "cube", "color": color},
             {"type": "BoxVolume", "size": [1, 1, 1]}]
    comps.append({"type": "NavSurface", "size": [1, 1, 1]} if walkable else {"type": "NavObstacle", "size": [1, 1, 1]})
    return obj(name, comps, position=list(position), scale=list(size), layer=GROUND_LAYER)


def level_geometry(number):
    half = 30
    parts = [solid("Floor", (0, -0.5, 0), (2 * half, 1, 2 * half), "#2A2624", walkable=True)]
    for name, pos, size in (("WallNorth", (0, 2, half), (2 * half, 5, 1)), ("WallSouth", (0, 2, -half), (2 * half, 5, 1)),
                            ("WallEast", (half, 2, 0), (1, 5, 2 * half)), ("WallWest", (-half, 2, 0), (1, 5, 2 * half))):
        parts.append(solid(name, pos, size))
    # Each level has its own inner walls, so the three maps differ.
    inner = {1: [((-10, 1.5, 5), (16, 3, 1)), ((12, 1.5, -8), (1, 3, 18))],
             2: [((0, 1.5, 0), (30, 3, 1)), ((-15, 1.5, 15), (1, 3, 14)), ((15, 1.5, -15), (1, 3, 14))],
             3: [((-8, 1.5, -8), (1, 3, 24)), ((8, 1.5, 8), (1, 3, 24)), ((0, 1.5, 20), (12, 3, 1))]}
    for i, (pos, size) in enumerate(inner.get(number, inner[1])):
        parts.append(solid("Wall%d" % (i + 1), pos, size, "#453C37"))
    # Furniture standing on the floor: obstacles to walk and navigate around, kept clear of the
    # toy slots (at least 5 units) and of the player's start.
    for name, (x, z), (w, h, d), colour in LEVEL_PROPS.get(number, LEVEL_PROPS[1]):
        parts.append(solid(name, (x, h / 2, z), (w, h, d), colour))
    return obj("Geometry", children=parts)


CRATE, PILLAR, WOOD, CLOTH = "#5A4632", "#4A4A52", "#6B4E36", "#503040"
LEVEL_PROPS = {
    1: [("Crate1", (-14, -12), (2, 2, 2), CRATE), ("Crate2", (6, -12), (1.5, 1.5, 1.5), CRATE),
        ("Crate3", (-2, -4), (1.2, 1.2, 1.2), CRATE), ("Pillar1", (0, 12), (1, 4, 1), PILLAR),
        ("Pillar2", (-20, 14), (1, 4, 1), PILLAR), ("Shelf", (-27, -6), (1, 2.5, 8), WOOD),
        ("Table", (16, 22), (3, 1, 2), WOOD), ("Sofa", (24, -12), (2, 1.2, 5), CLOTH),
        ("Wardrobe", (-6, 27), (4, 3, 2), WOOD)],
    2: [("Crate1", (-14, -6), (2, 2, 2), CRATE), ("Crate2", (8, -8), (2, 1.5, 2), CRATE),
        ("Crate3", (-4, 10), (1.2, 1.2, 1.2), CRATE), ("Pillar1", (-22, -22), (1, 4, 1), PILLAR),
        ("Pillar2", (22, 22), (1, 4, 1), PILLAR), ("Shelf", (26.5, -4), (1, 2.5, 8), WOOD),
        ("Bed", (-24, 14), (4, 0.8, 6), CLOTH), ("Table", (8, 22), (3, 1, 2), WOOD)],
    3: [("Crate1", (-16, -10), (2, 2, 2), CRATE), ("Crate2", (14, -8), (1.5, 1.5, 1.5), CRATE),
        ("Crate3", (26, -26), (1.2, 1.2, 1.2), CRATE), ("Pillar1", (-2, 8), (1, 4, 1), PILLAR),
        ("Pillar2", (20, 14), (1, 4, 1), PILLAR), ("Shelf", (-26.5, 10), (1, 2.5, 8), WOOD),
        ("Table", (-6, -26), (3, 1, 2), WOOD), ("Wardrobe", (14, 27), (4, 3, 2), WOOD)],
}

# Toy slots (x, z) on the floor, in hunt order; they are also the creatures' roaming points, so
# each stands on open, walkable floor at least 2 units from any wall.
TOY_SLOTS = {
    1: [(-6, -16), (20, -22), (22, -2), (18, 14), (4, 22), (-12, 22), (-24, 10), (-12, 0), (-24, -20), (4, 2)],
    2: [(-6, -14), (22, -20), (24, 6), (6, 10), (-8, 20), (-24, 24), (-22, 4), (-24, -12), (8, -24), (0, 4)],
    3: [(4, -14), (-16, -22), (-20, 0), (-20, 20), (0, 26), (20, 24), (22, 4), (18, -18), (0, 0), (0, 14)],
}
TOY_HUNT = "/ToyHunt"


def toy(parts, yaw):
    """A toy tagged "toy": its first part is its own object (with the trigger box), the others are
    its children, all placed from the slot's floor point."""
    mesh, colour, (x0, y0, z0), (s, _, _) = parts[0]

    def visual(m, c):
        return {"type": "MeshVisual", "mesh": m, "color": c, "emission": 0.25}

    children = []
    for i, part in enumerate(parts[1:]):
        m, c, (x, y, z), (sx, sy, sz) = part[:4]
        child = obj("Part%d" % (i + 1), [visual(m, c)], position=[(x - x0) / s, (y - y0) / s, (z - z0) / s],
                    scale=[sx / s, sy / s, sz / s])
        if len(part) > 4:
            child["rotation"] = list(part[4])
        children.append(child)
    # A faint glow, so the one toy that is switched on can be found in the dark.
    children.append(obj("Glow", [{"type": "Light", "kind": 0, "color": colour, "intensity": 0.8, "range": 4}],
                        position=[0, (1.2 - y0) / s, 0]))
    trigger = {"type": "BoxVolume", "triggerOnly": True,
               "center": [(TRIGGER_CENTRE[0] - x0) / s, (TRIGGER_CENTRE[1] - y0) / s, (TRIGGER_CENTRE[2] - z0) / s],
               "size": [v / s for v in TRIGGER_SIZE]}
    return obj("Toy", [visual(mesh, colour), trigger], children, tag="toy", position=[x0, y0, z0],
               rotation=[0, yaw, 0], scale=[s, s, s])


def toy_hunt(number):
    """The toy-hunt object: slots 0 to 9 (only slot 0 on), each holding its toy."""
    slots = [obj("Slot%d" % k, children=[toy(parts, (37 * k) % 360)], active=(k == 0), position=[x, 0, z])
             for k, ((_, _, parts), (x, z)) in enumerate(zip(TOYS, TOY_SLOTS.get(number, TOY_SLOTS[1])))]
    return obj(TOY_HUNT[1:], [{"type": "lvlmanager",
                               "sp": ["pictures/" + picture for _, picture, _ in TOYS],
                               "tx": [name for name, _, _ in TOYS],
                               "img": OBJECTIVE + "/Picture",
                               "count": OBJECTIVE + "/CountText",
                               "objerctiftxt": OBJECTIVE + "/ObjectiveText"}], slots)


# ---- creatures -----------------------------------------------------------------------------------

# Hidden at a catch: the on-screen controls (templates/touch_controls.json), the HUD's first child.
CREATURE_CONTROLS = HUD + "/ctrui"
CREATURE_LOSE_PANEL = HUD + "/LosePanel"
# Per level: (class, name, (x, z)); each starts more than 45 units from the player's start (nobody
# is chased in the first frame) and more than 9 from every toy slot (a player who lands on a slot
# is not caught at once).
CREATURES = {
    1: [("Enemctr", "Stalker", (24, 24))],
    2: [("myenemct", "Grabber", (14, 26))],
    3: [("Enemctr", "Stalker", (10, 27)), ("myenemct", "Grabber", (-27, 27))],
}


def creature_body():
    """Child 0: the tall dark figure with glowing eyes, and its "scream" (a lunge with a shake)."""
    dark, limb = "#0B0A0D", "#15121A"

    def part(name, mesh, colour, pos, size, emission=0.0, rotation=None):
        c = {"type": "MeshVisual", "mesh": mesh, "color": colour}
        if emission:
            c["emission"] = emission
        o = obj(name, [c], position=list(pos), scale=list(size))
        if rotation:
            o["rotation"] = list(rotation)
        return o

    def keys(*pairs):
        return [{"time": t, "value": v} for t, v in pairs]

    animation = {"type": "StateAnimation", "initialState": "idle", "states": [
        {"name": "idle", "loop": True, "duration": 3, "relative": True,
         "eulerZ": keys((0, 0), (0.75, 2), (2.25, -2), (3, 0))},
        {"name": "scream", "duration": 1.2, "relative": True,
         "positionZ": keys((0, 0), (0.25, 0.7), (1.2, 0.5)),
         "eulerX": keys((0, 0), (0.25, -18), (1.2, -12)),
         "eulerZ": keys((0, 0), (0.3, 4), (0.4, -4), (0.5, 4), (0.6, -4), (0.7, 3), (0.8, -3), (1.2, 0))},
    ]}
    return obj("Body", [animation], [
        part("Torso", "capsule", dark, (0, 1.45, 0), (0.7, 1.1, 0.45)),
        part("Head", "sphere", dark, (0, 2.75, 0.05), (0.5, 0.6, 0.5)),
        part("EyeLeft", "sphere", "#FF2A1A", (-0.11, 2.8, 0.27), (0.09, 0.06, 0.05), emission=1),
        part("EyeRight", "sphere", "#FF2A1A", (0.11, 2.8, 0.27), (0.09, 0.06, 0.05), emission=1),
        part("ArmLeft", "capsule", limb, (-0.5, 1.35, 0.1), (0.16, 0.85, 0.16), rotation=(10, 0, 8)),
        part("ArmRight", "capsule", limb, (0.5, 1.35, 0.1), (0.16, 0.85, 0.16), rotation=(10, 0, -8)),
        obj("EyeGlow", [{"type": "Light", "kind": 0, "color": "#FF3020", "intensity": 0.6, "range": 3}],
            position=[0, 2.8, 0.4]),
    ])


def creature(kind, name, x, z):
    """A creature on the navigation mesh: child 0 its body (the "scream" state), child 1 the point
    the player is turned to face (at floor level, so the player only turns about the vertical)."""
    return obj(name, [{"type": "NavAgent", "speed": 3.2, "acceleration": 8, "turnSpeed": 240,
                       "arriveDistance": 0.1, "radius": 0.5, "height": 2},
                      {"type": kind, "ctrui": CREATURE_CONTROLS, "losepanel": CREATURE_LOSE_PANEL}],
               [creature_body(), obj("FacePoint", position=[0, 0, 0.6])], position=[x, 0, z])


def creatures(number):
    return obj("Creatures", children=[creature(kind, name, x, z)
                                      for kind, name, (x, z) in CREATURES.get(number, CREATURES[1])])


# Spawn points and random variants: a few crates copied in at the start, and one of three
# decorations picked at random, so each visit to a level differs a little.
PROP_SPOTS = {1: [(-27, -27), (27, 27)], 2: [(27, -27), (-27, 27)], 3: [(-27, 27), (27, -27)]}


def props(number):
    spawns = [obj("CrateSpawn%d" % (i + 1), [{"type": "pointinstant", "g": "templates/crate.json"}],
                  position=[x, 0.45, z]) for i, (x, z) in enumerate(PROP_SPOTS[number])]
    variants = obj("Decoration", [{"type": "effectCtr"}], [
        obj("BrokenDoll", [{"type": "MeshVisual", "mesh": "sphere", "color": "#C9B8A8"}], active=False,
            position=[-27, 0.3, 0], scale=[0.6, 0.6, 0.6]),
        obj("Candle", [{"type": "MeshVisual", "mesh": "cylinder", "color": "#E8DCC0", "emission": 0.6},
                       {"type": "Light", "color": "#FFB050", "intensity": 1.5, "range": 8}], active=False,
            position=[27, 0.3, 0], scale=[0.15, 0.3, 0.15]),
        obj("MusicBox", [{"type": "MeshVisual", "mesh": "cube", "color": "#6A2E2E"}], active=False,
            position=[0, 0.25, 27], scale=[0.5, 0.5, 0.5]),
    ])
    return obj("Props", children=spawns + [variants])


# The game modes: playable variants of the levels, reached by name from the menu's mode buttons.
# (scene name, file, map, title, ambient, fog colour, fog density)
MODES = [
    ("场景_挑战关卡选择", "mode_challenge_select.json", 1, "挑战关卡选择", "#14121A", "#050408", 0.05),
    ("场景_PVP_前院白天", "mode_pvp_frontyard_day.json", 2, "双人模式：前院白天", "#6A6A72", "#9A9AA4", 0.012),
    ("场景_沙盒_后院", "mode_sandbox_backyard.json", 3, "沙盒：后院", "#16181A", "#06080A", 0.035),
    ("场景_沙盒", "mode_sandbox.json", 1, "沙盒：前院", "#2A2020", "#120A08", 0.03),
    ("场景_挑战_病毒性扩散", "mode_challenge_virus.json", 2, "挑战：病毒性扩散", "#0E1A10", "#041006", 0.06),
    ("场景_挑战_蘑菇派对", "mode_challenge_mushroom.json", 3, "挑战：蘑菇派对", "#1A0E1C", "#0A040C", 0.05),
]


def mode_scene(name, number, title, ambient, fog_colour, fog_density):
    level = level_scene(number, mode=name)
    for o in level["objects"]:
        if o.get("name") == "Lighting":
            o["components"][0].update({"ambient": ambient, "fogColor": fog_colour, "fogDensity": fog_density})
        if o.get("name") == "Canvas":
            # Before the HUD, so its panels draw over them.
            o["children"] = mode_overlay(name, title) + o["children"]
    return level


def level_scene(number, mode=None):
    contents = [obj("Content%d" % (k + 1), active=False, position=[0, 0, 10 * k]) for k in range(CONTENTS_PER_LEVEL)]
    return scene([
        obj("Game", [{"type": "gamemanager",
                      "LevelsContenu": ["/Levels/" + c["name"] for c in contents]}]),
        obj("Levels", children=contents),
        obj("Lighting", [{"type": "SceneLighting", "ambient": "#14121A", "fog": True, "fogColor": "#050408",
                          "fogDensity": 0.045}]),
        level_geometry(number),
        toy_hunt(number),
        {"template": "templates/player.json", "position": [0, 0.05, -20]},
        creatures(number),
        props(number),
        {"template": "templates/ambience.json"},
        {"template": "templates/tension.json"},
        obj("ShotOrigin", position=[0, 1.5, 0]),
        obj("Shots"),
        canvas([hud(mode)]),
    ])


# ---- output ------------------------------------------------------------------------------------

def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    indexed = [("Start", "start.json", start_scene()),
               ("Next Game", "next_game.json", home_like_scene("更多游戏")),
               ("Menu", "menu.json", menu_scene())]
    indexed += [(str(n), "level%d.json" % n, level_scene(n)) for n in range(1, LEVEL_COUNT + 1)]
    named = [("Policy", "policy.json", policy_scene()),
             ("Home", "home.json", home_like_scene("首页")),
             ("Loading 1", "loading1.json", loading_scene())]
    named += [(n, f, mode_scene(n, level, title, amb, fog, dens)) for n, f, level, title, amb, fog, dens in MODES]
    # Scenes written by their own tools (the rewards UI), listed here by name.
    extra = [("rewards", "rewards.json")]
    for _, file, data in indexed + named:
        write("scenes/" + file, data)
    write("templates/touch_controls.json", touch_controls())
    write("templates/menu_services.json", menu_services())
    write("templates/video_badge.json", video_badge())
    write("templates/crate.json", obj("Crate", [{"type": "MeshVisual", "mesh": "cube", "color": "#4A3A2A"},
                                                {"type": "BoxVolume", "size": [1, 1, 1]}],
                                      scale=[0.9, 0.9, 0.9], layer=GROUND_LAYER))
    write("templates/bullet.json", obj("Bullet", [{"type": "MeshVisual", "mesh": "sphere", "color": "#FFD27A",
                                                   "emission": 1}, {"type": "bulletgo", "speed": 30}],
                                       scale=[0.2, 0.2, 0.2]))
    write("build.json", {
        "scenes": [{"name": n, "file": "scenes/" + f} for n, f, _ in indexed],
        "named": [{"name": n, "file": "scenes/" + f} for n, f, _ in named] +
                 [{"name": n, "file": "scenes/" + f} for n, f in extra],
    })


if __name__ == "__main__":
    main()
