// A desktop stand-in for the host activity, so every publisher flow can be seen without a phone.
// Settings (assets/settings.json or --set), all optional:
//   host.dev.reward          "1" (default): answer each reward video request; "0": never pay out
//   host.dev.rewardDelay     seconds of real time before the reward callback (default 1.5)
//   host.dev.answer.METHOD   the value sent back for each registration through METHOD
//                            (e.g. host.dev.answer.SetEmail=12345); "@test" sends the switch's own
//                            test value; without it the registration is not answered
// Calls are also written to the "host" journal, like the record backend. While a reward video
// "plays", a dark screen with a countdown covers the game, as the host's player would.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/core/settings.h"
#include "platform/host/backends.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace plat::host {
namespace {

class DevBackend : public Backend {
 public:
  void Call(const std::string& method) override {
    journal::Record("host", method);
    log::Info("[dev host] " + method);
    if (method == "ShowAD_JL" && settings::Get("host.dev.reward", "1") != "0") {
      double delay = 1.5;
      try {
        delay = std::stod(settings::Get("host.dev.rewardDelay", "1.5"));
      } catch (...) {
        log::EngineError("host.dev.rewardDelay is not a number; using 1.5 s");
      }
      pending_.push_back({delay, "ADSS", "RVCallBack", ""});
      ShowVideoScreen();
    }
  }

  void Call(const std::string& method, const std::string& objectName, const std::string& callback,
            const std::string& testValue) override {
    journal::Record("host", method + "\x1f" + objectName + "\x1f" + callback + "\x1f" + testValue);
    log::Info("[dev host] " + method + " " + objectName + " " + callback + " " + testValue);
    std::string key = "host.dev.answer." + method;
    if (!settings::Has(key)) return;
    std::string value = settings::Get(key);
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
  }

 private:
  struct Answer {
    double remaining;
    std::string object, method, value;
  };
  std::vector<Answer> pending_;
  ObjectRef screen_;
  Ref<Text> countdown_;

  void ShowVideoScreen() {
    if (!HasEngine() || screen_) return;
    Engine& e = engine();
    SceneObject& root = e.CreateObject("DevRewardVideo");
    e.MarkPersistent(root);
    root.Add<UiCanvas>().sortOrder = 1000;  // above the game's own canvases
    auto& rect = root.Add<UiRect>();
    rect.anchorLow = {0, 0};
    rect.anchorHigh = {1, 1};
    rect.extent = {0, 0};
    root.Add<Image>().color = {0, 0, 0, 0.92f};
    SceneObject& label = e.CreateObject("Label", &root);
    label.Add<UiRect>().extent = {900, 120};
    auto& text = label.Add<Text>();
    text.fontSize = 40;
    countdown_ = &text;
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
      t->text = "激励视频播放中（桌面模拟）… " + std::to_string(static_cast<int>(std::ceil(left))) + " 秒";
  }
};

}  // namespace

std::unique_ptr<Backend> MakeDevBackend() {
  return std::make_unique<DevBackend>();
}

}  // namespace plat::host
