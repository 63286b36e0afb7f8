"""The privacy policy of the game (stdlib only): the summary that the consent panel scrolls, and the
whole policy that the desktop stand-in host shows as its policy page (assets/host/privacy_policy.txt,
written by make_scenes.py).

Texts break lines only at "\\n", so both are wrapped here, by characters: a Chinese character is
about one font size wide, a Latin letter or digit about half that.
"""

STUDIO = "夜灯工作室"
SERVICE_MAIL = "toyhunt_kefu@qq.com"
UPDATED = "2024年10月1日"

# The consent panel: what the game keeps, what the publisher's services see, and the player's rights.
SUMMARY = [
    "欢迎来到《玩具猎人》！开始游戏前，请阅读以下要点：",
    "1. 游戏进度（关卡、金币、皮肤、已解锁的模式）和你的设置只保存在本机，我们不会上传。",
    "2. 广告与激励视频由发行平台的服务提供，它们可能读取设备型号、系统版本和广告标识符，用于展示和统计广告。",
    "3. 为遵守各地的广告规定，游戏会按IP地址查询所在城市，只保留城市名，不保存IP地址。",
    "4. 我们不会收集你的姓名、电话、通讯录、照片或精确位置。",
    "5. 你可以在“设置”中注销账号，本机保存的数据将被清除。",
    "6. 未满14周岁的未成年人，请在监护人同意和陪同下游戏。",
    "完整内容请在“设置 → 隐私政策”中查看。如有疑问，请联系客服邮箱：" + SERVICE_MAIL + "。",
    "点击“同意”即表示你已阅读并同意《用户协议》和《隐私政策》。",
]

# The whole policy, as the host's page shows it.
POLICY = [
    "《玩具猎人》隐私政策",
    "更新日期：" + UPDATED,
    "",
    "《玩具猎人》（以下简称“本游戏”）由" + STUDIO + "开发并运营。我们重视你的个人信息和隐私，"
    "本政策说明本游戏收集哪些信息、如何使用以及你享有的权利。",
    "",
    "一、我们收集的信息",
    "1. 游戏数据：关卡进度、金币与体力、签到记录、已解锁的模式和道具、音量与视角灵敏度设置。"
    "这些数据只保存在你的设备上。",
    "2. 网络信息：为执行各地的广告规定，本游戏在启动时按IP地址向发行平台的服务查询所在城市。"
    "我们只使用城市名，不保存IP地址。",
    "3. 我们不收集你的姓名、电话号码、通讯录、短信、照片、录音或精确位置，也不要求相关权限。",
    "",
    "二、第三方服务",
    "本游戏的广告、激励视频、更多游戏和账号注销由发行平台提供。这些服务可能收集设备型号、"
    "系统版本、网络状态和广告标识符，用于展示广告、发放奖励和防止作弊。"
    "它们处理信息的方式以其各自的隐私政策为准。",
    "",
    "三、信息的使用",
    "我们使用上述信息只为：保存你的游戏进度；按你的设置播放声音和控制视角；"
    "在规定允许的时间和地区展示广告。我们不会出售你的信息，也不会用于本政策以外的目的。",
    "",
    "四、信息的保存与删除",
    "游戏数据保存在本机，卸载游戏即全部删除。你也可以在“设置 → 注销账号”中清除本机数据，"
    "清除后无法恢复。",
    "",
    "五、未成年人保护",
    "我们非常重视未成年人的个人信息保护。未满14周岁的未成年人，应在监护人同意和陪同下使用本游戏。"
    "监护人如发现未成年人在未获同意的情况下提供了个人信息，请联系我们删除。",
    "",
    "六、你的权利",
    "你有权查询、更正和删除你的信息，有权撤回同意。撤回同意后，我们将不再处理相应信息，"
    "但不影响此前基于同意已进行的处理。",
    "",
    "七、政策的更新",
    "本政策更新时，我们会在游戏中提示你。继续使用本游戏即表示你同意更新后的政策。",
    "",
    "八、联系我们",
    "运营者：" + STUDIO,
    "客服邮箱：" + SERVICE_MAIL,
    "我们将在收到你的请求后十五个工作日内答复。",
]


def width(ch):
    return 1 if ord(ch) > 0x2E7F else 0.5


def wrap(paragraphs, columns):
    """Paragraphs broken into lines at most `columns` full-width characters wide; a closing
    punctuation mark never starts a line."""
    closing = "，。、；：！？）》”"
    lines = []
    for p in paragraphs:
        line, used = "", 0
        for ch in p:
            w = width(ch)
            if used + w > columns and line and ch not in closing:
                lines.append(line)
                line, used = "", 0
            line += ch
            used += w
        lines.append(line)
    return "\n".join(lines)
