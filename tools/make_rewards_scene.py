#!/usr/bin/env python3
"""Writes the rewards UI scene (assets/scenes/rewards.json) and the test fixture that holds two
copies of it in one scene, the second with a first-run stamina grant of 3 (tests/fixtures/rewards/twin.json). Stdlib only; run from anywhere.

The rewards component finds its UI by child names, and by index in two places: the home screen
"主页" is the root's first child, and the stamina panel's back-to-home button is its first child's
first child's first child. The balances stay along the top; the panels open centred below them.
"""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from ui_layout import BOTTOM, CENTRE, LEFT, MARGIN, RIGHT, TOP, TOP_LEFT, TOP_RIGHT, fill, label, obj, place, row  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
BLUE, RED = "#3A7BD5", "#C03030"
# Panels stand under the balances: centred this far below the middle, at most this tall.
PANEL_DROP, PANEL_HEIGHT = 45, 560


def node(name, rect, color=None, active=True, children=(), extra=(), modal=False):
    if modal:
        rect = dict(rect, modal=True)
    comps = [rect]
    if color:
        comps.append({"type": "Image", "color": color})
    comps.extend(extra)
    return obj(name, comps, list(children), active=active)


def button(name, text, rect, color=BLUE, on_click=(), font=28):
    return node(name, rect, color, children=[label("Label", text, size=font)],
                extra=[{"type": "Button", "onClick": list(on_click)}])


def close_button(on_click):
    return button("关闭", "X", place((60, 60), TOP_RIGHT, (-12, -12)), RED, on_click)


def panel(name, size, color, children, active=True):
    """A dialog centred under the balances; it takes the pointer for what lies beneath."""
    return node(name, place(size, CENTRE, (0, -PANEL_DROP)), color, active, children, modal=True)


def notice(name, size, color, children, anchor=CENTRE, offset=(0, 0)):
    """A message or claim dialog inside a panel, hidden until the component shows it."""
    return node(name, place(size, anchor, offset), color, False, children, modal=True)


def show(path, on):
    return {"target": path, "component": "Object", "method": "SetActiveFlag", "args": [on]}


def balance(name, reward, caption, anchor, offset):
    # The balance's own name goes last: the component reads the value and the button by name.
    return node(name, place((300, 80), anchor, offset), "#2A2C3C", children=[
        label("Value", "0", place((110, 60), LEFT, (84, 0)), alignment=3),
        button(reward, caption, place((90, 60), RIGHT, (-10, 0))),
        label("Caption", name, place((64, 60), LEFT, (12, 0)), size=26, colour="#E0C060"),
    ])


def home(p):
    return node("主页", fill(), children=[
        balance("金币", "金币激励", "+10", TOP_LEFT, (MARGIN, -MARGIN)),
        balance("体力", "体力激励", "+5", TOP, (0, -MARGIN)),
        button("签到入口", "签到", place((200, 80), BOTTOM, (-160, 40)), on_click=[show(p + "/签到", True)]),
        button("抽奖入口", "抽奖", place((200, 80), BOTTOM, (160, 40)), on_click=[show(p + "/抽奖", True)]),
        button("体力入口", "体力", place((120, 80), TOP_RIGHT, (-MARGIN, -MARGIN)), on_click=[show(p + "/体力", True)]),
    ])


def sign_in(p):
    xs = row(7, 110, 12)
    days = [node("Day%d" % (i + 1), place((110, 160), CENTRE, (x, 0)), "#FFFFFF30", children=[
        label("Label", "第%d天" % (i + 1), place((110, 40), TOP, (0, -10)), size=22),
        node("guang", fill(), "#FFD70080", active=False),
        node("ylq", fill(), "#00000090", active=False, children=[label("Label", "已领取", place((110, 40)), size=22)]),
    ]) for i, x in enumerate(xs)]
    return panel("签到", (900, PANEL_HEIGHT), "#202040", [
        label("标题", "每日签到", place((400, 50), TOP, (0, -24)), size=34),
        node("主签到", place((860, 160), TOP, (0, -96)), children=days),
        notice("领取", (600, 200), "#303060", [
            label("Label", "领取今日奖励", place((500, 50), TOP, (0, -20))),
            button("双倍领取", "双倍领取", place((220, 70), BOTTOM, (-130, 30))),
            button("单倍领取", "单倍领取", place((220, 70), BOTTOM, (130, 30))),
        ], BOTTOM, (0, 30)),
        notice("签到成功", (600, 200), "#306030", [
            label("Label", "签到成功", place((500, 50), TOP, (0, -30)), size=32),
            button("确定", "确定", place((160, 60), BOTTOM, (0, 30)), on_click=[show(p + "/签到/签到成功", False)]),
        ], BOTTOM, (0, 30)),
        close_button([show(p + "/签到", False)]),
    ])


def wheel(p):
    # The disc art puts sector r's prize under the pointer at a z angle of r x 45 degrees. The disc
    # comes first so the buttons draw over its turning corners.
    return panel("抽奖", (900, PANEL_HEIGHT), "#402020", [
        node("主抽奖", fill(), children=[
            node("wheelVideo", place((360, 360), CENTRE, (0, 20)), "#FFFFFF"),
            node("Pointer", place((30, 50), CENTRE, (0, 225)), "#FF0000"),
            close_button([show(p + "/抽奖", False)]),
            button("领取", "抽奖", place((200, 64), BOTTOM, (0, 16)), "#D58A3A"),
        ]),
        notice("领取", (600, 300), "#303060", [
            label("Text金币", "0金币", place((400, 60), TOP, (0, -50)), size=32),
            button("双倍领取", "双倍领取", place((220, 70), BOTTOM, (-130, 40))),
            button("单倍领取", "单倍领取", place((220, 70), BOTTOM, (130, 40))),
        ]),
        notice("领取成功", (600, 300), "#306030", [
            label("Label", "领取成功", place((500, 60), TOP, (0, -60)), size=32),
            button("确定", "确定", place((160, 60), BOTTOM, (0, 50)), on_click=[show(p + "/抽奖/领取成功", False)]),
        ]),
    ], active=False)


def leave(p):
    # The rewards UI outlives its scene: put it away on the way home, or it stays under the home
    # screen, its open panel beneath the home screen's title. A later visit starts a fresh copy.
    panels = [show(p + "/" + name, False) for name in ("签到", "抽奖", "体力", "金币不足")]
    return panels + [{"target": p, "component": "AdMore", "method": "isShow", "args": [False]}]


def stamina(p):
    # "体力" -> first child -> first child -> first child is the back-to-home button.
    # As large as the other panels, so that whichever is open hides the same part of the home screen.
    return panel("体力", (900, PANEL_HEIGHT), "#203040", [
        node("Window", fill(), children=[
            node("Top", {"type": "UiRect", "anchorLow": [0, 1], "anchorHigh": [1, 1], "pivot": [0.5, 1],
                         "placement": [0, 0], "extent": [0, 100]}, children=[
                button("返回首页", "返回首页", place((200, 64), LEFT, (16, 0)), on_click=leave(p)),
                label("标题", "获取体力", place((240, 56)), size=34),
            ]),
            button("视频体力", "看视频 +5", place((240, 80), CENTRE, (-140, 10))),
            button("金币体力", "10金币 +1", place((240, 80), CENTRE, (140, 10))),
            close_button([show(p + "/体力", False)]),
        ]),
        notice("获得体力", (400, 70), "#306030", [label("Label", "获得体力 +1")], BOTTOM, (0, 24)),
    ], active=False)


def no_coins(p):
    return panel("金币不足", (600, 300), "#603030", [
        label("Label", "金币不足", place((400, 60), TOP, (0, -40)), size=32),
        button("金币激励", "看视频 +10", place((240, 70), BOTTOM, (0, 50))),
        close_button([show(p + "/金币不足", False)]),
    ], active=False)


def rewards_ui(root="RewardsUI", default_tili=10):
    p = "/" + root
    ad_more = {
        "type": "AdMore",
        "defaultTiLi": default_tili,
        "体力Txt": p + "/主页/体力/Value",
        "金币Txt": p + "/主页/金币/Value",
        # Spins up, slows towards normalised time 1 and then keeps a slow turn (about 100 degrees a
        # second at time 1, under 2 degrees a frame at 60 frames a second), so the stop test can
        # always catch a 45-degree window.
        "curve": [
            {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
            {"time": 0.3, "value": 0.5, "inTangent": 0, "outTangent": 0},
            {"time": 1, "value": 0.01, "inTangent": 0, "outTangent": 0},
        ],
    }
    # Its own canvas: the object outlives the scene it came with. The not-enough-coins notice comes
    # after the stamina panel, whose coin button opens it.
    return obj(root, [fill(), {"type": "UiCanvas", "referenceSize": [1280, 720], "match": 1}, ad_more],
               [home(p), sign_in(p), wheel(p), stamina(p), no_coins(p)])


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main():
    write(ROOT / "assets/scenes/rewards.json", {"objects": [{"name": "Main Camera"}, rewards_ui()]})
    write(ROOT / "tests/fixtures/rewards/twin.json",
          {"objects": [rewards_ui("RewardsA"), rewards_ui("RewardsB", 3)]})


if __name__ == "__main__":
    main()
