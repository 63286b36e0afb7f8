// The creatures' scream in the shipped levels: it plays where the creature was caught and does not
// move it (its agent has stopped), and the stalker, which turns to the player at its catch, keeps
// facing the player through it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/game_app.h"
#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"

namespace {

using plat::SceneObject;
using plat::Vec3;

float Yaw(Vec3 v) {
  return std::atan2(v.x, v.z) * 180.0f / 3.14159265f;
}

TEST(CreatureScream, StaysInPlaceAndTheStalkerKeepsFacingThePlayer) {
  struct Case {
    const char* level;
    const char* creature;
    bool turnsToPlayer;
  } cases[] = {{"#3", "Enemctr", true}, {"#4", "myenemct", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.creature);
    auto dir = std::filesystem::temp_directory_path() /
               ("toyhunt-scream-" + std::string(c.creature) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    app::Options options = app::Options::Headless(dir.string(), TOYHUNT_ASSET_DIR);
    app::GameApp game;
    std::string error;
    ASSERT_TRUE(game.Start(options, error)) << error;
    app::Driver driver(game);
    std::istringstream catchScript("load " + std::string(c.level) +
                                   "\nframes 2\nteleport /Player @" + c.creature +
                                   " 0 0.05 4\nframes 2\n");
    ASSERT_EQ(driver.Run(catchScript), 0);

    plat::Component* chaser = plat::engine().FindAllByTypeName(c.creature, false).at(0);
    SceneObject& creature = chaser->object();
    SceneObject* body = creature.Child(0);
    ASSERT_NE(body, nullptr);
    auto* animation = body->Get<plat::anim::StateAnimation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->currentState(), "scream");
    const Vec3 place = creature.position(), bodyPlace = body->localPosition();
    const float facing = Yaw(creature.forward());

    for (int step = 0; step < 8; ++step) {  // through the scream's end, and past it
      std::istringstream frames("frames 10\n");
      ASSERT_EQ(driver.Run(frames), 0);
      EXPECT_NEAR(plat::Distance(creature.position(), place), 0, 1e-4) << "frame " << step * 10;
      EXPECT_NEAR(plat::Distance(body->localPosition(), bodyPlace), 0, 1e-4)
          << "frame " << step * 10;
      // The scream leans and shakes the body but never turns it about the vertical.
      Vec3 bodyForward = body->forward();
      EXPECT_NEAR(Yaw({bodyForward.x, 0, bodyForward.z}), facing, 0.5) << "frame " << step * 10;
    }
    if (c.turnsToPlayer) {
      Vec3 toPlayer = plat::engine().FindTagged("Player")->position() - place;
      EXPECT_NEAR(facing, Yaw(toPlayer), 0.5);
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
