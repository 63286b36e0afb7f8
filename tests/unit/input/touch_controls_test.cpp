// The on-screen controls as a finger drives them: pointers go down on the shipped template's
// joystick, look pad and buttons (placed in a fixture canvas at 1280 x 720) and the input state
// follows, then lets go when the finger lifts.
#include "platform/input/touch_controls.h"

#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/ui/pointers.h"
#include "platform/ui/widgets.h"

namespace {

class TouchControls : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
    plat::screen::SetSize(1280, 720);
    plat::ui::ReleaseAllPointers();
    plat::RunSystemInstallers(engine_);
    std::string error;
    ASSERT_TRUE(engine_.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/touch/build.json", error))
        << error;
    ASSERT_TRUE(engine_.LoadSceneAtOnce(0));
    Frame();
  }
  void TearDown() override { plat::ui::ReleaseAllPointers(); }
  void Frame() { engine_.RunFrame(1.0 / 60); }
  plat::Vec2 CentreOf(const char* path) {
    plat::SceneObject* o = engine_.FindByPath(path);
    plat::ui::ScreenRect r;
    EXPECT_TRUE(o && plat::ui::RectOnScreen(*o, r)) << path;
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  plat::Engine engine_;
  plat::input::InputSystem& input_ =
      engine_.AddSystem(std::make_unique<plat::input::InputSystem>());
};

TEST_F(TouchControls, StickGivesAnAnalogMoveWithinItsRadiusAndStopsOnRelease) {
  plat::Vec2 c = CentreOf("/Canvas/ctrui/Stick");  // 240 px across: radius 120
  struct Case {
    plat::Vec2 offset, move;
  } cases[] = {
      {{60, 0}, {0.5f, 0}},        // half way right
      {{0, -120}, {0, -1}},        // full back
      {{300, 400}, {0.6f, 0.8f}},  // dragged past the rim: clamped to length 1
      {{5, 5}, {0, 0}},            // inside the dead zone
  };
  plat::ui::PointerDown(3, c);
  for (const auto& k : cases) {
    plat::ui::PointerMove(3, c + k.offset);
    Frame();
    const auto& in = input_.state();
    EXPECT_NEAR(in.move.x, k.move.x, 1e-4) << k.offset.x << "," << k.offset.y;
    EXPECT_NEAR(in.move.y, k.move.y, 1e-4) << k.offset.x << "," << k.offset.y;
    EXPECT_TRUE(in.analogMovement);
    EXPECT_EQ(in.scheme, plat::kTouchScheme);
  }
  // The knob shows the last value at the rim.
  plat::ui::PointerMove(3, c + plat::Vec2{120, 0});
  Frame();
  auto* knob = engine_.FindByPath("/Canvas/ctrui/Stick/Knob")->Get<plat::UiRect>();
  EXPECT_NEAR(knob->placement.x, 120, 1e-3);
  plat::ui::PointerUp(3, c);
  Frame();
  EXPECT_NEAR(input_.state().move.Length(), 0, 1e-6);
  EXPECT_NEAR(knob->placement.x, 0, 1e-6);
  // Not held, the stick leaves the state to the driver and other bindings.
  input_.state().move = {0.25f, 0};
  Frame();
  EXPECT_NEAR(input_.state().move.x, 0.25f, 1e-6);
}

TEST_F(TouchControls, ButtonsHoldTheirFlagAndFingersWorkTogether) {
  plat::Vec2 jump = CentreOf("/Canvas/ctrui/JumpButton"),
             sprint = CentreOf("/Canvas/ctrui/SprintButton");
  plat::Vec2 stick = CentreOf("/Canvas/ctrui/Stick");
  plat::ui::PointerDown(1, jump);
  plat::ui::PointerDown(2, sprint);
  plat::ui::PointerDown(4, stick + plat::Vec2{0, 120});
  Frame();
  const auto& in = input_.state();
  EXPECT_TRUE(in.jump);
  EXPECT_TRUE(in.sprint);
  EXPECT_NEAR(in.move.y, 1, 1e-4);
  plat::ui::PointerUp(1, jump);
  Frame();
  EXPECT_FALSE(in.jump);
  EXPECT_TRUE(in.sprint);
  EXPECT_NEAR(in.move.y, 1, 1e-4);
}

TEST_F(TouchControls, HidingTheControlsWhileHeldStopsThePlayer) {
  plat::Vec2 stick = CentreOf("/Canvas/ctrui/Stick"),
             sprint = CentreOf("/Canvas/ctrui/SprintButton");
  plat::ui::PointerDown(1, stick + plat::Vec2{0, 100});
  plat::ui::PointerDown(2, sprint);
  Frame();
  const auto& in = input_.state();
  ASSERT_GT(in.move.y, 0.5f);
  ASSERT_TRUE(in.sprint);
  engine_.FindByPath("/Canvas/ctrui")->SetActiveFlag(false);
  Frame();
  EXPECT_NEAR(in.move.Length(), 0, 1e-6);
  EXPECT_FALSE(in.sprint);
  // The fingers lift later, on nothing that is shown.
  plat::ui::PointerUp(1, stick);
  plat::ui::PointerUp(2, sprint);
  Frame();
  EXPECT_NEAR(in.move.Length(), 0, 1e-6);
}

TEST_F(TouchControls, LookPadTurnsByDragDistanceAtAnyFrameRate) {
  // The pad lies between the top and bottom rows of controls, clear of every button.
  plat::Vec2 at = CentreOf("/Canvas/ctrui/LookPad");
  plat::ui::PointerDown(5, at);
  Frame();
  EXPECT_NEAR(input_.state().look.Length(), 0, 1e-6);
  plat::ui::PointerMove(5, at + plat::Vec2{20, -10});
  Frame();
  // The controller multiplies touch look by the frame time: per frame this is 0.15 degrees a pixel.
  plat::Vec2 look = input_.state().look * (1.0f / 60);
  EXPECT_NEAR(look.x, 3.0f, 1e-3);
  EXPECT_NEAR(look.y, 1.5f, 1e-3);
}

TEST_F(TouchControls, APressThatEndsOnItsButtonClicksAndOneThatSlidesOffDoesNot) {
  plat::SceneObject* plain = engine_.FindByPath("/Canvas/Plain");
  int clicks = 0;
  plain->Get<plat::Button>()->onClick.AddListener([&] { ++clicks; });
  plat::Vec2 c = CentreOf("/Canvas/Plain");
  plat::ui::PointerDown(0, c);
  plat::ui::PointerUp(0, c);
  EXPECT_EQ(clicks, 1);
  plat::ui::PointerDown(0, c);
  plat::ui::PointerMove(0, c + plat::Vec2{0, -200});
  plat::ui::PointerUp(0, c + plat::Vec2{0, -200});
  EXPECT_EQ(clicks, 1);
  // A release with no press, and a press on nothing, are ignored.
  plat::ui::PointerUp(9, c);
  plat::ui::PointerDown(6, {2, 2});
  plat::ui::PointerUp(6, {2, 2});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
