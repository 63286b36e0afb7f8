/*
 * Turns pointers on the on-screen controls into writes to the engine's input state.
 * TouchControlSystem samples the enabled sticks, then pads, then buttons in each input step.
 * Sticks and buttons remember in held_ whether the last sample was held, so a release is written
 * exactly once and an idle control writes nothing. A disabled control is no longer sampled, so
 * OnDisabled has to do the release itself.
 */
#include "platform/input/touch_controls.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/pointers.h"
#include "platform/ui/widgets.h"

namespace plat {

void TouchStick::Sample() {
  Vec2 pos;
  ui::ScreenRect r;
  // The width check keeps the division by the radius below from dividing by zero.
  bool held = ui::HeldPointerOn(object(), pos) && ui::RectOnScreen(object(), r) && r.w > 0;
  if (!held && !held_) return;
  input::InputSystem* sys = input::Running();
  if (!sys) return;
  input::State& in = sys->state();
  Vec2 v;
  if (held) {
    float radius = r.w / 2;
    // For a rectangle 200 wide centred on (100, 100), a pointer at (150, 100) gives (0.5, 0); one
    // at (300, 100) gives (2, 0), cut to (1, 0).
    v = (pos - Vec2{r.x + r.w / 2, r.y + r.h / 2}) * (1 / radius);
    float len = v.Length();
    if (len > 1) v = v * (1 / len);
    // Inside the dead zone the stick still counts as held: it keeps writing a zero move and claims
    // the scheme. Past it the vector is not rescaled, so movement starts at about 0.12 by default.
    if (len < deadZone) v = {};
    in.analogMovement = true;
    in.scheme = kTouchScheme;
  }
  // On release the stick gives its last word: stand still.
  sys->SetMove(v);
  value_ = v;
  held_ = held;
  // The knob is placed from the stick's own extent, not its size on screen: an extent of 200 and
  // v.x of 0.5 put it at 50.
  if (SceneObject* k = knob.get())
    if (auto* kr = k->Get<UiRect>())
      if (auto* own = object().Get<UiRect>())
        kr->placement = {v.x * own->extent.x / 2, v.y * own->extent.y / 2};
}

void TouchStick::OnDisabled() {
  // A stick that was not held must not clear a move that another binding wrote.
  if (!held_) return;
  if (input::InputSystem* sys = input::Running()) sys->SetMove({});
  value_ = {};
  held_ = false;
  if (SceneObject* k = knob.get())
    if (auto* kr = k->Get<UiRect>()) kr->placement = {};
}

void TouchStick::Describe(TypeBuilder<TouchStick>& t) {
  t.field(&TouchStick::knob, "knob");
  t.field(&TouchStick::deadZone, "deadZone");
  t.property("value", [](const TouchStick& s) { return s.value(); });
}

void TouchLookPad::Sample() {
  Vec2 delta;
  if (!ui::TakePointerDrag(object(), delta)) return;
  input::InputSystem* sys = input::Running();
  if (!sys) return;
  input::State& in = sys->state();
  in.scheme = kTouchScheme;
  // Schemes other than the mouse's are scaled by the frame time in the controller: give a rate.
  float dt = engine().frameTime();
  // A zero frame time gives no turn instead of an infinite rate. At 0.02 s, a 10 pixel drag with
  // sensitivity 0.15 and look scale 1 gives 10 * 0.15 * 50 = 75 degrees per second, which is 1.5
  // degrees over that frame.
  float perSecond = dt > 0 ? 1 / dt : 0;
  // Screen y grows upwards; looking down is a positive pitch, as with the mouse.
  float rate = sensitivity * sys->lookScale() * perSecond;
  in.look = {delta.x * rate, -delta.y * rate};
}

void TouchLookPad::Describe(TypeBuilder<TouchLookPad>& t) {
  t.field(&TouchLookPad::sensitivity, "sensitivity");
}

void TouchButton::OnCreated() {
  if (action != "jump" && action != "sprint")
    log::EngineError("TouchButton on " + object().name() + ": unknown action \"" + action +
                     "\" (jump or sprint); the button does nothing");
}

void TouchButton::Sample() {
  Vec2 pos;
  bool held = ui::HeldPointerOn(object(), pos);
  if (!held && !held_) return;
  input::InputSystem* sys = input::Running();
  if (!sys) return;
  input::State& in = sys->state();
  // Set only while held, so the release does not take the scheme back from another device.
  if (held) in.scheme = kTouchScheme;
  if (action == "jump") in.jump = held;
  if (action == "sprint") in.sprint = held;
  held_ = held;
}

void TouchButton::OnDisabled() {
  if (!held_) return;
  held_ = false;
  input::InputSystem* sys = input::Running();
  if (!sys) return;
  if (action == "jump") sys->state().jump = false;
  if (action == "sprint") sys->state().sprint = false;
}

void TouchButton::Describe(TypeBuilder<TouchButton>& t) {
  t.field(&TouchButton::action, "action");
  t.property("pressed", [](const TouchButton& b) { return b.pressed(); });
}

namespace {

// Samples the controls in the input step, before any component's frame reads the state.
class TouchControlSystem : public EngineSystem {
 public:
  void ReadInput() override {
    for (TouchStick* s : engine().FindAll<TouchStick>())
      if (s->IsEnabledInTree()) s->Sample();
    for (TouchLookPad* p : engine().FindAll<TouchLookPad>())
      if (p->IsEnabledInTree()) p->Sample();
    for (TouchButton* b : engine().FindAll<TouchButton>())
      if (b->IsEnabledInTree()) b->Sample();
  }
};

AutoRegister<TouchStick> registerStick("TouchStick");
AutoRegister<TouchLookPad> registerPad("TouchLookPad");
AutoRegister<TouchButton> registerButton("TouchButton");
SystemInstaller installer([](Engine& e) { e.AddSystem(std::make_unique<TouchControlSystem>()); });

}  // namespace
}  // namespace plat
