// Components that give a player object its input: InputView holds the five values the bindings
// and on-screen controls feed, ControlScheme names the control scheme in use. Both are views of
// the engine's input state: what bindings, the on-screen joystick or the automation driver write
// there is what the components read, and what game code writes through InputView (a jump
// consumed) stays until the next write. With no input system they read idle controls.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"

namespace plat::input {

class InputView : public Component {
 public:
  Vec2 move() const { return Read().move; }
  Vec2 look() const { return Read().look; }
  bool jump() const { return Read().jump; }
  bool sprint() const { return Read().sprint; }
  bool analogMovement() const { return Read().analogMovement; }

  void SetMove(Vec2 v) {
    if (InputSystem* in = Running()) in->SetMove(v);
  }
  void SetLook(Vec2 v) {
    Write([v](State& s) { s.look = v; });
  }
  void SetJump(bool b) {
    Write([b](State& s) { s.jump = b; });
  }
  void SetSprint(bool b) {
    Write([b](State& s) { s.sprint = b; });
  }
  void SetAnalogMovement(bool b) {
    Write([b](State& s) { s.analogMovement = b; });
  }

  static void Describe(TypeBuilder<InputView>& t);
  // The running input state, or idle controls with no input system.
  static const State& Read();

 private:
  template <class F>
  static void Write(F change) {
    if (InputSystem* in = Running()) change(in->state());
  }
};

class ControlScheme : public Component {
 public:
  const std::string& currentControlScheme() const { return InputView::Read().scheme; }
  static void Describe(TypeBuilder<ControlScheme>& t);
};

}  // namespace plat::input
