/*
 * Registers the reflected members of InputView and ControlScheme and supplies the state that their
 * getters read, looked up anew on each call.
 */
#include "platform/input/player_input.h"

namespace plat::input {

const State& InputView::Read() {
  // Static because the function returns a reference that must outlive the call; const, so it keeps
  // State's defaults, with the flags false and the scheme "KeyboardMouse".
  static const State idle;
  const InputSystem* in = Running();
  return in ? in->state() : idle;
}

void InputView::Describe(TypeBuilder<InputView>& t) {
  t.property("move", [](const InputView& p) { return p.move(); });
  t.property("look", [](const InputView& p) { return p.look(); });
  t.property("jump", [](const InputView& p) { return p.jump(); });
  t.property("sprint", [](const InputView& p) { return p.sprint(); });
  t.property("analogMovement", [](const InputView& p) { return p.analogMovement(); });
  t.op(&InputView::SetJump, "SetJump");
  t.op(&InputView::SetSprint, "SetSprint");
  t.op(&InputView::SetAnalogMovement, "SetAnalogMovement");
}

void ControlScheme::Describe(TypeBuilder<ControlScheme>& t) {
  t.property("currentControlScheme",
             [](const ControlScheme& c) { return c.currentControlScheme(); });
}

static AutoRegister<InputView> playerInputRegistered("InputView");
static AutoRegister<ControlScheme> controlSchemeRegistered("ControlScheme");

}  // namespace plat::input
