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

from policy_text import POLICY, wrap  # noqa: E402
from ui_layout import BOTTOM, CENTRE, TOP, obj, place  # noqa: E402
from ui_screens import (HUD, OBJECTIVE, PANEL_ART, backdrop, bind, button, canvas, dialog, heading,  # noqa: E402
                        home_ui, hud, key_action, loading_ui, menu_services, menu_ui, mode_overlay, policy_ui, scene,
                        start_ui, touch_controls, video_badge)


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
                          "playOnStart": True, "loop": True, "music": True}])


def loading_scene():
    return scene(backdrop("pictures/menu_background.png") + [loading_ui()])


# ---- level scenes ------------------------------------------------------------------------------

from toys import MODELS as TOY_MODELS, TOYS, TRIGGER_CENTRE, TRIGGER_SIZE  # noqa: E402  (shared with make_pictures.py)

import level_plan  # noqa: E402
from make_pictures import png_rows  # noqa: E402

GROUND_LAYER = level_plan.GROUND_LAYER
# Each level is built from its plan in tools/levels/ (docs/levels.md has the notation).
LEVEL_PLANS = {1: "house.txt", 2: "school.txt", 3: "hospital.txt"}
_built = {}


def level(number):
    """The built plan of a level (a level number, or a mode's (plan, header overrides)): geometry,
    doors, toy slots, creature and player starts."""
    name, overrides = (LEVEL_PLANS.get(number, LEVEL_PLANS[1]), ()) if isinstance(number, int) else number
    key = (name, overrides)
    if key not in _built:
        _built[key] = level_plan.build(name, dict(overrides))
    return _built[key]


def level_geometry(number):
    return level(number)["geometry"]


def level_doors(number):
    return obj("Doors", children=level(number)["doors"])


TOY_HUNT = "/ToyHunt"


def toy(model, parts, yaw):
    """A toy tagged "toy": its model and the trigger box, on the slot's floor point."""
    # A faint light in the toy's colour, so the one toy that is switched on can be found in the dark.
    glow = obj("Glow", [{"type": "Light", "kind": 0, "color": parts[0][1], "intensity": 0.8, "range": 4}],
               position=[0, 1.2, 0])
    trigger = {"type": "BoxVolume", "triggerOnly": True, "center": list(TRIGGER_CENTRE), "size": list(TRIGGER_SIZE)}
    # The models face +z; the toys of parts faced -z, as their pictures show them.
    return obj("Toy", [{"type": "MeshVisual", "mesh": "models/%s.glb" % model}, trigger], [glow], tag="toy",
               rotation=[0, (yaw + 180) % 360, 0])


def toy_hunt(number):
    """The toy-hunt object: slots 0 to 9 (only slot 0 on), each holding its toy."""
    slots = [obj("Slot%d" % k, children=[toy(model, parts, (37 * k) % 360)], active=(k == 0), position=[x, 0, z])
             for k, ((_, _, parts), model, (x, z)) in enumerate(zip(TOYS, TOY_MODELS, level(number)["slots"]))]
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
# Creatures start where the level's plan puts them: far from the player's start, so nobody is
# chased in the first frame, and away from the toy slots.
CREATURE_NAMES = {"Enemctr": "Stalker", "myenemct": "Grabber"}


# Each class's model (tools/make_models.py) and the ground speeds its walk and run were laid down
# for, so the clips play at the agent's speed without the feet sliding; where its eyes are.
CREATURE_MODELS = {
    "Enemctr": {"model": "stalker", "walkSpeed": 2.35, "runSpeed": 4.4, "eyes": [0, 3.0, 0.2]},
    "myenemct": {"model": "grabber", "walkSpeed": 1.4, "runSpeed": 3.2, "eyes": [0, 1.68, 0.8]},
}


def creature_body(kind):
    """Child 0: the figure, posed by its clips. The controller's states name them: "idle" (the
    walk and run follow the agent's speed) and "scream" (played once at the catch and held: the
    clip keeps the feet and the place, since no state may move a creature whose agent stopped)."""
    figure = CREATURE_MODELS[kind]
    animation = {"type": "StateAnimation", "initialState": "idle", "states": [
        {"name": "idle", "loop": True, "duration": 3},
        {"name": "scream", "duration": 2},
    ]}
    playback = {"type": "ClipPlayback", "walkSpeed": figure["walkSpeed"], "runSpeed": figure["runSpeed"], "fade": 0.25,
                "stillBelow": 0.1}
    ex, ey, ez = figure["eyes"]
    return obj("Body", [animation], [
        obj("Figure", [{"type": "MeshVisual", "mesh": "models/%s.glb" % figure["model"]}, playback]),
        # The eyes' glow lights the figure and the floor before it: at a catch that switches the
        # player (and the flashlight) off, it is the light the player sees the creature by.
        obj("EyeGlow", [{"type": "Light", "kind": 0, "color": "#FF3020", "intensity": 3, "range": 7}],
            position=[ex, ey, ez + 0.3]),
    ])


def creature(kind, name, x, z):
    """A creature on the navigation mesh: child 0 its body (the "scream" state), child 1 the point
    the player is turned to face (at floor level, so the player only turns about the vertical)."""
    return obj(name, [{"type": "NavAgent", "speed": 3.2, "acceleration": 8, "turnSpeed": 240,
                       "arriveDistance": 0.1, "radius": 0.5, "height": 2},
                      {"type": kind, "ctrui": CREATURE_CONTROLS, "losepanel": CREATURE_LOSE_PANEL}],
               [creature_body(kind), obj("FacePoint", position=[0, 0, 0.6])], position=[x, 0, z])


def creatures(number):
    placed = level(number)["creatures"]
    return obj("Creatures", children=[creature(kind, CREATURE_NAMES[kind] + ("%d" % (i + 1) if i else ""), x, z)
                                      for i, (kind, (x, z)) in enumerate(placed)])


# Spawn points and random variants: a few crates copied in at the start, and one of three
# decorations picked at random, so each visit to a level differs a little.
def props(number):
    (dx, dz), (cx, cz), (mx, mz) = level(number)["decorations"][:3]
    spawns = [obj("CrateSpawn%d" % (i + 1), [{"type": "pointinstant", "g": "templates/crate.json"}],
                  position=[x, 0.45, z]) for i, (x, z) in enumerate(level(number)["spawns"])]
    variants = obj("Decoration", [{"type": "effectCtr"}], [
        obj("BrokenDoll", [{"type": "MeshVisual", "mesh": "sphere", "color": "#C9B8A8"}], active=False,
            position=[dx, 0.3, dz], scale=[0.6, 0.6, 0.6]),
        obj("Candle", [{"type": "MeshVisual", "mesh": "cylinder", "color": "#E8DCC0", "emission": 0.6},
                       {"type": "Light", "color": "#FFB050", "intensity": 1.5, "range": 8}], active=False,
            position=[cx, 0.3, cz], scale=[0.15, 0.3, 0.15]),
        obj("MusicBox", [{"type": "MeshVisual", "mesh": "cube", "color": "#6A2E2E"}], active=False,
            position=[mx, 0.25, mz], scale=[0.5, 0.5, 0.5]),
    ])
    return obj("Props", children=spawns + [variants])


# The house levels' fog is the player camera's clear colour (templates/player.json): what the fog
# swallows fades into the background, so the renderer can leave it out.
NIGHT_FOG = "#05050A"

# The game modes: playable variants of the levels, reached by name from the menu's mode buttons.
# (scene name, file, plan and header overrides, title, ambient, fog colour, fog density)
DAY = (("sky", "#9FB2C4"), ("floor colour", "#3E5A2E"), ("outside", "#3A5228"))
MODES = [
    ("场景_挑战关卡选择", "mode_challenge_select.json", ("house.txt", ()), "挑战关卡选择", "#14121A", NIGHT_FOG, 0.05),
    ("场景_PVP_前院白天", "mode_pvp_frontyard_day.json", ("yard_front.txt", DAY), "双人模式：前院白天", "#8A8C90",
     "#A8B4C0", 0.014),
    ("场景_沙盒_后院", "mode_sandbox_backyard.json", ("yard_back.txt", ()), "沙盒：后院", "#1A1E26", "#0A0E16", 0.03),
    ("场景_沙盒", "mode_sandbox.json", ("yard_front.txt", ()), "沙盒：前院", "#1E1C20", "#0C0A10", 0.03),
    ("场景_挑战_病毒性扩散", "mode_challenge_virus.json", ("hospital.txt", (("lamp colour", "#A0FFA0"),)),
     "挑战：病毒性扩散", "#0E1A10", "#041006", 0.06),
    ("场景_挑战_蘑菇派对", "mode_challenge_mushroom.json", ("grove.txt", ()), "挑战：蘑菇派对", "#1A0E1C", "#0A040C",
     0.035),
]
# The challenge picker of the select mode: the challenge scenes it opens.
CHALLENGES = [("病毒性扩散", "场景_挑战_病毒性扩散"), ("蘑菇派对", "场景_挑战_蘑菇派对")]


def challenge_picker():
    """A dialog over the select mode's start: pick a challenge, or play this one."""
    path = "/Canvas/ChallengePicker"
    picks = [button("Pick%d" % i, caption, [bind(path + "/Pick%d" % i, "SceneLink", "Open")],
                    place((240, 64), CENTRE, (-140 + 280 * i, 0)), extra=[{"type": "SceneLink", "scene": scene_name}])
             for i, (caption, scene_name) in enumerate(CHALLENGES)]
    stay = button("StayButton", "就在这里", [bind(path, "Object", "SetActiveFlag", False)],
                  place((240, 64), BOTTOM, (0, 50)))
    picker = dialog("ChallengePicker", (680, 380), PANEL_ART,
                    [heading("Heading", "选择挑战", place((560, 60), TOP, (0, -40)), size=40)] + picks + [stay])
    # The back key stays here, as 就在这里 does.
    picker["components"].append(key_action([bind(path, "Object", "SetActiveFlag", False)]))
    return picker


def mode_scene(name, number, title, ambient, fog_colour, fog_density):
    level = level_scene(number, mode=name)
    if name == MODES[0][0]:
        for o in level["objects"]:
            if o.get("name") == "Canvas":
                o["children"].append(challenge_picker())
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
        obj("Lighting", [{"type": "SceneLighting", "ambient": "#14121A", "fog": True, "fogColor": NIGHT_FOG,
                          "fogDensity": 0.045}]),
        level_geometry(number),
        level_doors(number),
        toy_hunt(number),
        {"template": "templates/player.json", "position": [level(number)["start"][0], 0.05, level(number)["start"][1]]},
        creatures(number),
        props(number),
        {"template": "templates/ambience.json"},
        {"template": "templates/tension.json"},
        obj("ShotOrigin", position=[0, 1.5, 0]),
        obj("Shots"),
        canvas([hud(mode, level(number)["size"], level(number)["map"])]),
    ])


# ---- output ------------------------------------------------------------------------------------

def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


def write_text(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_maps():
    """The minimap's picture of every plan a scene was built from."""
    for built in _built.values():
        path = os.path.join(ROOT, built["map"])
        with open(path, "wb") as f:
            f.write(png_rows(*level_plan.map_rows(built["plan"])))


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
    write_text("host/privacy_policy.txt", wrap(POLICY, 30) + "\n")
    write_maps()
    write("templates/touch_controls.json", touch_controls())
    write("templates/menu_services.json", menu_services())
    write("templates/video_badge.json", video_badge())
    # The crate model stands on its floor point; the box it pushes with is centred.
    write("templates/crate.json", obj("Crate", [{"type": "BoxVolume", "size": [1, 1, 1]}],
                                      [obj("Model", [{"type": "MeshVisual", "mesh": "models/crate.glb"}],
                                           position=[0, -0.5, 0])],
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
