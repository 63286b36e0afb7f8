// On-screen controls for touch screens: a joystick for moving, a pad for looking and buttons for
// jumping and sprinting. They feed the engine's input state in the frame's input step while a
// pointer holds them (scheme "Touchscreen"); when they are not held they leave the state to the
// other bindings and the automation driver. The level HUD places them from
// assets/templates/touch_controls.json (the creatures' `ctrui` is that object).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat {

inline constexpr const char* kTouchScheme = "Touchscreen";

// Needs a UiRect and a pointer-catching Image; the pointer's offset from the rectangle's centre,
// over half its width, is the move vector (length at most 1). `knob` follows the finger.
class TouchStick : public Component {
 public:
  ObjectRef knob;
  float deadZone = 0.12f;  // fraction of the radius

  // The move vector the stick gives now (zero when not held).
  Vec2 value() const { return value_; }
  void Sample();
  // Hidden while held (the controls are switched off at a catch): the player stops.
  void OnDisabled() override;
  static void Describe(TypeBuilder<TouchStick>& t);

 private:
  Vec2 value_;
  bool held_ = false;
};

// A drag area: pointer travel turns the view, in degrees per pixel.
class TouchLookPad : public Component {
 public:
  float sensitivity = 0.15f;

  void Sample();
  static void Describe(TypeBuilder<TouchLookPad>& t);
};

// Holds "jump" or "sprint" true while pressed.
class TouchButton : public Component {
 public:
  std::string action = "jump";

  bool pressed() const { return held_; }
  void OnCreated() override;
  void OnDisabled() override;
  void Sample();
  static void Describe(TypeBuilder<TouchButton>& t);

 private:
  bool held_ = false;
};

}  // namespace plat
