#!/usr/bin/env python3
"""Writes the rewards UI scene (assets/scenes/rewards.json) and the test fixture that holds two
copies of it in one scene, the second with a first-run stamina grant of 3
(tests/fixtures/rewards/twin.json). Stdlib only; run from anywhere.

The rewards component finds its UI by child names, and by index in two places: the home screen
"主页" is the root's first child, and the stamina panel's back-to-home button is its first child's
first child's first child. The balances stay along the top; the panels open centred below them,
each message inside its panel where it covers none of the panel's controls. Pictures come from
make_rewards_pictures.py, sounds from make_rewards_sounds.py.
"""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from ui_layout import BOTTOM, CENTRE, LEFT, MARGIN, RIGHT, TOP, TOP_LEFT, TOP_RIGHT, fill, label, obj, picture, place, row  # noqa: E402
from ui_screens import BUTTON_ART, GOLD, PANEL_ART, bind  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
PALE = "#C8B89A"
INK = "#2A1408"
PLATE = "pictures/reward_panel.png"
COIN, STAMINA, VIDEO = "pictures/reward_coin.png", "pictures/reward_stamina.png", "pictures/video_badge.png"
# Panels stand under the balances: centred this far below the middle, this large.
PANEL_DROP, PANEL_SIZE = 45, (900, 560)
# The prizes, as the component pays them (its tables are not scene data): day 1 to 7, sector 0 to 7.
SIGN_IN_COINS = [5, 10, 15, 20, 25, 30, 35]
WHEEL_COINS = [35, 40, 20, 5, 10, 25, 30, 15]
# The wheel's sector 1 is drawn gold (make_rewards_pictures.py): its prize is written dark.
GOLD_SECTOR = 1


def node(name, rect, image=None, active=True, children=(), extra=(), modal=False):
    """An element; image is a picture path or a colour."""
    if modal:
        rect = dict(rect, modal=True)
    comps = [rect]
    if image:
        comps.append({"type": "Image", "sprite": image} if image.startswith("pictures/") else
                     {"type": "Image", "color": image})
    comps.extend(extra)
    return obj(name, comps, list(children), active=active)


def icon(name, sprite, rect, colour=None):
    return picture(name, sprite, rect, catches=False, colour=colour)


def button(name, caption, rect, on_click=(), font=28, art=BUTTON_ART, children=(), extra=()):
    click = {"type": "Button"}
    if on_click:
        click["onClick"] = list(on_click)
    kids = list(children) + ([label("Label", caption, size=font)] if caption else [])
    return node(name, rect, art, children=kids, extra=[click] + list(extra))


def video_button(name, caption, rect, on_click=(), font=24):
    """A claim that a video would pay for: the play mark before the caption."""
    w = rect["extent"][0]
    return button(name, None, rect, on_click, children=[
        icon("Video", VIDEO, place((30, 30), LEFT, (14, 0)), colour="#FFCC00"),
        label("Label", caption, place((w - 56, 40), LEFT, (48, 0)), size=font),
    ])


def close_button(on_click):
    return button("关闭", None, place((64, 64), TOP_RIGHT, (-14, -14)), on_click, art="pictures/reward_close.png")


def sound(clip, volume=1.0):
    return {"type": "SoundEmitter", "clip": "sounds/" + clip, "playOnStart": False, "volume": volume}


def chime(clip):
    """A notice's sound as it opens."""
    return [sound(clip), {"type": "SoundOnShow"}]


def panel(name, children, back, active=True, size=PANEL_SIZE):
    """A panel centred under the balances; it takes the pointer for what lies beneath. The back key
    presses its back control."""
    return node(name, place(size, CENTRE, (0, -PANEL_DROP)), PLATE, active, children, [back_key(back)], modal=True)


def notice(name, rect, children, extra=(), art=PLATE):
    """A message or claim dialog inside a panel, hidden until the component shows it."""
    return node(name, rect, art, False, children, extra, modal=True)


def heading(text, rect, size=40):
    return label("标题", text, rect, size=size, colour=GOLD)


def show(path, on):
    return bind(path, "Object", "SetActiveFlag", on)


def back_key(control):
    """Escape (Android's back key) presses the panel's own back control, with all that it does."""
    return {"type": "KeyAction", "key": "Escape", "onPress": [bind(control, "Button", "Press")]}


# ---- the home screen ----------------------------------------------------------------------------

def balance(name, reward, caption, sprite, offset):
    # The component reads "Value" and wires the reward button by name.
    return node(name, place((280, 72), TOP_LEFT, offset), "pictures/reward_plate.png", children=[
        icon("Icon", sprite, place((56, 56), LEFT, (10, 0))),
        label("Value", "0", place((110, 56), LEFT, (76, 0)), size=32, alignment=3),
        button(reward, caption, place((84, 56), RIGHT, (-8, 0)), font=26),
    ])


def entry(name, title, line, sprite, x, opens):
    return button(name, None, place((240, 280), CENTRE, (x, -60)), [show(opens, True)], art=PANEL_ART, children=[
        icon("Icon", sprite, place((124, 124), TOP, (0, -30))),
        label("Title", title, place((220, 44), BOTTOM, (0, 64)), size=34, colour=GOLD),
        label("Line", line, place((220, 30), BOTTOM, (0, 28)), size=20, colour=PALE),
    ])


def home(p):
    xs = row(3, 240, 30)
    backdrop = {"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [1, 1], "extent": [0, 0], "ignoreSafeArea": True}
    return node("主页", fill(), extra=[back_key(p + "/主页/返回")], children=[
        icon("Backdrop", "pictures/menu_background.png", backdrop),
        node("Shade", dict(backdrop), "#00000066", extra=[]),
        # Beneath the panels, which carry their own titles.
        heading("福利中心", place((500, 70), TOP, (0, -150)), size=52),
        button("返回", "返回", place((150, 72), TOP_LEFT, (MARGIN, -MARGIN)),
               [bind(p + "/主页/返回", "SceneLink", "Open")], extra=[{"type": "SceneLink", "scene": "Menu"}]),
        balance("金币", "金币激励", "+10", COIN, (190, -MARGIN)),
        balance("体力", "体力激励", "+5", STAMINA, (490, -MARGIN)),
        entry("签到入口", "每日签到", "连续七天领金币", "pictures/reward_calendar.png", xs[0], p + "/签到"),
        entry("抽奖入口", "幸运转盘", "每次必得金币", "pictures/reward_wheel.png", xs[1], p + "/抽奖"),
        entry("体力入口", "体力", "看视频或用金币换", STAMINA, xs[2], p + "/体力"),
    ])


# ---- sign-in ------------------------------------------------------------------------------------

def day_card(i, x):
    coins = SIGN_IN_COINS[i]
    return node("Day%d" % (i + 1), place((112, 200), CENTRE, (x, 0)), "pictures/reward_card.png", children=[
        label("天数", "第%d天" % (i + 1), place((104, 30), TOP, (0, -5)), size=22),
        icon("Icon", COIN, place((56, 56), TOP, (0, -48))),
        label("奖励", "+%d" % coins, place((104, 36), TOP, (0, -108)), size=30, colour=GOLD),
        label("双倍", "双倍 +%d" % (coins * 2), place((104, 26), BOTTOM, (0, 12)), size=18, colour=PALE),
        # Today's: a glow round the card that takes the tap (the component adds its button).
        node("guang", fill(-8, -8, -8, -8), "pictures/reward_card_today.png", active=False, children=[
            node("Tag", place((100, 32), TOP, (0, -11)), "#E8B04A", children=[
                label("Label", "点击领取", size=20, colour=INK)]),
        ]),
        node("ylq", fill(), "pictures/reward_claimed.png", active=False, children=[
            label("Label", "已领取", place((104, 30), BOTTOM, (0, 40)), size=22, colour="#8FE08F")]),
    ])


def sign_in(p):
    band = place((640, 150), BOTTOM, (0, 40))
    return panel("签到", [
        heading("每日签到", place((400, 56), TOP, (0, -22))),
        label("说明", "连续签到七天，奖励逐日增加", place((600, 30), TOP, (0, -80)), size=22, colour=PALE),
        node("主签到", place((868, 200), TOP, (0, -122)), children=[day_card(i, x) for i, x in enumerate(row(7, 112, 12))]),
        # The claim dialog and the notice that follows it share the band under the cards.
        notice("领取", band, [
            label("Label", "领取今日签到奖励", place((600, 36), TOP, (0, -14)), size=26),
            video_button("双倍领取", "双倍领取", place((240, 64), BOTTOM, (-135, 18))),
            button("单倍领取", "单倍领取", place((240, 64), BOTTOM, (135, 18)), font=24),
        ]),
        notice("签到成功", band, [
            label("Label", "签到成功！金币已到账", place((600, 40), TOP, (0, -16)), size=30, colour=GOLD),
            button("确定", "确定", place((200, 60), BOTTOM, (0, 18)), [show(p + "/签到/签到成功", False)], font=24),
        ], chime("reward_claim.wav")),
        close_button([show(p + "/签到", False)]),
    ], p + "/签到/关闭")


# ---- the wheel ----------------------------------------------------------------------------------

WHEEL_SIZE, WHEEL_AT = 440, (-205, -14)


def sector(r):
    """Sector r's prize, written along its middle: r x 45 degrees clockwise from the top, so the
    engine's anticlockwise z angle r x 45 brings it under the pointer."""
    colour = INK if r == GOLD_SECTOR else "#F4E6C8"
    return obj("Sector%d" % r, [place((0, 0))], [
        label("Amount", str(WHEEL_COINS[r]), place((100, 48), CENTRE, (0, 140)), size=40, colour=colour),
        label("Unit", "金币", place((80, 28), CENTRE, (0, 104)), size=22, colour=colour),
        icon("Icon", COIN, place((34, 34), CENTRE, (0, 172))),
    ], rotation=[0, 0, -45 * r])


def wheel(p):
    x, y = WHEEL_AT
    disc = node("wheelVideo", place((WHEEL_SIZE, WHEEL_SIZE), CENTRE, WHEEL_AT), None,
                children=[sector(r) for r in range(8)],
                extra=[{"type": "Image", "sprite": "pictures/reward_wheel.png", "catchesPointer": False},
                       sound("reward_tick.wav", 0.6), {"type": "SpinTicks", "sector": 45}])
    column = place((380, 230), CENTRE, (225, 10))
    # A new spin puts the last result away; its claim dialog opens again 2 s after the stop.
    spin = [show(p + "/抽奖/领取", False), show(p + "/抽奖/领取成功", False)]
    return panel("抽奖", [
        # The disc comes first, so the buttons draw over its turning edge.
        node("主抽奖", fill(), children=[
            disc,
            icon("Pointer", "pictures/reward_pointer.png", place((48, 72), CENTRE, (x, y + WHEEL_SIZE / 2 + 16))),
            heading("幸运转盘", place((300, 56), CENTRE, (190, 214))),
            label("说明", "每次转动必得金币", place((340, 30), CENTRE, (190, 168)), size=22, colour=PALE),
            close_button([show(p + "/抽奖", False)]),
            button("领取", "开始抽奖", place((280, 84), CENTRE, (225, -190)), spin, font=34),
        ]),
        notice("领取", column, [
            label("Label", "恭喜获得", place((340, 34), TOP, (0, -14)), size=26),
            icon("Icon", COIN, place((48, 48), TOP, (-120, -60))),
            label("Text金币", "0金币", place((220, 56), TOP, (20, -56)), size=40, colour=GOLD),
            video_button("双倍领取", "双倍领取", place((168, 60), BOTTOM, (-92, 18)), font=22),
            button("单倍领取", "单倍领取", place((168, 60), BOTTOM, (92, 18)), font=22),
        ], chime("reward_prize.wav")),
        notice("领取成功", column, [
            label("Label", "领取成功", place((340, 50), TOP, (0, -36)), size=36, colour=GOLD),
            label("Line", "金币已到账", place((340, 30), TOP, (0, -94)), size=24, colour=PALE),
            button("确定", "确定", place((180, 60), BOTTOM, (0, 20)), [show(p + "/抽奖/领取成功", False)], font=24),
        ], chime("reward_claim.wav")),
    ], p + "/抽奖/主抽奖/关闭", active=False)


# ---- stamina ------------------------------------------------------------------------------------

def leave(p):
    # Besides loading "Home", put the UI away: it outlives its scene. A later visit starts a fresh copy.
    panels = [show(p + "/" + name, False) for name in ("签到", "抽奖", "体力", "金币不足")]
    return panels + [bind(p, "AdMore", "isShow", False)]


def offer(name, top, bottom, sprite, x, on_click=()):
    return button(name, None, place((300, 210), CENTRE, (x, 10)), on_click, art=PANEL_ART, children=top + [
        label("Label", bottom, place((200, 40), BOTTOM, (24, 26)), size=30, colour=GOLD),
        icon("Icon", sprite, place((44, 44), BOTTOM, (-70, 24))),
    ])


def stamina(p):
    # "体力" -> first child -> first child -> first child is the back-to-home button.
    gained = p + "/体力/获得体力"
    return panel("体力", [
        node("Window", fill(), children=[
            node("Top", {"type": "UiRect", "anchorLow": [0, 1], "anchorHigh": [1, 1], "pivot": [0.5, 1],
                         "placement": [0, 0], "extent": [0, 100]}, children=[
                button("返回首页", "返回首页", place((200, 64), LEFT, (20, 0)), leave(p), font=26),
                heading("获取体力", place((300, 56))),
            ]),
            label("说明", "每120秒恢复1点体力，最多恢复到10点", place((700, 30), TOP, (0, -104)), size=22, colour=PALE),
            offer("视频体力", [icon("Video", VIDEO, place((72, 72), TOP, (0, -22)), colour="#FFCC00"),
                             label("Title", "看视频", place((260, 40), TOP, (0, -100)), size=28)], "+5 体力", STAMINA, -170),
            # An earlier notice goes first: the exchange shows it again when it pays.
            offer("金币体力", [icon("Coin", COIN, place((64, 64), TOP, (-50, -26))),
                             label("Arrow", "→", place((40, 40), TOP, (0, -38)), size=30),
                             icon("Stamina", STAMINA, place((64, 64), TOP, (50, -26))),
                             label("Title", "10金币兑换", place((260, 40), TOP, (0, -100)), size=28)],
                  "+1 体力", STAMINA, 170, [show(gained, False)]),
            close_button([show(p + "/体力", False), show(gained, False)]),
        ]),
        notice("获得体力", place((420, 72), BOTTOM, (0, 36)), [
            icon("Icon", STAMINA, place((48, 48), LEFT, (60, 0))),
            label("Label", "获得体力 +1", place((260, 44), LEFT, (120, 0)), size=30, colour=GOLD),
        ], chime("reward_claim.wav")),
    ], p + "/体力/Window/关闭", active=False)


def no_coins(p):
    # Opened by the stamina panel's exchange: it sits in that panel's message band, under its offers.
    band_y = -PANEL_DROP - PANEL_SIZE[1] / 2 + 12 + 80
    return node("金币不足", place((640, 160), CENTRE, (0, band_y)), PLATE, False, [
        label("Label", "金币不足，看视频领取金币", place((600, 36), TOP, (0, -18)), size=26, colour="#F0B0A0"),
        video_button("金币激励", "看视频 +10", place((240, 64), BOTTOM, (-100, 18))),
        button("关闭", "关闭", place((160, 64), BOTTOM, (120, 18)), [show(p + "/金币不足", False)], font=24),
    ], [back_key(p + "/金币不足/关闭")], modal=True)


def rewards_ui(root="RewardsUI", default_tili=10):
    p = "/" + root
    ad_more = {
        "type": "AdMore",
        "defaultTiLi": default_tili,
        "体力Txt": p + "/主页/体力/Value",
        "金币Txt": p + "/主页/金币/Value",
        # Speeds up to a peak of about 900 degrees a second (15 a frame at 60 frames a second,
        # under a third of a sector, so the turn reads forwards), eases down over the rest of the
        # 8 s and then keeps the slow turn of 0.01 (about 100 degrees a second at time 1, under 2
        # a frame), so the stop test can always catch a 45-degree window.
        "curve": [
            {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
            {"time": 0.2, "value": 0.36, "inTangent": 0, "outTangent": 0},
            {"time": 0.5, "value": 0.1, "inTangent": -0.5, "outTangent": -0.5},
            {"time": 0.8, "value": 0.025, "inTangent": -0.1, "outTangent": -0.1},
            {"time": 1, "value": 0.01, "inTangent": 0, "outTangent": 0},
        ],
    }
    # Its own canvas, above the scenes' (sortOrder): the object outlives the scene it came with, and
    # a panel opened elsewhere shows over that scene's screen. The rest of it is drawn only in its
    # own scene (ScreenOfScene). The not-enough-coins panel comes after the stamina panel, whose
    # coin button opens it.
    return obj(root, [fill(), {"type": "UiCanvas", "referenceSize": [1280, 720], "match": 1, "sortOrder": 10},
                      ad_more, {"type": "ScreenOfScene"}],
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
