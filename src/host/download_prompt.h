// The store download prompt: taps fill a draining bar, every fifth tap asks for a reward video, and
// the paid reward closes the prompt (the custom advert follows 1 s later). AddCount counts a
// finished video and closes the prompt 1 s later. The prompt hides itself at its first run; scene
// data shows it by activating it, and it needs a descendant "点击" carrying a button.
#pragma once

#include <functional>

#include "platform/core/engine.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/widgets.h"

namespace game {

class VivoXiaZaiDianJi : public plat::Component {
 public:
  plat::Ref<plat::Slider> m_slider;
  float valueReduceRate = 0.5f;
  bool canAddCount = false;
  int32_t videoCount = 0;
  int32_t targetCount = 0;
  plat::UiEvent closeVideoEv;
  std::function<void()> ac;
  float noClickTime = 0;
  bool autoClose = false;
  bool enterClose = false;
  int32_t clickCount = 0;
  int64_t lastClickTime = 0;

  void OnFirstRun() override;
  void OnFrame() override;

  void BtnClick();
  void AddCount();
  void CloseThis();

  static void Describe(plat::TypeBuilder<VivoXiaZaiDianJi>& t);

 private:
  void CountClick(void (VivoXiaZaiDianJi::*action)());
  void RequestRewardVideo();
};

}  // namespace game
