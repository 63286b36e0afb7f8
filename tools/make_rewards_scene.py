#!/usr/bin/env python3
"""Writes the rewards UI scene (assets/scenes/rewards.json) and the test fixture that holds two
copies of it in one scene, the second with a first-run stamina grant of 3 (tests/fixtures/rewards/twin.json). Stdlib only; run from anywhere."""

import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


def rect(pos=(0, 0), size=(200, 80)):
    return {"type": "UiRect", "placement": list(pos), "extent": list(size)}


def label(text, pos=(0, 0), size=(200, 60), font=28, name="Label"):
    return {"name": name, "components": [rect(pos, size), {"type": "Text", "text": text, "fontSize": font}]}


def node(name, pos=(0, 0), size=(200, 80), color=None, active=True, children=(), extra=()):
    comps = [rect(pos, size)]
    if color:
        comps.append({"type": "Image", "color": color})
    comps.extend(extra)
    obj = {"name": name, "components": comps}
    if not active:
        obj["active"] = False
    if children:
        obj["children"] = list(children)
    return obj


def button(name, text, pos=(0, 0), size=(200, 80), color="#3A7BD5", on_click=(), active=True):
    return node(name, pos, size, color, active, [label(text, size=size)],
                [{"type": "Button", "onClick": list(on_click)}])


def show(path, on):
    return {"target": path, "component": "Object", "method": "SetActiveFlag", "args": [on]}


def rewards_ui(root="RewardsUI", default_tili=10):
    p = "/" + root
    home = node("主页", size=(1280, 720), children=[
        node("金币", (-400, 300), (300, 80), "#00000080", children=[
            label("0", (-40, 0), (160, 60), name="Value"),
            button("金币激励", "+10", (110, 0), (80, 60)),
        ]),
        node("体力", (0, 300), (300, 80), "#00000080", children=[
            label("0", (-40, 0), (160, 60), name="Value"),
            button("体力激励", "+5", (110, 0), (80, 60)),
        ]),
        button("签到入口", "签到", (-200, -250), on_click=[show(p + "/签到", True)]),
        button("抽奖入口", "抽奖", (200, -250), on_click=[show(p + "/抽奖", True)]),
        button("体力入口", "体力", (400, 300), (120, 80), on_click=[show(p + "/体力", True)]),
    ])

    days = []
    for i in range(7):
        days.append(node("Day%d" % (i + 1), (-450 + i * 150, 60), (130, 180), "#FFFFFF30", children=[
            label("第%d天" % (i + 1), (0, 60), (130, 40), 22),
            node("guang", size=(130, 180), color="#FFD70080", active=False),
            node("ylq", size=(130, 180), color="#00000090", active=False,
                 children=[label("已领取", size=(130, 40), font=22)]),
        ]))
    sign = node("签到", size=(1200, 600), color="#202040E0", children=[
        node("主签到", size=(1100, 240), children=days),
        node("领取", (0, -180), (600, 200), "#303060F0", active=False, children=[
            button("双倍领取", "双倍领取", (-150, -40)),
            button("单倍领取", "单倍领取", (150, -40)),
        ]),
        node("签到成功", (0, -180), (600, 200), "#306030F0", active=False, children=[
            label("签到成功"),
            button("确定", "确定", (0, -70), (160, 60), on_click=[show(p + "/签到/签到成功", False)]),
        ]),
        button("关闭", "X", (560, 260), (60, 60), "#C03030", on_click=[show(p + "/签到", False)]),
    ])

    # The disc art puts sector r's prize under the pointer at a z angle of r x 45 degrees.
    wheel = node("抽奖", size=(1200, 680), color="#402020E0", active=False, children=[
        node("主抽奖", size=(600, 600), children=[
            button("关闭", "X", (320, 300), (60, 60), "#C03030", on_click=[show(p + "/抽奖", False)]),
            button("领取", "抽奖", (0, -320), (200, 70), "#D58A3A"),
            node("wheelVideo", size=(500, 500), color="#FFFFFF"),
            node("Pointer", (0, 270), (30, 50), "#FF0000"),
        ]),
        node("领取", size=(600, 300), color="#303060F0", active=False, children=[
            label("0金币", (0, 60), name="Text金币"),
            button("双倍领取", "双倍领取", (-150, -60)),
            button("单倍领取", "单倍领取", (150, -60)),
        ]),
        node("领取成功", size=(600, 300), color="#306030F0", active=False, children=[
            label("领取成功"),
            button("确定", "确定", (0, -90), (160, 60), on_click=[show(p + "/抽奖/领取成功", False)]),
        ]),
    ])

    no_coins = node("金币不足", size=(600, 300), color="#603030F0", active=False, children=[
        label("金币不足", (0, 80)),
        button("金币激励", "看视频 +10", (0, -20), (240, 70)),
        button("关闭", "X", (270, 120), (60, 60), "#C03030", on_click=[show(p + "/金币不足", False)]),
    ])

    stamina = node("体力", size=(800, 500), color="#203040F0", active=False, children=[
        node("Window", size=(800, 500), children=[
            node("Top", (0, 200), (800, 100), children=[
                button("返回首页", "返回首页", (-280, 0), (200, 70)),
            ]),
            button("视频体力", "看视频 +5", (-150, -50), (240, 80)),
            button("金币体力", "10金币 +1", (150, -50), (240, 80)),
            button("关闭", "X", (370, 220), (60, 60), "#C03030", on_click=[show(p + "/体力", False)]),
        ]),
        node("获得体力", (0, -200), (400, 80), "#306030F0", active=False, children=[label("获得体力 +1")]),
    ])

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
    return {"name": root, "components": [rect(size=(1280, 720)), ad_more],
            "children": [home, sign, wheel, no_coins, stamina]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main():
    write(ROOT / "assets/scenes/rewards.json", {"objects": [{"name": "Main Camera"}, rewards_ui()]})
    write(ROOT / "tests/fixtures/rewards/twin.json",
          {"objects": [rewards_ui("RewardsA"), rewards_ui("RewardsB", 3)]})


if __name__ == "__main__":
    main()
