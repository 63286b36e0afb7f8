#include "platform/input/player_input.h"

namespace plat::input {

void PlayerInput::Describe(TypeBuilder<PlayerInput>& t) {
  t.property("move", [](const PlayerInput& p) { return p.move(); });
  t.property("look", [](const PlayerInput& p) { return p.look(); });
  t.property("jump", [](const PlayerInput& p) { return p.jump(); });
  t.property("sprint", [](const PlayerInput& p) { return p.sprint(); });
  t.property("analogMovement", [](const PlayerInput& p) { return p.analogMovement(); });
  t.op(&PlayerInput::SetJump, "SetJump");
  t.op(&PlayerInput::SetSprint, "SetSprint");
  t.op(&PlayerInput::SetAnalogMovement, "SetAnalogMovement");
}

void ControlScheme::Describe(TypeBuilder<ControlScheme>& t) {
  t.property("currentControlScheme",
             [](const ControlScheme& c) { return c.currentControlScheme(); });
}

static AutoRegister<PlayerInput> playerInputRegistered("PlayerInput");
static AutoRegister<ControlScheme> controlSchemeRegistered("ControlScheme");

}  // namespace plat::input
