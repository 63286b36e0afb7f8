// Agents heading for the same destination share one search grown from it: each must still get
// the corridor and the end a search of its own gives, on open floors, among pillars, in a shipped
// level, toward a place it cannot reach, and after the mesh is rebuilt.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nav_scenes.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavAgent;
using plat::nav::NavSystem;

constexpr double kDt = 1.0 / 60;

using navtest::Box;
using navtest::Floor;
using navtest::Pillars;
using navtest::Wall;

// Agents at seeded random points within `half` of the origin.
std::vector<NavAgent*> Spread(plat::Engine& e, NavSystem& nav, int count, float half) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-half, half);
  std::vector<NavAgent*> agents;
  while (static_cast<int>(agents.size()) < count) {
    Vec3 p;
    if (!nav.NearestPoint({coord(rng), 0, coord(rng)}, p, {0.5f, 1, 0.5f})) continue;
    auto& o = e.CreateObject("Walker");
    o.SetPosition(p);
    agents.push_back(&o.Add<NavAgent>());
  }
  e.RunFrame(kDt);  // placed
  return agents;
}

// Every agent heads for each target in turn, all within one frame. Each one's corridor must run
// from its own polygon to the end a search of its own finds, and cost no more by that search's
// own count than the corridor it gives (where they differ, Detour's search missed its best: it
// fixes each polygon's crossing point at the first edge it reaches the polygon by).
void ExpectLoneRoutes(NavSystem& nav, const std::vector<NavAgent*>& agents,
                      const std::vector<Vec3>& targets, bool exact = false) {
  for (const Vec3& target : targets) {
    Vec3 firstEnd;
    for (size_t i = 0; i < agents.size(); ++i) {
      NavAgent& a = *agents[i];
      ASSERT_TRUE(a.GoTo(target)) << i;
      const auto shared = nav.RoutePolygons(a), lone = nav.LoneSearchPolygons(a, target);
      ASSERT_FALSE(shared.empty()) << i;
      ASSERT_FALSE(lone.empty()) << i;
      if (exact) {
        EXPECT_EQ(shared, lone) << "agent " << i;
      }
      EXPECT_EQ(shared.front(), lone.front()) << "agent " << i;
      EXPECT_EQ(shared.back(), lone.back()) << "agent " << i;
      const float sharedCost = nav.RouteSearchCost(a, shared);
      const float loneCost = nav.RouteSearchCost(a, lone);
      EXPECT_GE(sharedCost, 0) << "agent " << i;
      EXPECT_LE(sharedCost, loneCost * (1 + 1e-5f) + 1e-4f) << "agent " << i;
      if (i == 0) firstEnd = a.destination();
      EXPECT_EQ(a.destination(), firstEnd) << "agent " << i;
    }
  }
}

struct SceneCase {
  const char* name;
  void (*build)(plat::Engine&);
  std::vector<Vec3> targets;
};

TEST(NavShared, EachAgentGetsTheCorridorOfItsOwnSearch) {
  const SceneCase cases[] = {
      {"open floor", Floor, {{15, 0, 15}, {-18, 0, 3}}},
      {"wall", Wall, {{0, 0, 10}, {0, 0, -10}, {19, 0, 0}}},
      {"pillars", Pillars, {{0, 0, 0}, {17, 0, -17}, {-3, 0, 9}}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Engine e;
    auto& nav = e.AddSystem(std::make_unique<NavSystem>());
    c.build(e);
    e.RunFrame(kDt);
    ASSERT_TRUE(nav.EnsureMesh());
    const auto agents = Spread(e, nav, 60, 18);
    ExpectLoneRoutes(nav, agents, c.targets);
    EXPECT_EQ(nav.sharedSearches(), static_cast<int>(c.targets.size()));
  }
}

TEST(NavShared, ShippedLevelRoutesMatchLoneSearches) {
  plat::log::SetEnabled(false);
  plat::Engine e;
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::BuildList build;
  std::string error;
  ASSERT_TRUE(plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error))
      << error;
  e.SetBuildList(std::move(build));
  plat::RunSystemInstallers(e);
  ASSERT_TRUE(e.LoadSceneAtOnce(3));  // the first level
  if (plat::SceneObject* own = e.FindByPath("/Creatures")) e.Destroy(*own);
  e.RunFrame(kDt);
  plat::log::SetEnabled(true);
  auto* nav = e.system<NavSystem>();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->EnsureMesh());
  plat::SceneObject* slots = e.FindByPath("/ToyHunt");
  std::vector<Vec3> targets;
  if (slots)
    for (size_t i = 0; i < slots->ChildCount(); ++i) targets.push_back(slots->Child(i)->position());
  if (plat::SceneObject* player = e.FindByPath("/Player")) targets.push_back(player->position());
  ASSERT_GE(targets.size(), 2u);
  const auto agents = Spread(e, *nav, 200, 27);
  ExpectLoneRoutes(*nav, agents, targets);
  EXPECT_GT(nav->sharedSearches(), 0);
}

// An island the agents cannot reach: the nearest reachable point, as a lone search finds it.
TEST(NavShared, AnUnreachableDestinationEndsWhereALoneSearchEnds) {
  plat::Engine e;
  auto& nav = e.AddSystem(std::make_unique<NavSystem>());
  Floor(e);
  Box(e, {30, -0.1f, 0}, {8, 0.2f, 8}, true);  // 6 units of gap from the floor's edge
  e.RunFrame(kDt);
  const auto agents = Spread(e, nav, 20, 18);
  ExpectLoneRoutes(nav, agents, {{30, 0, 0}}, true);  // no tree reaches it: the lone search
  for (NavAgent* a : agents) EXPECT_LT(a->destination().x, 20.1f);
}

// Searches grown on the old mesh are forgotten with it.
TEST(NavShared, ARebuiltMeshStartsAfresh) {
  plat::Engine e;
  auto& nav = e.AddSystem(std::make_unique<NavSystem>());
  Wall(e);
  e.RunFrame(kDt);
  const auto agents = Spread(e, nav, 30, 18);
  ExpectLoneRoutes(nav, agents, {{0, 0, 10}});
  EXPECT_EQ(nav.sharedSearches(), 1);
  Box(e, {10, 1, 8}, {1, 2, 16}, false);  // a second wall, new polygons everywhere
  ASSERT_TRUE(nav.EnsureMesh());
  EXPECT_EQ(nav.sharedSearches(), 0);
  ExpectLoneRoutes(nav, agents, {{0, 0, 10}});  // placed anew, then sent again
  EXPECT_GT(nav.sharedSearches(), 0);
}

}  // namespace
