"""The ten toys of the hunt, in hunt order: name, picture and shape (stdlib only).

make_scenes.py builds each toy from its parts; make_pictures.py draws the objective picture from
the same parts seen from the front, so the HUD picture and the toy in the level match.

A part is (mesh, colour, centre, size[, rotation]) in world units, with the slot's origin on the
floor. The first part is the toy's own object and must have equal sizes on all three axes (its
scale carries over to the other parts, which are its children) and is not turned.
"""

TOYS = [
    ("泰迪熊", "toy_0.png", [
        ("sphere", "#8B5A2B", (0, 0.32, 0), (0.5, 0.5, 0.5)),
        ("sphere", "#9C6B3A", (0, 0.74, 0), (0.34, 0.34, 0.34)),
        ("sphere", "#6E4521", (-0.14, 0.9, 0), (0.12, 0.12, 0.12)),
        ("sphere", "#6E4521", (0.14, 0.9, 0), (0.12, 0.12, 0.12)),
        ("sphere", "#E8C9A0", (0, 0.7, -0.15), (0.12, 0.1, 0.08)),
    ]),
    ("小木马", "toy_1.png", [
        ("cube", "#C0392B", (0, 0.5, 0), (0.28, 0.28, 0.28)),
        ("cube", "#C0392B", (0.1, 0.5, 0), (0.7, 0.24, 0.26)),
        ("cube", "#E67E22", (0.45, 0.72, 0), (0.18, 0.34, 0.18)),
        ("cube", "#8E44AD", (0.05, 0.2, 0), (0.1, 0.4, 0.3)),
        ("cube", "#F5D76E", (0.05, 0.03, 0), (1.0, 0.06, 0.34)),
    ]),
    ("皮球", "toy_2.png", [
        ("sphere", "#E74C3C", (0, 0.32, 0), (0.6, 0.6, 0.6)),
        ("cylinder", "#FFFFFF", (0, 0.32, 0), (0.62, 0.06, 0.62)),
        ("cylinder", "#3498DB", (0, 0.32, 0), (0.62, 0.06, 0.62), (0, 0, 90)),
    ]),
    ("积木", "toy_3.png", [
        ("cube", "#2E86DE", (-0.17, 0.16, 0), (0.32, 0.32, 0.32)),
        ("cube", "#F1C40F", (0.17, 0.16, 0), (0.32, 0.32, 0.32)),
        ("cube", "#E74C3C", (0, 0.48, 0), (0.32, 0.32, 0.32)),
        ("cube", "#27AE60", (0, 0.76, 0), (0.24, 0.24, 0.24), (0, 45, 0)),
    ]),
    ("小汽车", "toy_4.png", [
        ("cube", "#F39C12", (0, 0.42, 0), (0.36, 0.36, 0.36)),
        ("cube", "#D35400", (0, 0.22, 0), (0.9, 0.22, 0.44)),
        ("cylinder", "#222222", (-0.28, 0.1, -0.24), (0.2, 0.06, 0.2), (90, 0, 0)),
        ("cylinder", "#222222", (0.28, 0.1, -0.24), (0.2, 0.06, 0.2), (90, 0, 0)),
        ("cylinder", "#222222", (-0.28, 0.1, 0.24), (0.2, 0.06, 0.2), (90, 0, 0)),
        ("cylinder", "#222222", (0.28, 0.1, 0.24), (0.2, 0.06, 0.2), (90, 0, 0)),
    ]),
    ("布娃娃", "toy_5.png", [
        ("sphere", "#F5CBA7", (0, 0.78, 0), (0.26, 0.26, 0.26)),
        ("cube", "#E84393", (0, 0.45, 0), (0.32, 0.42, 0.2)),
        ("cube", "#F5CBA7", (-0.24, 0.5, 0), (0.1, 0.32, 0.1)),
        ("cube", "#F5CBA7", (0.24, 0.5, 0), (0.1, 0.32, 0.1)),
        ("cube", "#6C3483", (-0.08, 0.12, 0), (0.1, 0.24, 0.1)),
        ("cube", "#6C3483", (0.08, 0.12, 0), (0.1, 0.24, 0.1)),
        ("sphere", "#7B3F00", (0, 0.88, 0.03), (0.28, 0.14, 0.28)),
    ]),
    ("陀螺", "toy_6.png", [
        ("sphere", "#9B59B6", (0, 0.32, 0), (0.44, 0.44, 0.44)),
        ("cylinder", "#F1C40F", (0, 0.34, 0), (0.48, 0.05, 0.48)),
        ("cylinder", "#ECF0F1", (0, 0.62, 0), (0.06, 0.3, 0.06)),
        ("sphere", "#34495E", (0, 0.08, 0), (0.12, 0.12, 0.12)),
    ]),
    ("小火车", "toy_7.png", [
        ("cube", "#1ABC9C", (-0.25, 0.4, 0), (0.34, 0.34, 0.34)),
        ("cylinder", "#16A085", (0.15, 0.3, 0), (0.3, 0.24, 0.3), (0, 0, 90)),
        ("cube", "#2C3E50", (0, 0.12, 0), (0.9, 0.1, 0.34)),
        ("cylinder", "#E74C3C", (0.25, 0.56, 0), (0.1, 0.16, 0.1)),
        ("cylinder", "#111111", (-0.25, 0.08, -0.2), (0.16, 0.05, 0.16), (90, 0, 0)),
        ("cylinder", "#111111", (0.25, 0.08, -0.2), (0.16, 0.05, 0.16), (90, 0, 0)),
    ]),
    ("拨浪鼓", "toy_8.png", [
        ("sphere", "#F5D76E", (0, 0.06, 0), (0.1, 0.1, 0.1)),
        ("cylinder", "#E74C3C", (0, 0.7, 0), (0.34, 0.34, 0.34), (90, 0, 0)),
        ("cylinder", "#F5D76E", (0, 0.32, 0), (0.06, 0.5, 0.06)),
        ("sphere", "#F5D76E", (-0.24, 0.72, 0), (0.08, 0.08, 0.08)),
        ("sphere", "#F5D76E", (0.24, 0.72, 0), (0.08, 0.08, 0.08)),
    ]),
    ("机器人", "toy_9.png", [
        ("cube", "#95A5A6", (0, 0.82, 0), (0.26, 0.26, 0.26)),
        ("cube", "#7F8C8D", (0, 0.46, 0), (0.4, 0.42, 0.26)),
        ("cube", "#5D6D7E", (-0.1, 0.13, 0), (0.12, 0.26, 0.12)),
        ("cube", "#5D6D7E", (0.1, 0.13, 0), (0.12, 0.26, 0.12)),
        ("sphere", "#E74C3C", (0, 1.0, 0), (0.08, 0.08, 0.08)),
        ("sphere", "#00E5FF", (-0.06, 0.84, -0.13), (0.06, 0.06, 0.02)),
        ("sphere", "#00E5FF", (0.06, 0.84, -0.13), (0.06, 0.06, 0.02)),
    ]),
]

# The model of each toy (assets/models/<name>.glb, tools/make_models.py), in hunt order: the same
# shapes and colours as the parts above, which the HUD pictures are drawn from.
MODELS = ["toy_teddy", "toy_horse", "toy_ball", "toy_blocks", "toy_car", "toy_doll", "toy_top", "toy_train",
          "toy_drum", "toy_robot"]

# The trigger box of every toy, in world units from the slot's origin: wider than any toy so that
# walking up to it counts.
TRIGGER_CENTRE = (0, 0.6, 0)
TRIGGER_SIZE = (1.2, 1.2, 1.2)
