// The walls an agent steers by, found from what the crowd remembers of each polygon: the same
// segments in the same order as Detour's own local boundary, on open floors (with tile seams),
// round a wall and pillars, on a deck above a floor (polygons overlapping seen from above) and in
// a shipped level, at several search ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "nav_scenes.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavSystem;

using navtest::Floor;
using navtest::Pillars;
using navtest::Wall;

bool ShippedLevel(plat::Engine& e) {
  plat::log::SetEnabled(false);
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::BuildList build;
  std::string error;
  const bool loaded =
      plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error);
  plat::log::SetEnabled(true);
  if (!loaded) return false;
  e.SetBuildList(std::move(build));
  plat::RunSystemInstallers(e);
  plat::log::SetEnabled(false);
  const bool ok = e.LoadSceneAtOnce(3);  // the first level
  plat::log::SetEnabled(true);
  return ok;
}

// A grid over the middle of the scene at floor and deck height; every seventh point twice in a
// row (an agent standing where the last one stood).
std::vector<Vec3> Points(float half, float step) {
  std::vector<Vec3> points;
  int n = 0;
  for (float y : {0.0f, 3.0f})
    for (float x = -half; x <= half; x += step)
      for (float z = -half; z <= half; z += step) {
        points.push_back({x, y, z});
        if (++n % 7 == 0) points.push_back({x, y, z});
      }
  return points;
}

struct MeshCase {
  const char* name;
  void (*build)(plat::Engine&);  // null: the shipped level
  float half;                    // the points' extent either way
};

// On arm64 the compiler fuses multiply-adds in our code and in the library at different places:
// equal distances can round apart, and a tie for the last of the nearest walls go the other way
// at a few points.
#if defined(__aarch64__)
constexpr bool kRoundsApart = true;
#else
constexpr bool kRoundsApart = false;
#endif

TEST(NavWalls, TheSameWallsAsDetoursLocalBoundary) {
  const MeshCase cases[] = {
      {"open floor", Floor, 19.5f},   {"wall", Wall, 19.5f},
      {"pillars", Pillars, 19.5f},    {"deck and ramp", navtest::AddDeckAndRamp, 19.5f},
      {"shipped level", nullptr, 29},
  };
  size_t full = 0;  // points with a full set of the nearest walls
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Engine e;
    NavSystem* nav = nullptr;
    if (c.build) {
      nav = &e.AddSystem(std::make_unique<NavSystem>());
      c.build(e);
    } else {
      ASSERT_TRUE(ShippedLevel(e));
      nav = e.system<NavSystem>();
      ASSERT_NE(nav, nullptr);
    }
    ASSERT_TRUE(nav->EnsureMesh());
    const std::vector<Vec3> points = Points(c.half, 0.85f);
    size_t segments = 0;
    for (float range : {4.0f, 1.5f, 12.0f}) {
      SCOPED_TRACE(range);
      const auto ours = nav->WallsNear(points, range, false);
      const auto detours = nav->WallsNear(points, range, true);
      ASSERT_EQ(ours.size(), points.size());
      ASSERT_EQ(detours.size(), points.size());
      int differing = 0, apart = 0;
      for (size_t i = 0; i < points.size(); ++i) {
        segments += detours[i].size() / 6;
        full += detours[i].size() == 8 * 6;
        if (ours[i] == detours[i]) continue;
        bool near = ours[i].size() == detours[i].size();
        for (size_t k = 0; near && k < ours[i].size(); ++k)
          near = std::fabs(ours[i][k] - detours[i][k]) <= 1e-3f;
        apart += !near;
        if (++differing <= 3 && !kRoundsApart)
          ADD_FAILURE() << "at " << points[i].x << " " << points[i].y << " " << points[i].z << ": "
                        << ours[i].size() / 6 << " segments, Detour's " << detours[i].size() / 6;
      }
      if (kRoundsApart)
        EXPECT_LE(apart * 100, static_cast<int>(points.size()));
      else
        EXPECT_EQ(differing, 0);
    }
    // Not an empty comparison.
    EXPECT_GT(segments, points.size());
  }
  EXPECT_GT(full, 0u);
}

}  // namespace
