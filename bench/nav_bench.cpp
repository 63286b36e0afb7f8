// Navigation costs: building the mesh of a level-sized floor, and one navigation step with N agents
// roaming between random points (each picks a new one when its remaining distance falls below 0.2,
// as the creatures do). Goals: the build under 100 ms; 100 agents under 0.5 ms a step, growing no
// faster than linearly with the agent count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/unit/fresh_dir.h"
#include "app/game_app.h"
#include "crowd_world.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"

namespace {

using plat::Vec3;
using plat::nav::NavAgent;
using plat::nav::NavObstacle;
using plat::nav::NavSurface;
using plat::nav::NavSystem;

constexpr float kHalf = 50;  // a 100 x 100 floor
constexpr int kWalls = 50;

// A floor with wall boxes of various lengths and turns, the same every run.
NavSystem& MakeLevel(plat::Engine& e, float half = kHalf, int walls = kWalls) {
  NavSystem& nav = e.AddSystem(std::make_unique<NavSystem>());
  auto& floor = e.CreateObject("Floor");
  floor.SetPosition({0, -0.1f, 0});
  floor.Add<NavSurface>().size = {2 * half, 0.2f, 2 * half};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-half + 5, half - 5), length(2, 12), turn(0, 180);
  for (int i = 0; i < walls; ++i) {
    auto& wall = e.CreateObject("Wall");
    wall.SetPosition({place(rng), 1.5f, place(rng)});
    wall.SetWorldEuler({0, turn(rng), 0});
    wall.Add<NavObstacle>().size = {length(rng), 3, 0.5f};
  }
  return nav;
}

// Each iteration rebuilds the whole mesh; the counters describe the last build.
void TimeRebuilds(benchmark::State& state, NavSystem& nav) {
  for (auto _ : state) {
    nav.MarkDirty();
    benchmark::DoNotOptimize(nav.EnsureMesh());
  }
  state.counters["polygons"] = nav.lastBuild().polygons;
  state.counters["cells"] = double(nav.lastBuild().cellsX) * nav.lastBuild().cellsZ;
}

void BM_BuildLevelMesh(benchmark::State& state) {
  plat::Engine e;
  NavSystem& nav = MakeLevel(e);
  TimeRebuilds(state, nav);
}
BENCHMARK(BM_BuildLevelMesh)->Unit(benchmark::kMillisecond);

// The shipped levels' own meshes (build indices 3 to 5), rebuilt from their loaded scenes.
void BM_BuildShippedLevelMesh(benchmark::State& state) {
  auto dir = testing_support::FreshTempDir("nav-bench");
  app::GameApp game;
  std::string error;
  if (!game.Start(app::Options::Headless((dir / "data").string(), TOYHUNT_ASSET_DIR), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::log::SetEnabled(false);
  plat::Engine& e = game.engine();
  e.LoadSceneAtOnce(static_cast<int>(state.range(0)));
  auto* nav = e.system<NavSystem>();
  TimeRebuilds(state, *nav);
}
BENCHMARK(BM_BuildShippedLevelMesh)->DenseRange(3, 5)->Unit(benchmark::kMillisecond);

// The crowd world's 200 x 200 floor with its 20 boxes. Goal: under 100 ms.
void BM_BuildCrowdWorldMesh(benchmark::State& state) {
  bench::CrowdWorld world;
  std::string error;
  if (!bench::LoadCrowdWorld(world, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::Engine e;
  NavSystem& nav = e.AddSystem(std::make_unique<NavSystem>());
  bench::AddCrowdGeometry(e, world);
  TimeRebuilds(state, nav);
}
BENCHMARK(BM_BuildCrowdWorldMesh)->Unit(benchmark::kMillisecond);

// N agents on a floor of side `half` x 2 with `walls` walls.
void Roam(benchmark::State& state, float half, int walls) {
  plat::Engine e;
  NavSystem& nav = MakeLevel(e, half, walls);
  nav.EnsureMesh();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-half + 1, half - 1);
  auto randomPoint = [&] {
    Vec3 p;
    while (!nav.NearestPoint({coord(rng), 0, coord(rng)}, p, {2, 2, 2})) {
    }
    return p;
  };
  std::vector<NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    auto& o = e.CreateObject("Agent");
    o.SetPosition(randomPoint());
    NavAgent& a = o.Add<NavAgent>();
    a.radius = 0.4f;
    agents.push_back(&a);
  }
  for (NavAgent* a : agents) a->GoTo(randomPoint());
  nav.StepNavigation(1.0f / 60);  // everyone placed, crowd sized
  int64_t repaths = 0;
  for (auto _ : state) {
    for (NavAgent* a : agents)
      if (a->pathRemaining() < 0.2f) {
        a->GoTo(randomPoint());
        ++repaths;
      }
    nav.StepNavigation(1.0f / 60);
  }
  state.counters["agents"] = double(agents.size());
  state.counters["repaths_per_frame"] =
      benchmark::Counter(double(repaths) / double(state.iterations()));
  state.counters["us_per_agent"] = benchmark::Counter(
      double(agents.size()) * double(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
void BM_StepRoaming(benchmark::State& state) {
  Roam(state, kHalf, kWalls);
}
BENCHMARK(BM_StepRoaming)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same crowding at every count (100 agents per 100 x 100 floor): the cost per agent should stay
// flat; on the fixed floor above it grows with crowding (more neighbours to avoid, up to six).
void BM_StepRoamingSameDensity(benchmark::State& state) {
  double scale = std::sqrt(static_cast<double>(state.range(0)) / 100.0);
  float half = std::max(8.0f, static_cast<float>(kHalf * scale));
  int walls = std::max(1, static_cast<int>(kWalls * scale * scale));
  Roam(state, half, walls);
}
BENCHMARK(BM_StepRoamingSameDensity)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
