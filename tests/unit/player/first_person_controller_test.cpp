#include "player/first_person_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/scene_file.h"
#include "platform/diag/probe.h"
#include "platform/input/input.h"
#include "platform/input/player_input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"

namespace {

constexpr double kDt = 1.0 / 60;

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::log::SetEnabled(false);
    plat::diag::RegisterTypes();
    plat::RunSystemInstallers(e);
    std::string error;
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/player/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce(0));
    fpc = e.FindFirst<FirstPersonController>();
    ASSERT_NE(fpc, nullptr);
    player = &fpc->object();
    cc = player->Get<plat::physics::CapsuleMover>();
  }
  // Internal state, read the way dumps and the driver read it.
  float Get(const char* name) const {
    const plat::FieldInfo* f = fpc->type().FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return f ? static_cast<float>(f->write(fpc).AsNumber()) : NAN;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) e.RunFrame(kDt);
  }
  plat::Engine e;
  plat::input::State& in = e.AddSystem(std::make_unique<plat::input::InputSystem>()).state();
  FirstPersonController* fpc = nullptr;
  plat::SceneObject* player = nullptr;
  plat::physics::CapsuleMover* cc = nullptr;
};

bool HasThreeDecimals(float v) {
  float scaled = v * 1000.0f;
  return std::fabs(scaled - std::nearbyint(scaled)) < 1e-2f;
}

TEST_F(ControllerTest, SpeedRisesSmoothlyFromRestThenSnapsToTheTarget) {
  Frame(2);
  in.move = {0, 1};
  Frame();
  EXPECT_FLOAT_EQ(Get("_speed"), 0.667f);  // 4 x 1/6, rounded to three decimals
  float last = 0.667f;
  int snappedAt = 0;
  for (int i = 2; i <= 120 && !snappedAt; ++i) {
    Frame();
    float s = Get("_speed");
    if (s == 4.0f) {
      snappedAt = i;
      break;
    }
    EXPECT_GT(s, last) << "frame " << i;
    EXPECT_LT(s, 4.0f) << "frame " << i;
    EXPECT_TRUE(HasThreeDecimals(s)) << s;
    last = s;
  }
  EXPECT_GT(snappedAt, 10);
  Frame(10);
  EXPECT_EQ(Get("_speed"), 4.0f);
  EXPECT_GT(player->position().z, 1.0f);

  // Sprinting: towards 6.
  in.sprint = true;
  Frame(120);
  EXPECT_EQ(Get("_speed"), 6.0f);

  // Releasing stops at once (no direction), and the next frame measures 0 and snaps to it.
  in.move = {};
  Frame();
  float z = player->position().z;
  Frame();
  EXPECT_EQ(Get("_speed"), 0.0f);
  EXPECT_FLOAT_EQ(player->position().z, z);
}

TEST_F(ControllerTest, SpeedRoundingSendsExactHalvesToTheEvenNeighbour) {
  // With t = 1 the speed lands on the target in one frame, so the rounding sees it exactly.
  struct Case {
    float moveSpeed, expected;
  } cases[] = {{1.0625f, 1.062f}, {1.1875f, 1.188f}, {2.0005f, 2.0f}};
  for (const Case& c : cases) {
    in.move = {};
    Frame(2);
    fpc->SpeedChangeRate = 60;
    fpc->MoveSpeed = c.moveSpeed;
    in.move = {0, 1};
    Frame();
    EXPECT_FLOAT_EQ(Get("_speed"), c.expected) << c.moveSpeed;
  }
}

TEST_F(ControllerTest, AnalogHalfDeflection) {
  Frame(2);
  in.analogMovement = true;
  in.move = {0, 0.5f};
  Frame();
  EXPECT_FLOAT_EQ(Get("_speed"), 0.333f);  // towards half of 4
  Frame(120);
  EXPECT_NEAR(Get("_speed"), 2.0f, 0.01f);

  // Near the full target the deflection no longer matters.
  in.move = {0, 1};
  Frame(120);
  EXPECT_EQ(Get("_speed"), 4.0f);
  in.move = {0, 0.5f};
  Frame(30);
  EXPECT_EQ(Get("_speed"), 4.0f);
}

TEST_F(ControllerTest, MoveLongerThanOneIsCutToOneWhereItIsWritten) {
  auto* view = player->Get<plat::input::InputView>();
  ASSERT_NE(view, nullptr);
  struct Case {
    plat::Vec2 written, kept;
  } cases[] = {
      {{1, 1}, {0.70710677f, 0.70710677f}}, {{-3, 4}, {-0.6f, 0.8f}}, {{0.3f, 0.4f}, {0.3f, 0.4f}}};
  for (const Case& c : cases) {
    view->SetMove(c.written);
    EXPECT_NEAR(view->move().x, c.kept.x, 1e-6f) << c.written.x << "," << c.written.y;
    EXPECT_NEAR(view->move().y, c.kept.y, 1e-6f) << c.written.x << "," << c.written.y;
  }
  // A full analog diagonal walks at the walking speed (away from the wall).
  in.analogMovement = true;
  view->SetMove({-1, 1});
  Frame(120);
  EXPECT_NEAR(Get("_speed"), 4.0f, 0.01f);
}

TEST_F(ControllerTest, GroundedVerticalSpeedEndsEachFrameAtMinusTwoPlusGravityDt) {
  Frame();  // starting at rest, the first frame only adds gravity
  EXPECT_FLOAT_EQ(Get("_verticalVelocity"), -15.0f * static_cast<float>(kDt));
  for (int i = 1; i < 30; ++i) {
    Frame();
    EXPECT_FLOAT_EQ(Get("_verticalVelocity"), -2.0f + -15.0f * static_cast<float>(kDt))
        << "frame " << i;
    EXPECT_TRUE(fpc->Grounded);
  }
  EXPECT_NEAR(player->position().y, 0, 0.02f);
}

TEST_F(ControllerTest, JumpHeldThroughTheCoolDownFiresOnceItRunsOut) {
  in.jump = true;  // held from the first frame on the ground
  int jumpedAt = 0;
  for (int i = 1; i <= 10 && !jumpedAt; ++i) {
    Frame();
    if (Get("_verticalVelocity") > 0) jumpedAt = i;
  }
  // 0.1 s at 1/60 s: in float, six frame times leave a sliver of the cool-down above zero, so the
  // jump comes on the eighth frame.
  EXPECT_EQ(jumpedAt, 8);
  EXPECT_NEAR(Get("_verticalVelocity"), std::sqrt(1.2f * 2 * 15) - 15.0f / 60, 1e-4f);
  // Airborne: the held jump is consumed, and the body rises to the jump height (once: the check
  // sphere still touching the floor just after take-off does not fire it again) and comes down.
  float peak = 0;
  for (int i = 0; i < 125; ++i) {
    Frame();
    peak = std::max(peak, player->position().y);
    if (i == 4) {
      EXPECT_FALSE(fpc->Grounded);
      EXPECT_FALSE(in.jump);
    }
  }
  EXPECT_NEAR(peak, 1.2f, 0.06f);
  EXPECT_TRUE(fpc->Grounded);
  EXPECT_NEAR(player->position().y, 0, 0.02f);
}

TEST_F(ControllerTest, JumpKeptSetOnTheGroundFiresOnceAtEachLanding) {
  // A binding that writes the jump every frame while it is held: one jump per ground contact, the
  // next one after landing and the cool-down.
  int takeOffs = 0;
  float lastVelocity = 0, peak = 0;
  for (int i = 0; i < 100; ++i) {
    if (fpc->Grounded) in.jump = true;
    Frame();
    float v = Get("_verticalVelocity");
    if (v > 0 && lastVelocity <= 0) ++takeOffs;
    peak = std::max(peak, player->position().y);
    lastVelocity = v;
  }
  EXPECT_EQ(takeOffs, 2);
  EXPECT_NEAR(peak, 1.2f, 0.06f);
}

TEST_F(ControllerTest, JumpPressedInTheAirIsDropped) {
  player->SetPosition({0, 3, 0});
  Frame(2);
  EXPECT_FALSE(fpc->Grounded);
  in.jump = true;
  Frame();
  EXPECT_FALSE(in.jump);
  Frame(120);  // lands, and does not jump
  EXPECT_TRUE(fpc->Grounded);
  EXPECT_LT(Get("_verticalVelocity"), 0);
  EXPECT_NEAR(player->position().y, 0, 0.02f);
}

TEST_F(ControllerTest, PitchIsClampedYawIsNot) {
  plat::SceneObject* pivot = player->FindChild("PlayerCameraRoot");
  ASSERT_NE(pivot, nullptr);
  // A large look in one frame stops at the limit; it never wraps past it.
  struct Case {
    plat::Vec2 look;
    float pitch;
  } cases[] = {{{0, 30}, 30},  {{0, 100}, 90}, {{0, -50}, 40},   {{0, -500}, -90}, {{0, -300}, -90},
               {{0, 180}, 90}, {{0, 300}, 90}, {{0, -180}, -90}, {{0, 0.05f}, -90}};
  for (const Case& c : cases) {
    in.look = c.look;
    Frame();
    EXPECT_FLOAT_EQ(Get("_cameraTargetPitch"), c.pitch) << c.look.y;
  }
  in.look = {0, 45};
  Frame();
  EXPECT_NEAR(pivot->localEuler().x, 360 - 45, 1e-3f);  // -45 read back in [0, 360)
  float yaw0 = player->worldEuler().y;
  in.look = {100, 0};
  Frame(5);
  EXPECT_NEAR(plat::WrapDegrees(player->worldEuler().y - yaw0), 140,
              1e-2f);  // 500 degrees: no limit
}

// Limits set crossed in a scene: below the bottom takes the bottom, otherwise above the top takes
// the top (the bottom test comes first).
TEST_F(ControllerTest, CrossedPitchLimitsTestTheBottomFirst) {
  fpc->BottomClamp = 10;
  fpc->TopClamp = -10;
  struct Case {
    plat::Vec2 look;
    float pitch;
  } cases[] = {{{0, 5}, 10}, {{0, 30}, -10}, {{0, -50}, 10}};
  for (const Case& c : cases) {
    in.look = c.look;
    Frame();
    EXPECT_FLOAT_EQ(Get("_cameraTargetPitch"), c.pitch) << c.look.y;
  }
}

TEST_F(ControllerTest, AtTimeScaleZeroOnlyTheMouseTurnsTheView) {
  Frame(2);
  e.SetTimeScale(0);
  in.move = {1, 1};
  plat::Vec3 at = player->position();
  struct Case {
    const char* scheme;
    float yawAfter;
  } cases[] = {{"KeyboardMouse", 30}, {"Gamepad", 30}, {"Touch", 30}, {"KeyboardMouse", 60}};
  for (const Case& c : cases) {
    in.scheme = c.scheme;
    in.look = {10, 0};
    Frame(3);
    EXPECT_NEAR(player->worldEuler().y, c.yawAfter, 1e-3f) << c.scheme;
  }
  EXPECT_EQ(player->position(), at);
  EXPECT_EQ(Get("_speed"), 0.0f);
}

TEST_F(ControllerTest, WalkingIntoAWallSlidesAlongIt) {
  Frame(2);
  in.move = {1, 1};  // right and forward; the wall's face is at x = 2.5
  Frame(240);
  EXPECT_NEAR(player->position().x, 2.0f, 0.02f);
  // Along the wall only the forward part of the motion remains, and the measured speed keeps the
  // smoothing going: slower than in the open, but moving.
  EXPECT_GT(player->position().z, 4.0f);
  EXPECT_NEAR(player->position().y, 0, 0.02f);
}

TEST_F(ControllerTest, SetCanMoveFalseFreezesThePlayer) {
  in.move = {0, 1};
  Frame(10);
  fpc->SetCanMove(false);
  plat::Vec3 at = player->position();
  Frame(10);
  EXPECT_FALSE(player->activeFlag());
  EXPECT_EQ(player->position(), at);
  EXPECT_FALSE(plat::physics::AnyInSphere(at + plat::Vec3{0, 1, 0}, 0.1f,
                                          plat::physics::LayerBits{0xFFFFFFFFu}));
}

}  // namespace

namespace {

// The template that levels place: it loads, and the player stands on a floor of the ground layer.
TEST(PlayerTemplate, LoadsAndStandsOnTheGroundLayer) {
  plat::Engine e;
  e.AddSystem(std::make_unique<plat::input::InputSystem>());
  plat::RunSystemInstallers(e);
  std::string error;
  plat::TemplateRef tpl{
      plat::ReadTemplateFile(std::string(TOYHUNT_ASSET_DIR) + "/templates/player.json", error)};
  ASSERT_TRUE(tpl) << error;
  auto& floor = e.CreateObject("Floor");
  floor.SetLayer(3);
  floor.SetPosition({0, -0.5f, 0});
  floor.Add<plat::physics::BoxVolume>().size = {10, 1, 10};
  plat::SceneObject* p = e.CopyTemplate(tpl, {0, 1, 0}, {});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasTag("Player"));
  auto* fpc = p->Get<FirstPersonController>();
  ASSERT_NE(fpc, nullptr);
  ASSERT_TRUE(fpc->CameraTarget);
  EXPECT_EQ(fpc->CameraTarget->name(), "PlayerCameraRoot");
  for (int i = 0; i < 60; ++i) e.RunFrame(1.0 / 60);
  EXPECT_TRUE(fpc->Grounded);
  EXPECT_NEAR(p->position().y, 0, 0.02f);
}

}  // namespace
