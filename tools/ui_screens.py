"""The game's 2D screens and HUD on anchored layout (stdlib only), used by make_scenes.py.

Object names, child indices and the order of children that code or stored data depend on are
noted where they are built; everything else here is free to move.
"""
from ui_layout import (BOTTOM, BOTTOM_LEFT, BOTTOM_RIGHT, CENTRE, LEFT, MARGIN, RIGHT, TOP, TOP_LEFT, TOP_RIGHT,
                       fill, label, obj, picture, place, row)
from policy_text import SUMMARY, wrap
from toys import TOYS

BUTTON_ART = "pictures/button.png"
PRIMARY_ART = "pictures/button_primary.png"
PANEL_ART = "pictures/panel.png"
GOLD = "#F2D9A0"


def bind(target, component, method, *args):
    b = {"target": target, "component": component, "method": method}
    if args:
        b["args"] = list(args)
    return b


def button(name, caption, bindings, rect, font=26, extra=(), children=(), colour=None, art=BUTTON_ART):
    """A framed button with its caption as child 0."""
    img = {"type": "Image", "sprite": art}
    if colour:
        img["color"] = colour
    click = {"type": "Button"}
    if bindings:
        click["onClick"] = bindings
    return obj(name, [rect, img, click] + list(extra), [label("Label", caption, size=font)] + list(children))


def canvas(children, name="Canvas"):
    # Scales with the screen's height: every landscape screen is 720 units tall (ui_layout.py).
    return obj(name, [fill(), {"type": "UiCanvas", "referenceSize": [1280, 720], "match": 1},
                      {"type": "MainCanvas"}], children)


def scene(objects):
    return {"objects": objects}


def heading(name, value, rect, size=60, colour=GOLD):
    return label(name, value, rect, size=size, colour=colour)


def dialog(name, size, art, children, active=True, extra=()):
    """A modal panel centred on the screen. Child 0 is its backing: a shade over the whole screen,
    which dims and blocks what the panel opens over, then the panel's own picture or colour."""
    look = {"type": "Image", "sprite": art} if art.startswith("pictures/") else {"type": "Image", "color": art}
    shade = obj("Shade", [{"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [1, 1], "extent": [0, 0],
                           "ignoreSafeArea": True}, {"type": "Image", "color": "#000000A0"}])
    backing = obj("Backing", [fill()], [shade, obj("Frame", [fill(), look])])
    return obj(name, [place(size, modal=True)] + list(extra), [backing] + children, active=active)


def key_action(bindings=()):
    """The back key (Escape; Android's back key arrives as Escape). Only the topmost KeyAction in
    drawing order answers; one without bindings takes the key and does nothing, for a panel the key
    must not close."""
    action = {"type": "KeyAction", "key": "Escape"}
    if bindings:
        action["onPress"] = list(bindings)
    return action


def progress_bar(name, path, rect, seconds=None):
    """A drawn bar: a Slider (0..1) shown by its `Fill` child. With seconds, it fills itself over
    that much real time each time it is shown."""
    parts = [rect, {"type": "Image", "color": "#2A2430", "catchesPointer": False},
             {"type": "Slider", "lowest": 0, "highest": 1, "clickable": False},
             {"type": "SliderBar", "fill": path + "/Fill"}]
    if seconds:
        parts.append({"type": "FillOverTime", "seconds": seconds})
    fill_rect = {"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [0, 1], "pivot": [0, 0.5], "extent": [0, 0]}
    return obj(name, parts, [obj("Fill", [fill_rect, {"type": "Image", "color": "#E0B050", "catchesPointer": False}])])


# ---- start-up, consent, home and loading ---------------------------------------------------------

def backdrop(picture_file):
    """A 2D screen's world layer: an orthographic view ten units tall and a picture filling it."""
    view = obj("BackdropView", [{"type": "Camera", "orthographic": True, "nearPlane": 0.1, "farPlane": 50,
                                 "clearColor": "#05050A"},
                                {"type": "CameraViewportHandler", "UnitsSize": 10, "constraint": 1}],
               tag="MainView", position=[0, 0, -10])
    picture_obj = obj("Backdrop", [{"type": "SpriteVisual", "sprite": picture_file, "sortingOrder": -10},
                                   {"type": "ScaleToFitScreen"}])
    return [view, picture_obj]


def start_ui():
    # The splash's children by index: 0 the emblem (with the title, so the panel draws over both),
    # 1 the privacy panel that the splash reveals.
    splash = obj("Splash", [fill(), {"type": "Image", "sprite": "pictures/splash.png"}, {"type": "Splansh2024"}], [
        picture("Logo", "pictures/logo.png", place((240, 240), CENTRE, (0, 60)),
                children=[heading("Title", "玩具猎人", place((600, 90), BOTTOM, (0, -110)), size=64)]),
        picture("PrivacyPanel", "pictures/privacy_panel.png", place((600, 400)), active=False,
                children=[heading("Notice", "隐私政策", place((540, 60), TOP, (0, -24)), size=36)]),
    ])
    # The back key never closes the privacy panel.
    splash["children"][1]["components"].append(key_action())
    return canvas([splash, obj("Consent", [{"type": "VivoStart", "m_index": 0}])])


def scroll_text(name, text, rect, lines, size, path, inset=14):
    """A text read `lines` at a time, dragged (or wheeled) through, with its scroll bar's marker in a
    thin track along its right edge."""
    track = obj("Track", [{"type": "UiRect", "anchorLow": [1, 0], "anchorHigh": [1, 1], "pivot": [0, 0.5],
                           "placement": [8, 0], "extent": [8, 0]},
                          {"type": "Image", "color": "#FFFFFF22", "catchesPointer": False}], [
        obj("Thumb", [place((8, 60), TOP), {"type": "Image", "color": "#F2D9A0AA", "catchesPointer": False}]),
    ])
    view = obj("Lines", [fill(inset, inset, inset, inset),
                         {"type": "Text", "text": "", "fontSize": size, "alignment": 0, "color": "#E8E2D6"}])
    return obj(name, [rect, {"type": "Image", "color": "#0A090EE0"},
                      {"type": "ScrollText", "text": text, "visibleLines": lines, "view": path + "/Lines",
                       "thumb": path + "/Track/Thumb"}],
               [view, track])


def policy_ui():
    # The consent screen waits for 同意 (m_index 1); the summary above it scrolls. The back key
    # never closes it.
    summary = scroll_text("Summary", wrap(SUMMARY, 28), place((700, 320), TOP, (-8, -100)), 10, 23,
                          "/Canvas/Consent/Summary")
    consent = obj("Consent", [place((820, 580)), {"type": "Image", "sprite": "pictures/privacy_panel.png"},
                              {"type": "VivoStart", "m_index": 1}, key_action()], [
        heading("Notice", "用户协议与隐私政策", place((720, 60), TOP, (0, -30)), size=36),
        summary,
        label("Hint", "上下滑动查看全部内容", place((400, 30), BOTTOM, (0, 124)), size=18, colour="#A09A90"),
        button("AgreeButton", "同意", [bind("/Canvas/Consent", "VivoStart", "Agree")],
               place((240, 64), BOTTOM, (0, 44))),
    ])
    return canvas([consent])


def home_ui(title):
    """A screen of its own at the root of the app, so the back key asks before quitting."""
    home = obj("Home", [fill(), {"type": "homeSrc"}, {"type": "uiloadchap"}, open_quit_confirm()], [
        heading("Title", title, place((600, 90), TOP, (0, -140))),
        button("StartButton", "开始游戏", [bind("/Canvas/Home", "homeSrc", "开始游戏")],
               place((280, 70), BOTTOM, (0, 140)), font=30),
    ])
    return canvas([home, quit_confirm()])


def loading_ui():
    # The consent screen's waiting form (m_index 1): the bar fills, then the button leads on.
    path = "/Canvas/Loading"
    done = [bind(path + "/ContinueButton", "Object", "SetActiveFlag", True),
            bind(path + "/Status", "Object", "SetActiveFlag", False),
            bind(path + "/Ready", "Object", "SetActiveFlag", True)]
    bar = progress_bar("Bar", path + "/Bar", place((560, 22), CENTRE, (0, -40)), seconds=1.2)
    bar["components"][-1]["onFull"] = done
    loading = obj("Loading", [fill(), {"type": "VivoStart", "m_index": 1}], [
        heading("Title", "玩具猎人", place((600, 90), TOP, (0, -150))),
        label("Status", "正在加载…", place((500, 40), CENTRE, (0, 10)), size=28),
        label("Ready", "加载完成", place((500, 40), CENTRE, (0, 10)), size=28, colour=GOLD, active=False),
        bar,
        dict(button("ContinueButton", "进入游戏", [bind(path, "VivoStart", "Agree")],
                    place((260, 70), BOTTOM, (0, 130)), font=30, art=PRIMARY_ART), active=False),
    ])
    return canvas([loading])


# ---- menu ---------------------------------------------------------------------------------------
# The title top left and the secondary actions (福利中心, 设置, 首页) grouped top right; the modes as
# a row of cards in the middle; the big start button at the bottom centre, the item bottom left and
# the publisher's buttons bottom right. The back key asks before quitting.

# The secondary actions' bar: three buttons from the right edge, in this order.
SECONDARY_SIZE, SECONDARY_GAP = (136, 52), 10


def secondary_place(slot):
    x = -(MARGIN + 10) - slot * (SECONDARY_SIZE[0] + SECONDARY_GAP)
    return place(SECONDARY_SIZE, TOP_RIGHT, (x, -(MARGIN + 10)))


def secondary_bar():
    width = 3 * SECONDARY_SIZE[0] + 2 * SECONDARY_GAP + 20
    return obj("SecondaryBar", [place((width, SECONDARY_SIZE[1] + 20), TOP_RIGHT, (-MARGIN, -MARGIN)),
                                {"type": "Image", "color": "#0A080EB0", "catchesPointer": False}])


def quit_confirm():
    """Asked by the back key on the root screens; 退出游戏 leaves the app without calling the host."""
    path = "/Canvas/QuitConfirm"
    close = [bind(path, "Object", "SetActiveFlag", False)]
    ask = dialog("QuitConfirm", (560, 300), PANEL_ART, [
        heading("Heading", "要离开了吗？", place((480, 60), TOP, (0, -40)), size=40),
        label("Text", "进度已自动保存，下次接着玩", place((480, 36), TOP, (0, -110)), size=24, colour="#C8B8A8"),
        button("QuitButton", "退出游戏", [bind(path, "AppQuit", "Quit")], place((200, 60), BOTTOM, (-110, 40))),
        button("StayButton", "再玩一会", close, place((200, 60), BOTTOM, (110, 40))),
    ], active=False)
    ask["components"] += [{"type": "AppQuit"}, key_action(close)]
    return ask


def open_quit_confirm():
    return key_action([bind("/Canvas/QuitConfirm", "Object", "SetActiveFlag", True)])


def menu_ui():
    home = obj("Home", [fill(), {"type": "homeSrc"}, {"type": "uiloadchap"}, open_quit_confirm()], [
        heading("Title", "玩具猎人", place((360, 84), TOP_LEFT, (MARGIN + 10, -MARGIN)), size=58),
        secondary_bar(),
        button("StartButton", "开始游戏", [bind("/Canvas/Home", "homeSrc", "开始游戏")],
               place((340, 88), BOTTOM, (0, 40)), font=38, art=PRIMARY_ART),
        button("RewardsLink", "福利中心", [bind("/Canvas/Home/RewardsLink", "SceneLink", "Open")],
               secondary_place(2), font=24, extra=[{"type": "SceneLink", "scene": "rewards"}]),
    ])
    # The publisher's buttons, switches, modes and download prompt.
    services = {"template": "templates/menu_services.json", "name": "MenuServices"}
    return canvas([home, services, quit_confirm()])


# Mode buttons: their names are the unlock keys players have stored, and their order decides which
# are free (the first unClockNum), so neither may change.
MODE_BUTTONS = [("按钮_挑战关卡", "挑战关卡"), ("按钮_双人模式", "双人模式"), ("按钮_沙盒后院", "沙盒后院"),
                ("按钮_沙盒前院", "沙盒前院"), ("按钮_关卡_病毒式扩散", "病毒式扩散"), ("按钮_关卡_蘑菇派对", "蘑菇派对")]
ROOT = "/MenuServices"
CARD_SIZE, CARD_GAP = (140, 184), 12


def white_button(name, caption, bindings, rect, font=24, extra=()):
    # Mode and service buttons start white; the mode group greys the locked ones.
    return button(name, caption, bindings, rect, font=font, extra=extra, colour="#FFFFFF")


def mode_card(index, name, caption, x):
    """One mode: the card is the button itself (its picture greys while locked, and the video badge
    goes on it); its caption is child 0, and nothing else in it takes clicks."""
    art = {"type": "Image", "sprite": "pictures/mode_%d.png" % index, "color": "#FFFFFF"}
    return obj(name, [place(CARD_SIZE, TOP, (x, -40)), art, {"type": "Button"}], [
        label("Label", caption, place((CARD_SIZE[0] - 8, 36), BOTTOM, (0, 8)), size=22),
    ])


def mode_group():
    xs = row(len(MODE_BUTTONS), CARD_SIZE[0], CARD_GAP)
    cards = [mode_card(i, n, caption, xs[i]) for i, (n, caption) in enumerate(MODE_BUTTONS)]
    width = len(MODE_BUTTONS) * (CARD_SIZE[0] + CARD_GAP) - CARD_GAP
    heading_text = label("Heading", "游戏模式", place((300, 32), TOP_LEFT, (0, 0)), size=24, colour=GOLD,
                         alignment=3)
    return obj("模式选择", [place((width, CARD_SIZE[1] + 40), TOP, (0, -150)),
                          {"type": "ShowJlVideo", "unClockNum": 2, "VideoImg": "templates/video_badge.json"}],
               [heading_text] + cards)


def item_bar():
    # The item's name is the unlock key of its video button.
    item = picture("道具_双倍手电", "pictures/flashlight_item.png", place((104, 104), TOP, (0, -40)), colour="#808080",
                   children=[
        obj("VideoButton", [place((112, 40), BOTTOM, (0, -46)), {"type": "Image", "color": "#FFCC00", "sprite": BUTTON_ART},
                            {"type": "Button"}, {"type": "VideoBtn"}], [label("Label", "看视频", size=20)]),
    ])
    return obj("道具栏", [place((170, 210), BOTTOM_LEFT, (MARGIN, MARGIN)),
                        {"type": "Image", "color": "#0A080EB0", "catchesPointer": False}], [
        label("Heading", "道具：双倍手电", place((160, 30), TOP, (0, -6)), size=20, colour=GOLD),
        item,
    ])


def ad_buttons():
    """The publisher's buttons (ShowAD, showYSAd on their parent): the host's start hook, the reward
    video and the host-revealed chest in a column bottom right; 首页 in the secondary bar."""
    path = ROOT + "/广告按钮"
    size = (210, 56)
    column = [place(size, BOTTOM_RIGHT, (-MARGIN, MARGIN + 66 * k)) for k in range(3)]
    home = white_button("返回首页", "首页", [bind(path, "ShowAD", "首页"), bind(ROOT + "/HomeWait", "Object",
                                                                           "SetActiveFlag", True)],
                        secondary_place(0), extra=[{"type": "AddToDesk"}])
    return obj("广告按钮", [fill(), {"type": "ShowAD"}, {"type": "showYSAd"}], [
        # The host's start-game hook: the start of the game itself is 开始游戏 at the bottom.
        white_button("开始游戏", "快速开始", [bind(path, "ShowAD", "StartGame")], column[1], font=24),
        white_button("看视频", "看视频领奖励", [bind(path, "ShowAD", "Show_JL")], column[0], font=24),
        dict(white_button("宝箱", "宝箱", [bind(path, "ShowAD", "ShowBaoXiang")], column[2]), active=False),
        home,
    ])


def slider(name, rect, lowest, highest, path):
    """A slider as wide as its rect: an invisible hit area that a drag sets, a thin track filled up
    to the value (SliderBar), and a knob riding the fill's end."""
    knob = obj("Knob", [{"type": "UiRect", "anchorLow": [1, 0.5], "anchorHigh": [1, 0.5], "extent": [24, 40]},
                        {"type": "Image", "color": GOLD, "catchesPointer": False}])
    fill_rect = {"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [0, 1], "pivot": [0, 0.5], "extent": [0, 0]}
    return obj(name, [rect, {"type": "Image", "color": "#00000000"},
                      {"type": "Slider", "lowest": lowest, "highest": highest, "wholeSteps": True},
                      {"type": "SliderBar", "fill": path + "/Track/Fill"}], [
        obj("Track", [{"type": "UiRect", "anchorLow": [0, 0.5], "anchorHigh": [1, 0.5], "extent": [0, 10]},
                      {"type": "Image", "color": "#3A3440", "catchesPointer": False}], [
            obj("Fill", [fill_rect, {"type": "Image", "color": "#C8A060", "catchesPointer": False}], [knob]),
        ]),
    ])


# The player's own settings: a caption, the value in percent and a slider for each.
PLAYER_SETTINGS = [("音乐音量", "Music", 0, 100), ("音效音量", "Effects", 0, 100), ("视角灵敏度", "Sensitivity", 25, 300)]


def player_settings(path, rect, width=400, pitch=100, name="PlayerSettings"):
    """The rows of the player's own settings under one PlayerSettings component (`path` names the
    rows' parent): on the menu's settings panel and in a level's settings dialog."""
    rows, refs = [], {}
    for i, (caption, key, lowest, highest) in enumerate(PLAYER_SETTINGS):
        row_path = path + "/" + key
        rows.append(obj(key, [place((width, pitch - 4), TOP, (0, -pitch * i))], [
            label("Caption", caption, place((260, 36), TOP_LEFT), size=26, alignment=3),
            label("Value", "", place((120, 36), TOP_RIGHT), size=26, colour=GOLD, alignment=5),
            slider("Slider", place((width, 40), BOTTOM), lowest, highest, row_path + "/Slider"),
        ]))
        field = key[0].lower() + key[1:]
        refs[field] = row_path + "/Slider"
        refs[field + "Text"] = row_path + "/Value"
    return obj(name, [rect, dict({"type": "PlayerSettings"}, **refs)], rows)


def settings_panel():
    """Two columns under the game's name: the player's settings on the left, the publisher's
    service entries (host switches) on the right."""
    path = ROOT + "/设置面板"
    entries = [("注销账号", "HWZhuXiao"), ("更多精彩", "MoreGameManager"), ("隐私政策", "PolicyManager")]
    return dialog("设置面板", (900, 480), "#121018", [
        obj("游戏名称", [place((440, 56), TOP, (0, -24)), {"type": "Text", "text": "玩具猎人", "fontSize": 32},
                       {"type": "GameName", "EmailNum": path + "/游戏名称"}]),
        player_settings(path + "/PlayerSettings", place((400, 300), TOP, (-220, -110))),
        obj("客服邮箱", [place((400, 44), TOP, (220, -112)), {"type": "Button"},
                       {"type": "EmailManager", "EmailNum": path + "/客服邮箱/Label"}], [label("Label", "客服邮箱：", size=22)]),
    ] + [white_button(n, n, None, place((280, 60), TOP, (220, -180 - 76 * i)), font=26, extra=[{"type": kind}])
         for i, (n, kind) in enumerate(entries)] + [
        white_button("关闭设置", "关闭", [bind(path, "Object", "SetActiveFlag", False)],
                     place((120, 50), TOP_RIGHT, (-16, -16)), font=24),
    ], active=False, extra=[key_action([bind(path, "Object", "SetActiveFlag", False)])])


def download_prompt():
    path = ROOT + "/下载提示"
    # The tap button must be named "点击": the prompt finds it by name.
    prompt = dialog("下载提示", (700, 400), "#1C1A20", [
        label("提示文字", "连续点击按钮，加速下载", place((600, 80), TOP, (0, -30)), size=30),
        progress_bar("进度条", path + "/进度条", place((600, 40), CENTRE, (0, 20))),
        white_button("点击", "点击", [bind(path, "VivoXiaZaiDianJi", "BtnClick")], place((300, 80), BOTTOM, (0, 50)),
                     font=28, extra=[{"type": "BtnPoint"}]),
    ])
    prompt["components"].append({"type": "VivoXiaZaiDianJi", "m_slider": path + "/进度条",
                                 "closeVideoEv": [bind(path + "/提示文字", "Object", "SetActiveFlag", False)]})
    # It closes only through its own rules (a paid video, or a counted one): the back key does nothing.
    prompt["components"].append(key_action())
    return prompt


def host_events():
    show = [bind(ROOT + "/广告按钮/宝箱", "Object", "SetActiveFlag", True)]
    prompt = [bind(ROOT + "/下载提示", "Object", "SetActiveFlag", True)]
    return obj("宿主事件", [{"type": "EventByAndMgr"}], [
        obj("事件_显示宝箱", [{"type": "EventByAnd", "ue": show}]),
        obj("事件_下载提示", [{"type": "EventByAnd", "isClose": True, "ue": prompt}]),
    ])


def menu_services():
    """templates/menu_services.json: drawn in child order, so the settings panel covers the menu and
    the download prompt covers everything."""
    return obj("MenuServices", [fill()], [
        mode_group(),
        item_bar(),
        ad_buttons(),
        white_button("设置", "设置", [bind(ROOT + "/设置面板", "Object", "SetActiveFlag", True)],
                     secondary_place(1), font=24),
        settings_panel(),
        host_events(),
        download_prompt(),
        home_wait(ROOT + "/HomeWait"),
    ])


def video_badge():
    """templates/video_badge.json: the mark put on each locked mode card, across its top: the play
    mark and what it takes to unlock."""
    return obj("VideoBadge", [place((CARD_SIZE[0] - 12, 30), TOP, (0, -6)), {"type": "Image", "color": "#000000C0"}], [
        picture("Play", "pictures/video_badge.png", place((24, 24), LEFT, (4, 0)), colour="#FFCC00", catches=False),
        label("Label", "看视频解锁", place((CARD_SIZE[0] - 44, 26), RIGHT, (-4, 0)), size=17, colour="#FFE080"),
    ], active=False)


# ---- level HUD ----------------------------------------------------------------------------------
# Phone controls in the bottom corners, the HUD's buttons and read-outs along the top, and the look
# pad between them on the right, so no control lies under another.

HUD = "/Canvas/HUD"
OBJECTIVE = HUD + "/Objective"
# Height of the top strip (minimap aside) and of the bottom strip the look pad keeps clear of.
TOP_STRIP, BOTTOM_STRIP = 170, 270


def touch_controls():
    """templates/touch_controls.json, root `ctrui`: a catch switches the whole object off."""
    return obj("ctrui", [fill()], [
        obj("LookPad", [{"type": "UiRect", "anchorLow": [0.5, 0], "anchorHigh": [1, 1], "pivot": [0.5, 0.5],
                         "placement": [0, (BOTTOM_STRIP - TOP_STRIP) / 2], "extent": [0, -(BOTTOM_STRIP + TOP_STRIP)]},
                        {"type": "Image", "color": "#00000000"}, {"type": "TouchLookPad", "sensitivity": 0.15}]),
        obj("Stick", [place((240, 240), BOTTOM_LEFT, (40, 30)), {"type": "Image", "sprite": "pictures/stick_base.png"},
                      {"type": "TouchStick", "knob": "/ctrui/Stick/Knob", "deadZone": 0.12}], [
            picture("Knob", "pictures/stick_knob.png", place((110, 110)), catches=False),
        ]),
        obj("JumpButton", [place((130, 130), BOTTOM_RIGHT, (-40, 40)), {"type": "Image", "sprite": "pictures/touch_jump.png"},
                           {"type": "TouchButton", "action": "jump"}]),
        obj("SprintButton", [place((110, 110), BOTTOM_RIGHT, (-200, 30)),
                             {"type": "Image", "sprite": "pictures/touch_sprint.png"},
                             {"type": "TouchButton", "action": "sprint"}]),
    ])


def end_panel(name, pictures, buttons, title, colour, line, primary=0):
    # Children 1 and 2 by index are the two badges of which the panel shows one (child 0 is the
    # backing); the picture (the panel's img), the words and the buttons follow. The words are
    # objects of their own, so the badges' switching never touches them. buttons[primary] is the
    # panel's main way on.
    path = HUD + "/" + name
    width = 170 if len(buttons) > 3 else 200
    xs = row(len(buttons), width, 16)
    badge = place((64, 64), TOP_RIGHT, (-36, -36))
    found = label("ToysFound", "", place((500, 40), TOP, (0, -262)), size=28, colour=GOLD)
    found["components"].append({"type": "ToysFoundText"})
    panel = dialog(name, (800, 480), PANEL_ART, [
        picture("Badge1", "pictures/badge_1.png", badge, active=False),
        picture("Badge2", "pictures/badge_2.png", badge, active=False),
        picture("Picture", pictures[0], place((150, 150), TOP, (0, -100)), catches=False),
        heading("Heading", title, place((560, 64), TOP, (0, -28)), size=46, colour=colour),
        found,
        label("Line", line, place((600, 34), TOP, (0, -306)), size=22, colour="#C8B8A8"),
    ] + [button(n, caption, b, place((width, 64), BOTTOM, (xs[i], 44)),
                art=PRIMARY_ART if i == primary else BUTTON_ART)
         for i, (n, caption, b) in enumerate(buttons)], active=False)
    # Only a scene load leaves a finished game: the back key does nothing over an end panel.
    panel["components"] += [{"type": "UIEND", "sps": pictures, "img": path + "/Picture"}, key_action()]
    return panel


HOME_WAIT = HUD + "/HomeWait"


def home_binding(show_ad="/Canvas/返回"):
    # The panels that offer home stop the game, and the delayed load runs in scaled time: restore
    # the time scale first, or the load waits for a resume that never comes. The notice covers the
    # 2 s until the load.
    return [bind(HUD, "UiManager", "TimtScale", True), bind(show_ad, "ShowAD", "首页"),
            bind(HOME_WAIT, "Object", "SetActiveFlag", True)]


def home_wait(path, seconds=2):
    """Shown while 首页 waits before loading the loading screen (the host's advert may show
    meanwhile); the bar fills over the same 2 s. It takes the back key: a pause now would hold the
    load in scaled time."""
    wait = dialog("HomeWait", (560, 220), PANEL_ART, [
        heading("Text", "正在返回首页…", place((500, 60), TOP, (0, -44)), size=34),
        progress_bar("Bar", path + "/Bar", place((440, 20), BOTTOM, (0, 56)), seconds=seconds),
    ], active=False)
    wait["components"].append(key_action())
    return wait


def end_panels(mode):
    win_art, lose_art = ["pictures/win_1.png", "pictures/win_2.png"], ["pictures/lose_1.png", "pictures/lose_2.png"]
    win_words = ("逃出来了！", GOLD, "今晚，它们抓不到你了")
    lose_words = ("你被抓住了……", "#E06060", "别灰心，玩具还在等你")
    if mode:
        # Mode scenes are reached by name only (no build index): play again by name, or go home.
        again = [bind("/Canvas/Again", "SceneLink", "Open")]
        home = home_binding()
        both = [("AgainButton", "再来一次", again), ("HomeButton", "返回", home)]
        return end_panel("WinPanel", win_art, both, *win_words), end_panel("LosePanel", lose_art, both, *lose_words)
    win = end_panel("WinPanel", win_art, [
        ("RestartButton", "重玩", [bind(HUD + "/WinPanel", "UIEND", "RestartLevel")]),
        ("NextButton", "下一关", [bind(HUD + "/WinPanel", "UIEND", "NextLevel")]),
        ("NextContentButton", "继续", [bind(HUD, "UiManager", "nextlvl")]),
        ("MoreGamesButton", "更多游戏", [bind(HUD, "UiManager", "nxtlvlgame")]),
    ], *win_words, primary=1)
    lose = end_panel("LosePanel", lose_art, [
        ("RetryButton", "重试", [bind(HUD, "UiManager", "btn_retry")]),
        ("RestartButton", "重玩", [bind(HUD + "/LosePanel", "UIEND", "RestartLevel")]),
        ("NextButton", "下一关", [bind(HUD + "/LosePanel", "UIEND", "NextLevel")]),
    ], *lose_words)
    return win, lose


def tip_panel():
    """The pause panel: the tip control and the back key open it (time stops); resume, the
    settings and home."""
    path = HUD + "/PanelTip"
    resume = [bind(HUD, "UiManager", "TimtScale", True), bind(path, "Object", "SetActiveFlag", False)]
    panel = dialog("PanelTip", (620, 460), PANEL_ART, [
        heading("Heading", "暂停", place((520, 64), TOP, (0, -30)), size=46),
        label("Tip", "按顺序找到玩具，找到九个就能逃出去", place((540, 40), TOP, (0, -104)), size=26),
        label("Tip2", "怪物靠近时快跑，别让它抓住你", place((540, 36), TOP, (0, -146)), size=22, colour="#C8B8A8"),
        button("ResumeButton", "继续游戏", resume, place((280, 70), TOP, (0, -206)), font=30, art=PRIMARY_ART),
        button("SettingsButton", "设置", [bind(HUD + "/PlayerSettings", "Object", "SetActiveFlag", True)],
               place((200, 58), BOTTOM, (-110, 44))),
        button("HomeButton", "首页", home_binding(path + "/HomeButton"), place((200, 58), BOTTOM, (110, 44)),
               extra=[{"type": "ShowAD"}]),
    ], active=False)
    panel["components"].append(key_action(resume))
    return panel


def level_settings_panel():
    """The player's settings during a level, opened from the pause panel. The settings controls
    go into `Controls`."""
    path = HUD + "/PlayerSettings"
    close = [bind(path, "Object", "SetActiveFlag", False)]
    panel = dialog("PlayerSettings", (640, 460), "#121018", [
        heading("Heading", "设置", place((520, 60), TOP, (0, -28)), size=40),
        obj("Controls", [place((560, 260), CENTRE, (0, -10))], [
            player_settings(path + "/Controls/Rows", place((480, 260), TOP), width=480, pitch=82, name="Rows"),
        ]),
        button("CloseButton", "返回", close, place((200, 58), BOTTOM, (0, 36))),
    ], active=False)
    panel["components"].append(key_action(close))
    return panel


def objective_hud():
    """The toy hunt's objective: the current toy's picture, its number and name, and the count."""
    return obj("Objective", [place((440, 90), TOP, (0, -16)), {"type": "Image", "color": "#00000099", "catchesPointer": False}], [
        picture("Picture", "pictures/" + TOYS[0][1], place((72, 72), LEFT, (10, 0)), catches=False),
        label("ObjectiveText", "", place((330, 40), RIGHT, (-16, 16)), size=28, alignment=3),
        label("CountText", "", place((330, 30), RIGHT, (-16, -22)), size=22, colour="#E0C060", alignment=3),
    ])


MAP_BOX = (220, 170)  # the largest the minimap may be beside the objective on a 4:3 screen


def minimap(map_size, plan_picture=None):
    """The plan from above under the player's arrow, in the plan's own proportions so the map's
    scale is the same both ways."""
    path = HUD + "/MiniMap"
    scale = min(MAP_BOX[0] / map_size[0], MAP_BOX[1] / map_size[1])
    size = (round(map_size[0] * scale), round(map_size[1] * scale))
    plan = [picture("Plan", plan_picture, fill(), catches=False)] if plan_picture else []
    return obj("MiniMap", [place(size, TOP_LEFT, (MARGIN, -MARGIN)), {"type": "Image", "color": "#00000080"},
                           {"type": "MiniMapController", "miniMapRect": path, "playerIcon": path + "/PlayerIcon",
                            "worldPlayer": "/Player", "mapSize": list(map_size)}], plan + [
        picture("PlayerIcon", "pictures/map_arrow.png", place((22, 22)), catches=False),
    ])


def hud(mode=None, map_size=(60, 60), plan_picture=None):
    win, lose = end_panels(mode)
    return obj("HUD", [fill(),
                       {"type": "UiManager", "winpanel": HUD + "/WinPanel", "bullet": "templates/bullet.json",
                        "t1": "/ShotOrigin", "t2": "/Shots"},
                       # The back key pauses, as the tip control does; the open panel on top closes first.
                       key_action([bind(HUD, "UiManager", "ShowTip")])], [
        # The on-screen controls first (drawn beneath the rest); the creatures' ctrui.
        {"template": "templates/touch_controls.json"},
        button("TipButton", "提示", [bind(HUD, "UiManager", "ShowTip")],
               place((160, 60), TOP_RIGHT, (-MARGIN, -MARGIN))),
        # Fire sits with the thumb's other controls, above the jump button.
        button("ShootButton", "发射", [bind(HUD, "UiManager", "shootpower")],
               place((160, 64), BOTTOM_RIGHT, (-25, 190))),
        minimap(map_size, plan_picture),
        objective_hud(),
        # Panels last, so they draw over the HUD; the level HUD finds the tip panel by name.
        tip_panel(),
        level_settings_panel(),
        win,
        lose,
        home_wait(HOME_WAIT),
    ])


def mode_overlay(name, title):
    """A mode scene's additions to its canvas: its title under the objective, a way home below the
    minimap, and the link that plays the mode again."""
    return [
        label("标题", title, place((440, 44), TOP, (0, -116)), size=28, colour=GOLD),
        button("返回", "返回", home_binding(),
               place((180, 60), TOP_LEFT, (MARGIN, -220)), extra=[{"type": "ShowAD"}]),
        obj("Again", [{"type": "SceneLink", "scene": name}]),
    ]
