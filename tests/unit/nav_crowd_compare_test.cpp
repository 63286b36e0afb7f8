// The crowd's own corners, surface moves and velocity sampling against Detour's pieces they
// stand in for, step by step: crowds crossing an open floor, a wall with gaps and a field of
// pillars, every answer the same in every bit (to rounding on arm64).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "nav_scenes.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavAgent;
using plat::nav::NavSystem;

constexpr double kDt = 1.0 / 60;

struct SceneCase {
  const char* name;
  void (*build)(plat::Engine&);
};

TEST(NavCrowd, CornersMovesAndVelocitiesAreDetours) {
  const SceneCase cases[] = {
      {"open floor", navtest::Floor}, {"wall", navtest::Wall}, {"pillars", navtest::Pillars}};
  for (const SceneCase& c : cases) {
    plat::Engine e;
    plat::RunSystemInstallers(e);
    c.build(e);
    auto* nav = e.system<NavSystem>();
    ASSERT_TRUE(nav && nav->EnsureMesh()) << c.name;
    // Two rings of agents, each heading for the far side of its ring: they meet in the middle.
    std::vector<NavAgent*> agents;
    std::vector<Vec3> goals;
    for (int i = 0; i < 48; ++i) {
      const float angle = static_cast<float>(i) * 0.1309f * 2;  // 2 pi / 48
      const float radius = i % 2 ? 16.0f : 11.0f;
      const Vec3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
      auto& o = e.CreateObject("agent" + std::to_string(i));
      o.SetPosition(at);
      NavAgent& agent = o.Add<NavAgent>();
      agent.arriveDistance = 0.1f;
      agents.push_back(&agent);
      goals.push_back({-at.x, 0, -at.z});
    }
    e.RunFrame(kDt);  // placed, and the crowd made for all of them
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->GoTo(goals[i]);
    nav->CompareCrowdWithDetour(true);
    for (int frame = 0; frame < 420; ++frame) {
      e.RunFrame(kDt);
      // Arrived agents head back, so the crowd keeps crossing.
      for (size_t i = 0; i < agents.size(); ++i)
        if (agents[i]->arrived()) {
          goals[i] = {-goals[i].x, 0, -goals[i].z};
          agents[i]->GoTo(goals[i]);
        }
    }
    const NavSystem::CrowdComparison d = nav->crowdComparison();
    EXPECT_GT(d.steps, 10000) << c.name;
#if defined(__aarch64__)
    // The compiler fuses multiply-adds in our code and in the library at different places: the
    // answers agree to rounding, and a corner on a tie (pillars on the rings' lines) can go the
    // other way.
    EXPECT_EQ(d.movesApart, 0) << c.name;
    EXPECT_EQ(d.velocitiesApart, 0) << c.name;
    EXPECT_LE(d.cornersApart * 20, d.steps) << c.name;
#else
    EXPECT_EQ(d.corners, 0) << c.name;
    EXPECT_EQ(d.moves, 0) << c.name;
    EXPECT_EQ(d.velocities, 0) << c.name;
#endif
  }
}

}  // namespace
