// A desktop stand-in for the host activity, so every publisher flow can be seen without a phone.
// Settings (assets/settings.json or --set):
//   host.dev.reward          "1" (default): answer each reward video request; "0": never pay out
//   host.dev.rewardDelay     seconds of real time before the reward callback (default 1.5)
//   host.dev.answer.METHOD   the value sent back for each registration through METHOD
//                            (e.g. host.dev.answer.SetEmail=12345); "@test" sends the switch's own
//                            test value; absent or "@none": the registration is not answered. The
//                            shipped settings answer the game name, the e-mail and the policy.
// Calls are also written to the "host" journal, like the record backend. What a phone's host
// would show is drawn over the game: a dark screen with a countdown while a reward video "plays",
// the policy page for "Policy", and a short toast naming any other call.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/core/settings.h"
#include "platform/host/backends.h"
#include "platform/input/key_action.h"
#include "platform/log/log.h"
#include "platform/ui/scroll_text.h"
#include "platform/ui/widgets.h"

namespace plat::host {
namespace {

constexpr double kToastSeconds = 2.5;
constexpr const char* kPolicyFile = "host/privacy_policy.txt";

// What the host does for a call that only it can answer, as the toast says it.
std::string ToastFor(const std::string& method) {
  static const std::pair<const char*, const char*> kShown[] = {
      {"ShowAD_YS", "宿主：展示插屏广告"},
      {"StartGame", "宿主：开始游戏回调"},
      {"CleanPackageData", "宿主：清除应用数据（注销账号）"},
      {"MoreGame", "宿主：打开更多游戏页面"},
      {"ShowAD_Panel", "宿主：展示广告面板"},
      {"GameExit", "宿主：退出应用"},
  };
  for (const auto& [name, shown] : kShown)
    if (method == name) return std::string(shown) + "（" + method + "）";
  return "宿主：收到调用 " + method;
}

// The text of the policy page; a missing file leaves a line that says so, never an empty page.
std::string PolicyText() {
  std::ifstream in(AssetPath(kPolicyFile), std::ios::binary);
  if (!in) {
    log::EngineError(std::string("dev host: cannot read ") + kPolicyFile);
    return "（隐私政策文本缺失：" + std::string(kPolicyFile) + "）";
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

UiRect& Place(SceneObject& o, Vec2 anchor, Vec2 offset, Vec2 size) {
  auto& r = o.Add<UiRect>();
  r.anchorLow = r.anchorHigh = r.pivot = anchor;
  r.placement = offset;
  r.extent = size;
  return r;
}

void Fill(SceneObject& o, float left, float bottom, float right, float top) {
  auto& r = o.Add<UiRect>();
  r.anchorLow = {0, 0};
  r.anchorHigh = {1, 1};
  r.placement = {(left - right) / 2, (bottom - top) / 2};
  r.extent = {-(left + right), -(bottom + top)};
}

Text& AddText(SceneObject& o, const std::string& value, float size, Color colour) {
  auto& t = o.Add<Text>();
  t.text = value;
  t.fontSize = size;
  t.color = colour;
  return t;
}

// A persistent root over the game's own canvases, covering the screen; a modal one takes every
// pointer, as the host's own screens do on a phone.
SceneObject& Overlay(const char* name, int order, bool modal) {
  Engine& e = engine();
  SceneObject& root = e.CreateObject(name);
  e.MarkPersistent(root);
  auto& canvas = root.Add<UiCanvas>();
  canvas.sortOrder = order;
  Fill(root, 0, 0, 0, 0);
  root.Get<UiRect>()->modal = modal;
  return root;
}

class DevBackend : public Backend {
 public:
  void Call(const std::string& method) override {
    journal::Record("host", method);
    log::Info("[dev host] " + method);
    if (method == "ShowAD_JL") {
      if (settings::Get("host.dev.reward", "1") != "0") StartVideo();
    } else if (method == "Policy") {
      ShowPolicyPage();
    } else {
      ShowToast(ToastFor(method));
    }
  }

  void Call(const std::string& method, const std::string& objectName, const std::string& callback,
            const std::string& testValue) override {
    journal::Record("host", method + "\x1f" + objectName + "\x1f" + callback + "\x1f" + testValue);
    log::Info("[dev host] " + method + " " + objectName + " " + callback + " " + testValue);
    std::string key = "host.dev.answer." + method;
    if (!settings::Has(key)) return;
    std::string value = settings::Get(key);
    if (value == "@none") return;
    if (value == "@test") value = testValue;
    PostAnswer(objectName, callback, value);
  }

  void Update(double dt) override {
    for (auto it = pending_.begin(); it != pending_.end();) {
      it->remaining -= dt;
      if (it->remaining <= 0) {
        PostAnswer(it->object, it->method, it->value);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    UpdateVideoScreen();
    UpdateToast(dt);
  }

 private:
  struct Answer {
    double remaining;
    std::string object, method, value;
  };
  std::vector<Answer> pending_;
  ObjectRef screen_;
  Ref<Text> countdown_;
  ObjectRef toast_;
  Ref<Text> toastText_;
  double toastLeft_ = 0;
  ObjectRef policy_;

  void StartVideo() {
    double delay = 1.5;
    try {
      delay = std::stod(settings::Get("host.dev.rewardDelay", "1.5"));
    } catch (...) {
      log::EngineError("host.dev.rewardDelay is not a number; using 1.5 s");
    }
    pending_.push_back({delay, "ADSS", "RVCallBack", ""});
    ShowVideoScreen();
  }

  void ShowVideoScreen() {
    if (!HasEngine() || screen_) return;
    SceneObject& root = Overlay("DevRewardVideo", 1000, true);
    root.Add<Image>().color = {0, 0, 0, 0.92f};
    SceneObject& label = engine().CreateObject("Label", &root);
    label.Add<UiRect>().extent = {900, 120};
    countdown_ = &AddText(label, "", 40, {1, 1, 1, 1});
    screen_ = root;
    UpdateVideoScreen();
  }

  void UpdateVideoScreen() {
    if (!screen_) return;
    double left = 0;
    for (const Answer& a : pending_)
      if (a.method == "RVCallBack") left = std::max(left, a.remaining);
    if (left <= 0) {
      if (HasEngine()) engine().Destroy(*screen_);
      screen_ = ObjectRef();
      return;
    }
    if (Text* t = countdown_.get())
      t->text = "激励视频播放中（桌面模拟）… " + std::to_string(static_cast<int>(std::ceil(left))) +
                " 秒";
  }

  // One toast at a time, low in the middle of the screen where no control of the game sits; a
  // new call replaces the text and starts the time again. It takes no pointer.
  void ShowToast(const std::string& text) {
    if (!HasEngine()) return;
    if (!toast_) {
      SceneObject& root = Overlay("DevHostToast", 1001, false);
      SceneObject& box = engine().CreateObject("Box", &root);
      Place(box, {0.5f, 0}, {0, 130}, {760, 60});
      auto& back = box.Add<Image>();
      back.color = {0.08f, 0.07f, 0.1f, 0.9f};
      back.catchesPointer = false;
      SceneObject& label = engine().CreateObject("Label", &box);
      Fill(label, 16, 0, 16, 0);
      toastText_ = &AddText(label, "", 26, {1, 0.92f, 0.75f, 1});
      toast_ = root;
    }
    if (Text* t = toastText_.get()) t->text = text;
    toastLeft_ = kToastSeconds;
  }

  void UpdateToast(double dt) {
    if (!toast_) return;
    toastLeft_ -= dt;
    if (toastLeft_ > 0) return;
    if (HasEngine()) engine().Destroy(*toast_);
    toast_ = ObjectRef();
  }

  // The host's policy page: a title bar with a way back, and the whole policy to scroll through.
  void ShowPolicyPage() {
    if (!HasEngine() || policy_) return;
    Engine& e = engine();
    SceneObject& root = Overlay("DevPolicyPage", 1002, true);
    root.Add<Image>().color = {0.96f, 0.95f, 0.92f, 1};
    SceneObject& bar = e.CreateObject("TitleBar", &root);
    Fill(bar, 0, 0, 0, 0);
    auto& barRect = *bar.Get<UiRect>();
    barRect.anchorLow = {0, 1};
    barRect.pivot = {0.5f, 1};
    barRect.extent = {0, 84};
    bar.Add<Image>().color = {0.17f, 0.16f, 0.2f, 1};
    SceneObject& title = e.CreateObject("Title", &bar);
    Place(title, {0.5f, 0.5f}, {0, 0}, {560, 60});
    AddText(title, "隐私政策", 34, {1, 1, 1, 1});
    AddBackButton(bar, root);
    // A column as wide as a phone's page, centred, from below the bar to the bottom.
    SceneObject& body = e.CreateObject("Body", &root);
    Fill(body, 0, 36, 0, 112);
    auto& bodyRect = *body.Get<UiRect>();
    bodyRect.anchorLow.x = bodyRect.anchorHigh.x = 0.5f;
    bodyRect.extent.x = 860;
    body.Add<Image>().color = {1, 1, 1, 1};
    SceneObject& lines = e.CreateObject("Lines", &body);
    Fill(lines, 28, 20, 28, 20);
    auto& text = AddText(lines, "", 26, {0.12f, 0.12f, 0.14f, 1});
    text.alignment = 0;  // top left
    AddScrollBar(body);
    auto& scroll = body.Add<ScrollText>();
    scroll.visibleLines = 16;
    scroll.view = &text;
    scroll.thumb = e.FindByPath("/DevPolicyPage/Body/Track/Thumb");
    scroll.SetText(PolicyText());
    policy_ = root;
  }

  // The page closes itself, so neither its button nor the back key outlives a backend it would
  // call. The key answers on the page first: it is drawn over everything.
  static void AddBackButton(SceneObject& bar, SceneObject& page) {
    auto close = [page = ObjectRef(page)] {
      if (SceneObject* p = page.get(); p && HasEngine()) engine().Destroy(*p);
    };
    page.Add<KeyAction>().onPress.AddListener(close);
    SceneObject& back = engine().CreateObject("Back", &bar);
    Place(back, {0, 0.5f}, {24, 0}, {150, 56});
    back.Add<Image>().color = {0.32f, 0.3f, 0.36f, 1};
    back.Add<Button>().onClick.AddListener(close);
    SceneObject& label = engine().CreateObject("Label", &back);
    Fill(label, 0, 0, 0, 0);
    AddText(label, "‹ 返回", 26, {1, 1, 1, 1});
  }

  // Just outside the column's right edge.
  static void AddScrollBar(SceneObject& body) {
    SceneObject& track = engine().CreateObject("Track", &body);
    Fill(track, 0, 0, 0, 0);
    auto& r = *track.Get<UiRect>();
    r.anchorLow.x = 1;
    r.pivot.x = 0;
    r.placement.x = 12;
    r.extent.x = 10;
    auto& look = track.Add<Image>();
    look.color = {0.85f, 0.84f, 0.8f, 1};
    look.catchesPointer = false;
    SceneObject& thumb = engine().CreateObject("Thumb", &track);
    Place(thumb, {0.5f, 1}, {0, 0}, {10, 80});
    auto& mark = thumb.Add<Image>();
    mark.color = {0.45f, 0.43f, 0.5f, 1};
    mark.catchesPointer = false;
  }
};

}  // namespace

std::unique_ptr<Backend> MakeDevBackend() {
  return std::make_unique<DevBackend>();
}

}  // namespace plat::host
