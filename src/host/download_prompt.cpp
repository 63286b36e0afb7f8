#include "host/download_prompt.h"

#include <limits>

#include "host/adss.h"
#include "platform/log/log.h"
#include "util/game_util.h"

namespace game {

void VivoXiaZaiDianJi::OnFirstRun() {
  object().SetActiveFlag(false);
}

void VivoXiaZaiDianJi::OnFrame() {
  if (plat::Slider* bar = m_slider.get())
    bar->SetValue(bar->value() - plat::engine().scaledFrameTime() * valueReduceRate);
}

void VivoXiaZaiDianJi::BtnClick() {
  autoClose = true;
  noClickTime = 0;
  // Without its bar the tap is abandoned here, before it counts.
  plat::Slider* bar = m_slider.get();
  if (!bar) return;
  bar->SetValue(bar->value() + 0.16f);
  CountClick(&VivoXiaZaiDianJi::RequestRewardVideo);
}

void VivoXiaZaiDianJi::CountClick(void (VivoXiaZaiDianJi::*action)()) {
  ++clickCount;
  if (clickCount >= 5) {
    (this->*action)();
    clickCount = 0;
  }
}

void VivoXiaZaiDianJi::RequestRewardVideo() {
  canAddCount = true;
  plat::Ref<VivoXiaZaiDianJi> self(this);
  // Once the prompt is gone the stored action has nothing left to close.
  ADSS::Ins()->rewardCallback = [self] {
    if (VivoXiaZaiDianJi* p = self.get()) p->CloseThis();
  };
  ADSS::Ins()->ShowRewardVideoAd();
  noClickTime = 0;
}

void VivoXiaZaiDianJi::CloseThis() {
  if (enterClose) return;
  enterClose = true;
  plat::engine().Destroy(object());
  // Scheduled on the persistent bridge, so the prompt's destruction does not cancel it.
  ADSS::Ins()->InvokeYS();
}

void VivoXiaZaiDianJi::AddCount() {
  if (!canAddCount) return;
  // Scene data may start the count anywhere; it stops at the top instead of overflowing.
  if (videoCount < std::numeric_limits<int32_t>::max()) ++videoCount;
  plat::log::Info("Count: " + std::to_string(videoCount));
  canAddCount = false;
  plat::Ref<VivoXiaZaiDianJi> self(this);
  closeVideoEv.Fire();
  if (!self) return;  // the wired actions removed the prompt
  if (auto follow = ac) follow();
  if (!self) return;
  // Like a missing tap button below, a missing bar abandons the count before the close.
  plat::Slider* bar = m_slider.get();
  if (!bar) return;
  bar->SetValue(0);
  if (videoCount >= 1) {
    plat::Button* tap = GameUtil::FindDeep<plat::Button>(&object(), "点击");
    if (!tap) return;
    tap->onClick.RemoveAllListeners();
    CallLater("CloseThis", 1);
  }
}

void VivoXiaZaiDianJi::Describe(plat::TypeBuilder<VivoXiaZaiDianJi>& t) {
  t.field(&VivoXiaZaiDianJi::m_slider, "m_slider");
  t.field(&VivoXiaZaiDianJi::canAddCount, "canAddCount");
  t.field(&VivoXiaZaiDianJi::videoCount, "videoCount");
  t.field(&VivoXiaZaiDianJi::targetCount, "targetCount");
  t.field(&VivoXiaZaiDianJi::closeVideoEv, "closeVideoEv");
  // The fixed drain rate and the prompt's own state: readable, never set from scene data.
  t.property("valueReduceRate", [](const VivoXiaZaiDianJi& p) { return p.valueReduceRate; });
  t.property("acSet", [](const VivoXiaZaiDianJi& p) { return static_cast<bool>(p.ac); });
  t.property("noClickTime", [](const VivoXiaZaiDianJi& p) { return p.noClickTime; });
  t.property("autoClose", [](const VivoXiaZaiDianJi& p) { return p.autoClose; });
  t.property("enterClose", [](const VivoXiaZaiDianJi& p) { return p.enterClose; });
  t.property("clickCount", [](const VivoXiaZaiDianJi& p) { return p.clickCount; });
  t.property("lastClickTime", [](const VivoXiaZaiDianJi& p) { return p.lastClickTime; });
  t.op(&VivoXiaZaiDianJi::BtnClick, "BtnClick");
  t.op(&VivoXiaZaiDianJi::AddCount, "AddCount");
  t.op(&VivoXiaZaiDianJi::CloseThis, "CloseThis");
}

static plat::AutoRegister<VivoXiaZaiDianJi> registered("VivoXiaZaiDianJi");

}  // namespace game
