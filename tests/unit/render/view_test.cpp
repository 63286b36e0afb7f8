// The view the renderer draws from: the live camera's, and once the camera drawn from is switched
// off, the pose and projection it had at that moment (a catch turns the view and switches the
// player off with its camera in one step).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/game_app.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace {

using plat::Camera;
using plat::CurrentView;
using plat::SceneObject;
using plat::Vec3;
using plat::ViewPose;

void ExpectNear(Vec3 a, Vec3 b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A player with a camera pivot and a lens tagged "MainView", as the player template has them.
class KeptView : public ::testing::Test {
 protected:
  void SetUp() override {
    player.SetPosition({2, 0, 3});
    pivot.SetLocalPosition({0, 1.6f, 0});
    lens.SetTag("MainView");
    lens.SetLocalPosition({0, 0, 0.1f});
    camera.fovDegrees = 65;
    camera.nearPlane = 0.1f;
    camera.farPlane = 200;
    camera.clearColor = {0.02f, 0.02f, 0.04f, 1};
  }

  plat::Engine e;
  SceneObject& player = e.CreateObject("Player");
  SceneObject& pivot = e.CreateObject("PlayerCameraRoot", &player);
  SceneObject& lens = e.CreateObject("Lens", &pivot);
  Camera& camera = lens.Add<Camera>();
};

TEST_F(KeptView, TakesThePoseAtTheSwitchOffAndKeepsTheProjection) {
  std::optional<ViewPose> live = CurrentView();
  ASSERT_TRUE(live);
  ExpectNear(live->position, {2, 1.6f, 3.1f}, 1e-5f, "live position");
  // Turned to face a point and switched off in the same step, before any frame is drawn.
  const Vec3 target{8, 0, 3};
  pivot.LookAt(target);
  const Vec3 turnedAt = lens.position();
  player.SetActiveFlag(false);
  // What happens to the switched-off tree later does not move the view.
  pivot.LookAt({2, 5, -10});
  player.SetPosition({40, 0, 40});
  e.RunFrame(1.0 / 60);

  std::optional<ViewPose> kept = CurrentView();
  ASSERT_TRUE(kept);
  ExpectNear(kept->position, turnedAt, 1e-5f, "kept position");
  ExpectNear(kept->forward(), (target - turnedAt).Normalized(), 1e-4f, "kept forward");
  EXPECT_FLOAT_EQ(kept->fovDegrees, 65);
  EXPECT_FLOAT_EQ(kept->nearPlane, 0.1f);
  EXPECT_FLOAT_EQ(kept->farPlane, 200);
  EXPECT_FLOAT_EQ(kept->clearColor.b, 0.04f);
  EXPECT_FALSE(kept->orthographic);

  // Switched on again, the camera is live: it draws from where it is now.
  player.SetActiveFlag(true);
  ExpectNear(CurrentView()->position, lens.position(), 1e-5f, "live again");
}

TEST_F(KeptView, AComponentSwitchedOffKeepsItsViewAndADestroyedOneLeavesNone) {
  camera.SetEnabled(false);
  ASSERT_TRUE(CurrentView());
  ExpectNear(CurrentView()->position, {2, 1.6f, 3.1f}, 1e-5f, "disabled camera");
  camera.SetEnabled(true);
  e.Destroy(lens);
  e.RunFrame(1.0 / 60);
  EXPECT_FALSE(CurrentView());
}

TEST_F(KeptView, TheCameraDrawnFromIsTheOneKept) {
  // Two untagged cameras after the player's in engine order.
  SceneObject& overview = e.CreateObject("Overview");
  overview.SetPosition({0, 30, 0});
  overview.Add<Camera>().orthographic = true;
  SceneObject& aside = e.CreateObject("Aside");
  aside.Add<Camera>();

  // An untagged camera going off changes nothing while the tagged one is on.
  overview.SetActiveFlag(false);
  e.RunFrame(1.0 / 60);
  ExpectNear(CurrentView()->position, lens.position(), 1e-5f, "tagged camera live");
  // With the player's camera off, a live camera is drawn from rather than the kept pose.
  const Vec3 playerView = lens.position();
  player.SetActiveFlag(false);
  e.RunFrame(1.0 / 60);
  ExpectNear(CurrentView()->position, {0, 0, 0}, 1e-5f, "untagged camera live");
  // Once no camera is on, the view is the one kept last from a camera drawn from: the player's;
  // "Aside" went off later but was destroyed, and a destroyed camera keeps nothing.
  e.Destroy(aside);
  e.RunFrame(1.0 / 60);
  ASSERT_TRUE(CurrentView());
  ExpectNear(CurrentView()->position, playerView, 1e-5f, "kept tagged view");

  // Cameras switched off together, the untagged one told last: the tagged one's view is kept.
  player.SetActiveFlag(true);
  player.SetParent(&overview);
  overview.SetActiveFlag(true);
  e.RunFrame(1.0 / 60);
  const Vec3 before = lens.position();
  overview.SetActiveFlag(false);
  e.RunFrame(1.0 / 60);
  ASSERT_TRUE(CurrentView());
  ExpectNear(CurrentView()->position, before, 1e-5f, "tagged view of a tree switched off");
  EXPECT_FALSE(CurrentView()->orthographic);
}

// The freezing creature's catch in a scene: the view the player is left with faces the creature,
// and it goes when the scene does.
TEST(KeptViewInACatch, FacesTheCreatureUntilTheSceneUnloads) {
  auto dir =
      std::filesystem::temp_directory_path() / ("toyhunt-kept-view-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  app::Options options = app::Options::Headless(dir.string(), TOYHUNT_ASSET_DIR);
  options.buildFile = std::string(TOYHUNT_FIXTURE_DIR) + "/creatures/build.json";
  app::GameApp game;
  std::string error;
  ASSERT_TRUE(game.Start(options, error)) << error;
  app::Driver driver(game);
  std::istringstream catchScript(
      "load catch\nframes 2\nteleport /Player /Grabber 5 0 0\nframes 2\n"
      "expect inactive /Player\nframes 60\n");
  ASSERT_EQ(driver.Run(catchScript), 0);

  std::optional<ViewPose> view = CurrentView();
  ASSERT_TRUE(view);
  SceneObject* lens = plat::engine().FindByPath("/Player/PlayerCameraRoot/Lens");
  SceneObject* grabber = plat::engine().FindByPath("/Grabber");
  ASSERT_TRUE(lens && grabber);
  ExpectNear(view->position, lens->position(), 1e-4f, "the lens's place");
  ExpectNear(view->forward(), (grabber->position() - view->position).Normalized(), 1e-3f,
             "facing the creature");
  EXPECT_FLOAT_EQ(view->fovDegrees, lens->Get<Camera>()->fovDegrees);

  std::istringstream leave("load still\nframes 2\n");
  ASSERT_EQ(driver.Run(leave), 0);
  EXPECT_FALSE(CurrentView());
  std::filesystem::remove_all(dir);
}

}  // namespace
