// Components that give a player object its input: InputView holds the five values the bindings
// and on-screen controls feed, ControlScheme names the control scheme in use. Both are views of
// input::Current(), the one input state of the process: what bindings, the on-screen joystick or
// the automation driver write there is what the components read, and what game code writes
// through InputView (a jump consumed) stays until the next write.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"

namespace plat::input {

class InputView : public Component {
 public:
  Vec2 move() const { return Current().move; }
  Vec2 look() const { return Current().look; }
  bool jump() const { return Current().jump; }
  bool sprint() const { return Current().sprint; }
  bool analogMovement() const { return Current().analogMovement; }

  void SetMove(Vec2 v) { input::SetMove(v); }
  void SetLook(Vec2 v) { Current().look = v; }
  void SetJump(bool b) { Current().jump = b; }
  void SetSprint(bool b) { Current().sprint = b; }
  void SetAnalogMovement(bool b) { Current().analogMovement = b; }

  static void Describe(TypeBuilder<InputView>& t);
};

class ControlScheme : public Component {
 public:
  const std::string& currentControlScheme() const { return Current().scheme; }
  static void Describe(TypeBuilder<ControlScheme>& t);
};

}  // namespace plat::input
