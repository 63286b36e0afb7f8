// Retargeting a walking agent every frame, as a chasing creature does: the destination and the
// remaining distance follow each new target, whether it stays near (same end polygon, the walked
// path is kept) or jumps behind a wall (a new path).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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

}  // namespace
