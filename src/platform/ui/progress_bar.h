// Drawn bars for a Slider (which holds a value and draws nothing), and a bar that fills by itself.
//
//   SliderBar: on an object with a Slider; `fill` is a child whose UiRect stretches from the left
//     edge (anchorLow.x 0). Every frame the fill's right anchor follows the slider's normalised
//     value, so the bar shows what the slider holds: a download prompt's taps, a volume.
//   FillOverTime: on an object with a Slider; while enabled it raises the slider from its lowest
//     to its highest value over `seconds` of real time (so it moves while the game is paused too),
//     then runs `onFull` once. Each time it is enabled it starts again from the lowest value.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui_event.h"

namespace plat {

class SliderBar : public Component {
 public:
  ObjectRef fill;

  void OnEnabled() override { Show(); }
  void OnAfterFrame() override { Show(); }
  static void Describe(TypeBuilder<SliderBar>& t);

 private:
  void Show();
};

class FillOverTime : public Component {
 public:
  float seconds = 2;
  UiEvent onFull;

  void OnEnabled() override;
  void OnFrame() override;
  static void Describe(TypeBuilder<FillOverTime>& t);

 private:
  double elapsed_ = 0;
  bool full_ = false;
};

}  // namespace plat
