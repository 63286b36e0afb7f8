// Input belongs to one engine: what a test or a session leaves in it does not reach the next
// engine, and code running without an input system reads idle controls instead of crashing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/player_input.h"

namespace {

TEST(InputSystem, ANewEngineStartsWithIdleControls) {
  {
    plat::Engine first;
    auto& in = first.AddSystem(std::make_unique<plat::input::InputSystem>());
    in.SetMove({3, 4});
    in.state().jump = true;
    in.state().scheme = "Touch";
    in.QueuePress(plat::input::Key::Escape);
    first.RunFrame(1.0 / 60);
    EXPECT_TRUE(in.WasPressedThisFrame(plat::input::Key::Escape));
    EXPECT_NEAR(in.state().move.Length(), 1, 1e-6) << "a long move is cut to length 1";
  }
  plat::Engine second;
  auto& in = second.AddSystem(std::make_unique<plat::input::InputSystem>());
  second.RunFrame(1.0 / 60);
  EXPECT_FALSE(in.WasPressedThisFrame(plat::input::Key::Escape));
  EXPECT_EQ(in.state().move.Length(), 0);
  EXPECT_FALSE(in.state().jump);
  EXPECT_EQ(in.state().scheme, "KeyboardMouse");
}

TEST(InputSystem, WithoutOneViewsReadIdleAndDropWrites) {
  plat::Engine bare;
  auto& player = bare.CreateObject("Player");
  auto& view = player.Add<plat::input::InputView>();
  view.SetMove({0, 1});
  view.SetJump(true);
  EXPECT_EQ(view.move().Length(), 0);
  EXPECT_FALSE(view.jump());
  EXPECT_EQ(player.Add<plat::input::ControlScheme>().currentControlScheme(), "KeyboardMouse");
  EXPECT_EQ(plat::input::Running(), nullptr);
}

}  // namespace
