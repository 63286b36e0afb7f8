// The crowd step on worker threads: crowds placed and stepped with helpers move exactly as those
// placed and stepped on the calling thread alone, every agent's place, velocities, corners,
// corridor and walls the same in every bit after every step, on an open floor, among pillars, in a
// dense crowd and in a shipped level (with its own creatures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nav_scenes.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavAgent;
using plat::nav::NavSystem;

constexpr double kDt = 1.0 / 60;

bool ShippedLevel(plat::Engine& e) {
  plat::log::SetEnabled(false);
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::BuildList build;
  std::string error;
  bool ok = plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error);
  if (ok) {
    e.SetBuildList(std::move(build));
    plat::RunSystemInstallers(e);
    ok = e.LoadSceneAtOnce(3);  // the first level
  }
  plat::log::SetEnabled(true);
  return ok;
}

struct SceneCase {
  const char* name;
  void (*build)(plat::Engine&);  // null: the shipped level
  int agents;
  float spread;  // agents start within this of the middle, and head for the mirrored point
  int frames;
};

// Steps the scene with `helpers` helper threads (every crowd threaded, however small) and keeps
// the crowd's state after each step.
std::vector<std::string> StepScene(const SceneCase& c, int helpers) {
  plat::random::Seed(21);
  plat::Engine e;
  if (c.build) {
    plat::RunSystemInstallers(e);
    c.build(e);
  } else if (!ShippedLevel(e)) {
    ADD_FAILURE() << "the shipped level did not load";
    return {};
  }
  auto* nav = e.system<NavSystem>();
  if (!nav || !nav->EnsureMesh()) {
    ADD_FAILURE() << c.name << ": no mesh";
    return {};
  }
  nav->SetCrowdWorkers(helpers, 0);
  std::vector<NavAgent*> agents;
  std::vector<Vec3> goals;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;  // -1 .. 1
  };
  for (int i = 0; i < c.agents; ++i) {
    Vec3 at{c.spread * next(), 0, c.spread * next()};
    if (!c.build && !nav->NearestPoint(at, at, {2, 8, 2})) continue;
    auto& o = e.CreateObject("agent" + std::to_string(i));
    o.SetPosition(at);
    NavAgent& agent = o.Add<NavAgent>();
    agent.arriveDistance = 0.1f;
    agents.push_back(&agent);
    goals.push_back({-at.x, at.y, -at.z});
  }
  e.RunFrame(kDt);  // placed
  for (size_t i = 0; i < agents.size(); ++i) agents[i]->GoTo(goals[i]);
  std::vector<std::string> states;
  for (int frame = 0; frame < c.frames; ++frame) {
    e.RunFrame(kDt);
    states.push_back(nav->CrowdSnapshot());
    for (size_t i = 0; i < agents.size(); ++i)
      if (agents[i]->arrived()) {
        goals[i] = {-goals[i].x, goals[i].y, -goals[i].z};
        agents[i]->GoTo(goals[i]);
      }
  }
  return states;
}

TEST(NavCrowdThreads, HelpersChangeNoBit) {
  const SceneCase cases[] = {
      {"open floor", navtest::Floor, 300, 18, 90},
      {"pillars", navtest::Pillars, 300, 18, 90},
      {"dense crowd", navtest::Floor, 400, 4, 90},
      {"shipped level", nullptr, 250, 30, 60},
  };
  for (const SceneCase& c : cases) {
    const std::vector<std::string> alone = StepScene(c, 0);
    ASSERT_EQ(alone.size(), static_cast<size_t>(c.frames)) << c.name;
    EXPECT_GT(alone.back().size(), 100u) << c.name;  // the crowd holds agents
    for (int helpers : {1, 3}) {
      const std::vector<std::string> shared = StepScene(c, helpers);
      ASSERT_EQ(shared.size(), alone.size()) << c.name;
      for (size_t f = 0; f < alone.size(); ++f)
        ASSERT_TRUE(shared[f] == alone[f]) << c.name << ", " << helpers << " helpers: step " << f;
    }
  }
}

}  // namespace
