// Input: keyboard "pressed this frame", the input state that bindings and on-screen controls feed
// (move and look vectors, jump, sprint, analog flag) and the current control-scheme name. All of
// it belongs to the engine's InputSystem: two engines in one process (tests) never share input.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace plat::input {

enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Enter,
  Escape,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftCtrl,
  Up,
  Down,
  Left,
  Right,
  Count
};

bool KeyFromName(std::string_view name, Key& out);  // "A", "n", "Space", "Escape", "7" ...
const char* KeyName(Key key);

struct State {
  Vec2 move;
  Vec2 look;
  bool jump = false;
  bool sprint = false;
  bool analogMovement = false;
  std::string scheme = "KeyboardMouse";
};

// Moves queued presses into "this frame" at the input step.
class InputSystem : public EngineSystem {
 public:
  // What the bindings, the on-screen controls and the driver last wrote.
  State& state() { return state_; }
  const State& state() const { return state_; }
  // True in the frame in which the key went down.
  bool WasPressedThisFrame(Key key) const;
  // The key goes down in the next frame (bindings, the automation driver).
  void QueuePress(Key key);
  // Every writer of the move vector goes through here. A reading longer than 1 (a gamepad's
  // diagonal) is cut to length 1 in the same direction: the controller scales speed by the length.
  void SetMove(Vec2 v);
  // The player's look sensitivity: the mouse, gamepad and on-screen look bindings multiply what
  // they write into `look` by it (the controller's own rate factor stays as scene data sets it).
  // Clamped to [kMinLookScale, kMaxLookScale]; not a number counts as 1. Reset() sets it to 1.
  static constexpr float kMinLookScale = 0.1f, kMaxLookScale = 10.0f;
  void SetLookScale(float scale);
  float lookScale() const { return lookScale_; }
  void Reset();

  void ReadInput() override;

 private:
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::bitset<kKeys> queued_, thisFrame_;
  State state_;
  float lookScale_ = 1;
};

// The running engine's input, or nullptr with no engine or no input system (code that may run in
// a bare test engine reads idle controls then).
inline InputSystem* Running() {
  return SystemIfRunning<InputSystem>();
}

}  // namespace plat::input
