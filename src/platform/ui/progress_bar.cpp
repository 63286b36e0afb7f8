/*
 * Connects sliders to what the player sees. SliderBar copies the normalised value into the fill's
 * right anchor, and FillOverTime drives a slider's value from elapsed time, so both on one object
 * make a self-filling bar.
 */
#include "platform/ui/progress_bar.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace plat {
namespace {
AutoRegister<SliderBar> registerBar("SliderBar");
AutoRegister<FillOverTime> registerFill("FillOverTime");
}  // namespace

void SliderBar::Show() {
  const Slider* slider = object().Get<Slider>();
  SceneObject* bar = fill.get();
  UiRect* rect = bar ? bar->Get<UiRect>() : nullptr;
  if (!slider || !rect) return;
  rect->anchorHigh.x = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
}

void SliderBar::Describe(TypeBuilder<SliderBar>& t) {
  t.field(&SliderBar::fill, "fill");
}

void FillOverTime::OnEnabled() {
  elapsed_ = 0;
  full_ = false;
  if (Slider* slider = object().Get<Slider>()) slider->SetValue(slider->lowest);
}

void FillOverTime::OnFrame() {
  Slider* slider = object().Get<Slider>();
  if (full_ || !slider) return;
  elapsed_ += engine().frameTime();
  // Zero or negative seconds fill at once. At 0.5 of 2 seconds, done is 0.25, and a slider from 10
  // to 30 shows 15.
  float done = seconds > 0 ? static_cast<float>(std::min(elapsed_ / seconds, 1.0)) : 1.0f;
  slider->SetValue(slider->lowest + (slider->highest - slider->lowest) * done);
  if (done < 1) return;
  // Set before firing, so a handler that re-enables this component keeps the reset made by
  // OnEnabled.
  full_ = true;
  onFull.Fire();
}

void FillOverTime::Describe(TypeBuilder<FillOverTime>& t) {
  t.field(&FillOverTime::seconds, "seconds");
  t.field(&FillOverTime::onFull, "onFull");
  t.property("full", [](const FillOverTime& f) { return f.full_; });
}

}  // namespace plat
