"""The game's 2D screens and HUD on anchored layout (stdlib only), used by make_scenes.py.

Object names, child indices and the order of children that code or stored data depend on are
noted where they are built; everything else here is free to move.
"""
from ui_layout import (BOTTOM, BOTTOM_LEFT, BOTTOM_RIGHT, CENTRE, LEFT, MARGIN, RIGHT, TOP, TOP_LEFT, TOP_RIGHT,
                       fill, label, obj, picture, place, row)
from toys import TOYS

BUTTON_ART = "pictures/button.png"
PANEL_ART = "pictures/panel.png"
GOLD = "#F2D9A0"


def bind(target, component, method, *args):
    b = {"target": target, "component": component, "method": method}
    if args:
        b["args"] = list(args)
    return b


def button(name, caption, bindings, rect, font=26, extra=(), children=(), colour=None):
    """A framed button with its caption as child 0."""
    img = {"type": "Image", "sprite": BUTTON_ART}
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


def dialog(name, size, art, children, active=True):
    """A modal panel centred on the screen. Child 0 is its backing: a shade over the whole screen,
    which dims and blocks what the panel opens over, then the panel's own picture or colour."""
    look = {"type": "Image", "sprite": art} if art.startswith("pictures/") else {"type": "Image", "color": art}
    shade = obj("Shade", [{"type": "UiRect", "anchorLow": [0, 0], "anchorHigh": [1, 1], "extent": [0, 0],
                           "ignoreSafeArea": True}, {"type": "Image", "color": "#000000A0"}])
    backing = obj("Backing", [fill()], [shade, obj("Frame", [fill(), look])])
    return obj(name, [place(size, modal=True)], [backing] + children, active=active)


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
    return canvas([splash, obj("Consent", [{"type": "VivoStart", "m_index": 0}])])


def policy_ui():
    consent = obj("Consent", [place((800, 500)), {"type": "Image", "sprite": "pictures/privacy_panel.png"},
                              {"type": "VivoStart", "m_index": 1}], [
        heading("Notice", "用户协议与隐私政策", place((720, 60), TOP, (0, -40)), size=36),
        button("AgreeButton", "同意", [bind("/Canvas/Consent", "VivoStart", "Agree")],
               place((240, 64), BOTTOM, (0, 50))),
    ])
    return canvas([consent])


def home_ui(title):
    home = obj("Home", [fill(), {"type": "homeSrc"}, {"type": "uiloadchap"}], [
        heading("Title", title, place((600, 90), TOP, (0, -140))),
        button("StartButton", "开始游戏", [bind("/Canvas/Home", "homeSrc", "开始游戏")],
               place((280, 70), BOTTOM, (0, 140)), font=30),
    ])
    return canvas([home])


def loading_ui():
    loading = obj("Loading", [fill(), {"type": "VivoStart", "m_index": 1}], [
        heading("Title", "Loading", place((600, 90), TOP, (0, -180))),
        button("ContinueButton", "继续", [bind("/Canvas/Loading", "VivoStart", "Agree")],
               place((240, 64), BOTTOM, (0, 150))),
    ])
    return canvas([loading])


# ---- menu ---------------------------------------------------------------------------------------
# From the top: corner buttons and the title, the modes (two rows), the item, the publisher's
# buttons, and the big start button at the bottom.

def menu_ui():
    home = obj("Home", [fill(), {"type": "homeSrc"}, {"type": "uiloadchap"}], [
        heading("Title", "玩具猎人", place((480, 90), TOP, (0, -24))),
        button("StartButton", "开始游戏", [bind("/Canvas/Home", "homeSrc", "开始游戏")],
               place((300, 76), BOTTOM, (0, 36)), font=32),
        button("RewardsLink", "福利中心", [bind("/Canvas/Home/RewardsLink", "SceneLink", "Open")],
               place((170, 56), TOP_LEFT, (MARGIN, -MARGIN)), font=24, extra=[{"type": "SceneLink", "scene": "rewards"}]),
    ])
    # The publisher's buttons, switches, modes and download prompt.
    services = {"template": "templates/menu_services.json", "name": "MenuServices"}
    return canvas([home, services])


# Mode buttons: their names are the unlock keys players have stored, and their order decides which
# are free (the first unClockNum), so neither may change.
MODE_BUTTONS = [("按钮_挑战关卡", "挑战关卡"), ("按钮_双人模式", "双人模式"), ("按钮_沙盒后院", "沙盒后院"),
                ("按钮_沙盒前院", "沙盒前院"), ("按钮_关卡_病毒式扩散", "病毒式扩散"), ("按钮_关卡_蘑菇派对", "蘑菇派对")]
ROOT = "/MenuServices"


def white_button(name, caption, bindings, rect, font=24, extra=()):
    # Mode and service buttons start white; the mode group greys the locked ones.
    return button(name, caption, bindings, rect, font=font, extra=extra, colour="#FFFFFF")


def mode_group():
    xs, ys = row(3, 220, 20), (40, -40)
    buttons = [white_button(n, caption, None, place((220, 64), CENTRE, (xs[i % 3], ys[i // 3])))
               for i, (n, caption) in enumerate(MODE_BUTTONS)]
    return obj("模式选择", [place((700, 144), TOP, (0, -136)),
                          {"type": "ShowJlVideo", "unClockNum": 2, "VideoImg": "templates/video_badge.json"}], buttons)


def item_bar():
    # The item's name is the unlock key of its video button.
    item = picture("道具_双倍手电", "pictures/flashlight_item.png", place((110, 110)), colour="#808080", children=[
        obj("VideoButton", [place((100, 36), BOTTOM, (0, 4)), {"type": "Image", "color": "#FFCC00", "sprite": BUTTON_ART},
                            {"type": "Button"}, {"type": "VideoBtn"}], [label("Label", "看视频", size=18)]),
    ])
    return obj("道具栏", [place((600, 120), TOP, (0, -292))], [item])


def ad_buttons():
    path = ROOT + "/广告按钮"
    xs = row(4, 200, 20)
    rect = [place((200, 64), CENTRE, (x, 0)) for x in xs]
    return obj("广告按钮", [place((880, 64), TOP, (0, -430)), {"type": "ShowAD"}, {"type": "showYSAd"}], [
        white_button("开始游戏", "开始游戏", [bind(path, "ShowAD", "StartGame")], rect[0]),
        white_button("看视频", "看视频领奖励", [bind(path, "ShowAD", "Show_JL")], rect[1]),
        dict(white_button("宝箱", "宝箱", [bind(path, "ShowAD", "ShowBaoXiang")], rect[2]), active=False),
        white_button("返回首页", "首页", [bind(path, "ShowAD", "首页")], rect[3], extra=[{"type": "AddToDesk"}]),
    ])


def settings_panel():
    path = ROOT + "/设置面板"
    entries = [("注销账号", "HWZhuXiao"), ("更多精彩", "MoreGameManager"), ("隐私政策", "PolicyManager")]
    return dialog("设置面板", (640, 520), "#121018", [
        obj("客服邮箱", [place((560, 50), TOP, (0, -146)), {"type": "Button"},
                       {"type": "EmailManager", "EmailNum": path + "/客服邮箱/Label"}], [label("Label", "客服邮箱：", size=24)]),
        obj("游戏名称", [place((440, 56), TOP, (0, -80)), {"type": "Text", "text": "玩具猎人", "fontSize": 32},
                       {"type": "GameName", "EmailNum": path + "/游戏名称"}]),
    ] + [white_button(n, n, None, place((280, 64), TOP, (0, -220 - 80 * i)), font=26, extra=[{"type": kind}])
         for i, (n, kind) in enumerate(entries)] + [
        white_button("关闭设置", "关闭", [bind(path, "Object", "SetActiveFlag", False)],
                     place((120, 50), TOP_RIGHT, (-16, -16)), font=24),
    ], active=False)


def download_prompt():
    path = ROOT + "/下载提示"
    # The tap button must be named "点击": the prompt finds it by name.
    prompt = dialog("下载提示", (700, 400), "#1C1A20", [
        label("提示文字", "连续点击按钮，加速下载", place((600, 80), TOP, (0, -30)), size=30),
        obj("进度条", [place((600, 40), CENTRE, (0, 20)), {"type": "Slider", "lowest": 0, "highest": 1}]),
        white_button("点击", "点击", [bind(path, "VivoXiaZaiDianJi", "BtnClick")], place((300, 80), BOTTOM, (0, 50)),
                     font=28, extra=[{"type": "BtnPoint"}]),
    ])
    prompt["components"].append({"type": "VivoXiaZaiDianJi", "m_slider": path + "/进度条",
                                 "closeVideoEv": [bind(path + "/提示文字", "Object", "SetActiveFlag", False)]})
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
                     place((150, 56), TOP_RIGHT, (-MARGIN, -MARGIN)), font=24),
        settings_panel(),
        host_events(),
        download_prompt(),
    ])


def video_badge():
    """templates/video_badge.json: the mark put on each locked mode button, in its top-right corner."""
    return obj("VideoBadge", [place((30, 30), TOP_RIGHT, (-6, -6)),
                              {"type": "Image", "sprite": "pictures/video_badge.png", "color": "#FFCC00"}], active=False)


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


def end_panel(name, pictures, buttons):
    # Children 1 and 2 by index are the two badges of which the panel shows one (child 0 is the
    # backing); the picture (the panel's img) and the buttons follow.
    path = HUD + "/" + name
    width = 170 if len(buttons) > 3 else 200
    xs = row(len(buttons), width, 16)
    badge = place((64, 64), TOP_RIGHT, (-36, -36))
    panel = dialog(name, (800, 480), PANEL_ART, [
        picture("Badge1", "pictures/badge_1.png", badge, active=False),
        picture("Badge2", "pictures/badge_2.png", badge, active=False),
        picture("Picture", pictures[0], place((200, 200), TOP, (0, -60))),
    ] + [button(n, caption, b, place((width, 64), BOTTOM, (xs[i], 44)))
         for i, (n, caption, b) in enumerate(buttons)], active=False)
    panel["components"].append({"type": "UIEND", "sps": pictures, "img": path + "/Picture"})
    return panel


def home_binding():
    # The panels that offer home stop the game, and the delayed load runs in scaled time: restore
    # the time scale first, or the load waits for a resume that never comes.
    return [bind(HUD, "UiManager", "TimtScale", True), bind("/Canvas/返回", "ShowAD", "首页")]


def end_panels(mode):
    win_art, lose_art = ["pictures/win_1.png", "pictures/win_2.png"], ["pictures/lose_1.png", "pictures/lose_2.png"]
    if mode:
        # Mode scenes are reached by name only (no build index): play again by name, or go home.
        again = [bind("/Canvas/Again", "SceneLink", "Open")]
        home = home_binding()
        both = [("AgainButton", "再来一次", again), ("HomeButton", "返回", home)]
        return end_panel("WinPanel", win_art, both), end_panel("LosePanel", lose_art, both)
    win = end_panel("WinPanel", win_art, [
        ("RestartButton", "重玩", [bind(HUD + "/WinPanel", "UIEND", "RestartLevel")]),
        ("NextButton", "下一关", [bind(HUD + "/WinPanel", "UIEND", "NextLevel")]),
        ("NextContentButton", "继续", [bind(HUD, "UiManager", "nextlvl")]),
        ("MoreGamesButton", "更多游戏", [bind(HUD, "UiManager", "nxtlvlgame")]),
    ])
    lose = end_panel("LosePanel", lose_art, [
        ("RetryButton", "重试", [bind(HUD, "UiManager", "btn_retry")]),
        ("RestartButton", "重玩", [bind(HUD + "/LosePanel", "UIEND", "RestartLevel")]),
        ("NextButton", "下一关", [bind(HUD + "/LosePanel", "UIEND", "NextLevel")]),
    ])
    return win, lose


def tip_panel():
    return dialog("PanelTip", (600, 380), PANEL_ART, [
        label("Tip", "找到所有玩具", place((520, 60), TOP, (0, -90)), size=34),
        button("ResumeButton", "继续", [bind(HUD, "UiManager", "TimtScale", True),
                                      bind(HUD + "/PanelTip", "Object", "SetActiveFlag", False)],
               place((240, 64), BOTTOM, (0, 60))),
    ], active=False)


def objective_hud():
    """The toy hunt's objective: the current toy's picture, its number and name, and the count."""
    return obj("Objective", [place((440, 90), TOP, (0, -16)), {"type": "Image", "color": "#00000099", "catchesPointer": False}], [
        picture("Picture", "pictures/" + TOYS[0][1], place((72, 72), LEFT, (10, 0)), catches=False),
        label("ObjectiveText", "", place((330, 40), RIGHT, (-16, 16)), size=28, alignment=3),
        label("CountText", "", place((330, 30), RIGHT, (-16, -22)), size=22, colour="#E0C060", alignment=3),
    ])


def minimap(map_size):
    path = HUD + "/MiniMap"
    return obj("MiniMap", [place((180, 180), TOP_LEFT, (MARGIN, -MARGIN)), {"type": "Image", "color": "#00000080"},
                           {"type": "MiniMapController", "miniMapRect": path, "playerIcon": path + "/PlayerIcon",
                            "worldPlayer": "/Player", "mapSize": list(map_size)}], [
        obj("PlayerIcon", [place((14, 14)), {"type": "Image", "color": "#E0C060"}]),
    ])


def hud(mode=None, map_size=(60, 60)):
    win, lose = end_panels(mode)
    return obj("HUD", [fill(),
                       {"type": "UiManager", "winpanel": HUD + "/WinPanel", "bullet": "templates/bullet.json",
                        "t1": "/ShotOrigin", "t2": "/Shots"}], [
        # The on-screen controls first (drawn beneath the rest); the creatures' ctrui.
        {"template": "templates/touch_controls.json"},
        button("TipButton", "提示", [bind(HUD, "UiManager", "ShowTip")],
               place((160, 60), TOP_RIGHT, (-MARGIN, -MARGIN))),
        # Fire sits with the thumb's other controls, above the jump button.
        button("ShootButton", "发射", [bind(HUD, "UiManager", "shootpower")],
               place((160, 64), BOTTOM_RIGHT, (-25, 190))),
        minimap(map_size),
        objective_hud(),
        # Panels last, so they draw over the HUD; the level HUD finds the tip panel by name.
        tip_panel(),
        win,
        lose,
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
