// Retargeting a walking agent every frame, as a chasing creature does: the destination and the
// remaining distance follow each new target, whether it stays near (same end polygon, the walked
// path is kept) or jumps behind a wall (a new path).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "nav_scenes.h"
#include "platform/core/engine.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavAgent;
using plat::nav::NavSystem;

constexpr double kDt = 1.0 / 60;

float Flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(NavRetarget, FollowsAMovingTargetAndARouteChange) {
  plat::Engine e;
  e.AddSystem(std::make_unique<NavSystem>());
  std::string error;
  ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/nav/build.json", error)) << error;
  ASSERT_TRUE(e.LoadSceneAtOnce(0));
  plat::SceneObject* walker = e.FindByPath("/Walker");  // at (0, 0, -5), south of the wall
  ASSERT_NE(walker, nullptr);
  NavAgent* agent = walker->Get<NavAgent>();
  ASSERT_NE(agent, nullptr);
  e.RunFrame(kDt);

  // Open floor south of the wall: the remaining distance is the straight line each time.
  for (int i = 0; i < 40; ++i) {
    Vec3 target{4 + 0.02f * static_cast<float>(i), 0, -8};
    ASSERT_TRUE(agent->GoTo(target));
    EXPECT_NEAR(agent->destination().x, target.x, 1e-4) << i;
    EXPECT_NEAR(agent->destination().z, target.z, 1e-4) << i;
    EXPECT_NEAR(agent->pathRemaining(), Flat(walker->position(), target), 0.05) << i;
    e.RunFrame(kDt);
  }
  // Behind the wall: the way round is longer than the straight line.
  Vec3 behind{0, 0, 5};
  ASSERT_TRUE(agent->GoTo(behind));
  EXPECT_GT(agent->pathRemaining(), Flat(walker->position(), behind) + 1);
  for (int i = 0; i < 600 && !agent->arrived(); ++i) e.RunFrame(kDt);
  EXPECT_TRUE(agent->arrived());
  EXPECT_LT(Flat(walker->position(), behind), 0.15f);
}

// A deck 3 units above the floor, reached by a ramp. A walker heading for the floor under the deck
// is sent to the point above it, on the deck: the new target stands over the polygon its path
// ends in, but a floor too high up, so it is a new destination, not a moved end.
TEST(NavRetarget, ATargetAboveThePathsEndIsOnAnotherFloor) {
  plat::Engine e;
  e.AddSystem(std::make_unique<NavSystem>());
  navtest::AddDeckAndRamp(e);
  auto& walkerObject = e.CreateObject("Walker");
  walkerObject.SetPosition({8, 0, 12});
  NavAgent& agent = walkerObject.Add<NavAgent>();
  e.RunFrame(kDt);
  ASSERT_TRUE(agent.GoTo({0, 0, 0}));
  e.RunFrame(kDt);
  ASSERT_NEAR(agent.destination().y, 0, 0.2);
  ASSERT_TRUE(agent.GoTo({0, 3, 0}));
  EXPECT_NEAR(agent.destination().y, 3, 0.2);
  // Up the ramp: longer than the way to the floor under the deck.
  EXPECT_GT(agent.pathRemaining(), Flat(walkerObject.position(), {0, 0, 0}) + 1);
  for (int i = 0; i < 900 && !agent.arrived(); ++i) e.RunFrame(kDt);
  EXPECT_TRUE(agent.arrived());
  EXPECT_NEAR(walkerObject.position().y, 3, 0.2);
}

}  // namespace

// A long strip cut into many tiles and polygons: the path to its far end is more polygons than
// most paths, and the agent walks it all the same.
TEST(NavRetarget, APathOfManyPolygonsIsWalkedWhole) {
  plat::Engine e;
  e.AddSystem(std::make_unique<NavSystem>());
  constexpr float kLength = 4000;
  auto& strip = e.CreateObject("Strip");
  strip.SetPosition({kLength / 2, -0.1f, 0});
  strip.Add<plat::nav::NavSurface>().size = {kLength, 0.2f, 4};
  auto& walkerObject = e.CreateObject("Walker");
  walkerObject.SetPosition({2, 0, 0});
  NavAgent& agent = walkerObject.Add<NavAgent>();
  e.RunFrame(kDt);
  const Vec3 end{kLength - 2, 0, 0};
  ASSERT_TRUE(agent.GoTo(end));
  EXPECT_NEAR(agent.destination().x, end.x, 0.1);
  EXPECT_NEAR(agent.pathRemaining(), kLength - 4, 1);
  for (int i = 0; i < 120; ++i) e.RunFrame(kDt);
  const float walked = walkerObject.position().x - 2;
  EXPECT_GT(walked, 5);
  EXPECT_NEAR(agent.pathRemaining(), kLength - 4 - walked, 1);
  EXPECT_FALSE(agent.arrived());
}
