// Agents heading for the same destination share one search grown from it (or worked out ahead):
// each must still get the corridor and the end a search of its own gives, on open floors, among
// pillars, in a shipped level, toward a place it cannot reach, and after the mesh is rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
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

// The first shipped level without its own creatures, its mesh built; the toy slots and the
// player's place as targets.
NavSystem* LoadShippedLevel(plat::Engine& e, std::vector<Vec3>& targets) {
  plat::log::SetEnabled(false);
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::BuildList build;
  std::string error;
  if (!plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  e.SetBuildList(std::move(build));
  plat::RunSystemInstallers(e);
  const bool loaded = e.LoadSceneAtOnce(3);  // the first level
  if (plat::SceneObject* own = e.FindByPath("/Creatures")) e.Destroy(*own);
  e.RunFrame(kDt);
  plat::log::SetEnabled(true);
  auto* nav = e.system<NavSystem>();
  if (!loaded || !nav || !nav->EnsureMesh()) {
    ADD_FAILURE() << "the level or its mesh did not load";
    return nullptr;
  }
  if (plat::SceneObject* slots = e.FindByPath("/ToyHunt"))
    for (size_t i = 0; i < slots->ChildCount(); ++i) targets.push_back(slots->Child(i)->position());
  if (plat::SceneObject* player = e.FindByPath("/Player")) targets.push_back(player->position());
  return nav;
}

TEST(NavShared, ShippedLevelRoutesMatchLoneSearches) {
  plat::Engine e;
  std::vector<Vec3> targets;
  NavSystem* nav = LoadShippedLevel(e, targets);
  ASSERT_NE(nav, nullptr);
  ASSERT_GE(targets.size(), 2u);
  // The level's slots, where its creatures roam, were worked out ahead as it started.
  EXPECT_EQ(nav->preparedWays(), static_cast<int>(targets.size()) - 1);
  const auto agents = Spread(e, *nav, 200, 27);
  ExpectLoneRoutes(*nav, agents, targets);
  EXPECT_GT(nav->sharedSearches(), 0);
}

// Each agent's corridor after every agent headed for the target: agent 0 first (the lone search),
// then the others nearest to the target first or farthest first.
std::vector<std::vector<uint64_t>> CorridorsInOrder(plat::Engine& e, NavSystem& nav, int count,
                                                    float half, Vec3 target, bool nearestFirst) {
  const auto agents = Spread(e, nav, count, half);
  std::vector<size_t> order;
  for (size_t i = 1; i < agents.size(); ++i) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const float da = plat::Distance(agents[a]->object().position(), target);
    const float db = plat::Distance(agents[b]->object().position(), target);
    return nearestFirst ? da < db : da > db;
  });
  order.insert(order.begin(), 0);
  for (size_t i : order) EXPECT_TRUE(agents[i]->GoTo(target)) << i;
  std::vector<std::vector<uint64_t>> corridors;
  for (NavAgent* a : agents) corridors.push_back(nav.RoutePolygons(*a));
  return corridors;
}

void ExpectSameCorridors(const std::vector<std::vector<uint64_t>>& a,
                         const std::vector<std::vector<uint64_t>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_FALSE(a[i].empty()) << "agent " << i;
    EXPECT_EQ(a[i], b[i]) << "agent " << i;
  }
}

// A shared search grows only as far as the requests so far need: requests that grow it a little
// at a time (nearest first) get the corridors of one grown almost whole at once (farthest first),
// and of one worked out whole ahead of them (PrepareWaysTo).
TEST(NavShared, CorridorsDoNotDependOnTheOrderOfTheRequests) {
  const SceneCase cases[] = {
      {"open floor", Floor, {{15, 0, 15}, {-2, 0, 1}}},
      {"wall", Wall, {{0, 0, 10}, {19, 0, 0}}},
      {"pillars", Pillars, {{0, 0, 0}, {17, 0, -17}}},
  };
  for (const SceneCase& c : cases)
    for (const Vec3& target : c.targets) {
      SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(target.x) + ", " +
                   std::to_string(target.z));
      std::vector<std::vector<uint64_t>> corridors[3];
      for (int mode = 0; mode < 3; ++mode) {  // farthest first, nearest first, prepared
        plat::Engine e;
        auto& nav = e.AddSystem(std::make_unique<NavSystem>());
        c.build(e);
        if (mode == 2) nav.PrepareWaysTo({target});
        e.RunFrame(kDt);
        EXPECT_EQ(nav.preparedWays(), mode == 2 ? 1 : 0);
        corridors[mode] = CorridorsInOrder(e, nav, 80, 18, target, mode > 0);
      }
      ExpectSameCorridors(corridors[0], corridors[1]);
      ExpectSameCorridors(corridors[0], corridors[2]);
    }
  std::vector<std::vector<uint64_t>> corridors[2];
  for (int nearestFirst = 0; nearestFirst < 2; ++nearestFirst) {
    SCOPED_TRACE("shipped level");
    plat::Engine e;
    std::vector<Vec3> targets;
    NavSystem* nav = LoadShippedLevel(e, targets);
    ASSERT_NE(nav, nullptr);
    ASSERT_FALSE(targets.empty());
    corridors[nearestFirst] = CorridorsInOrder(e, *nav, 300, 27, targets[0], nearestFirst);
  }
  ExpectSameCorridors(corridors[0], corridors[1]);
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
