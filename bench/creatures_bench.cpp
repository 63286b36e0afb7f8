// Creature costs in a shipped level: one whole frame with N creatures (half of each class) roaming
// and chasing a player who circles the level faster than they walk, and the navigation-mesh build
// of each level. Goals: 100 creatures under 0.5 ms a frame, growing no faster than linearly with
// the count; the build under 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "creature_spawn.h"
#include "creatures/enemctr.h"
#include "creatures/myenemct.h"
#include "platform/anim/state_animation.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"

namespace {

constexpr int kLevelIndex = 3;  // build index of the first level; all levels are 60 x 60

bool LoadLevel(plat::Engine& e, int index) {
  plat::log::SetEnabled(false);
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  plat::BuildList build;
  std::string error;
  if (!plat::BuildList::Load(std::string(TOYHUNT_ASSET_DIR) + "/build.json", build, error))
    return false;
  e.SetBuildList(std::move(build));
  plat::RunSystemInstallers(e);
  return e.LoadSceneAtOnce(index);
}

// With `chase` the player circles within reach; without, it stands out of reach and all roam.
void LevelFrame(benchmark::State& state, bool chase) {
  plat::Engine e;
  if (!LoadLevel(e, kLevelIndex)) {
    state.SkipWithError("level did not load");
    return;
  }
  // The level's own creatures make way for the counted ones.
  if (plat::SceneObject* own = e.FindByPath("/Creatures")) e.Destroy(*own);
  plat::SceneObject* player = e.FindByPath("/Player");
  auto* nav = plat::engine().system<plat::nav::NavSystem>();
  if (!player || !nav || !nav->EnsureMesh()) {
    state.SkipWithError("no player or no mesh");
    return;
  }
  // Catches hide and show these stand-ins rather than the HUD.
  auto& controls = e.CreateObject("Controls");
  auto& panel = e.CreateObject("Panel");
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-27, 27);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    plat::Vec3 p;
    while (!nav->NearestPoint({coord(rng), 0, coord(rng)}, p, {1, 1, 1})) {
    }
    if (i % 2 == 0) {
      bench::AddCreature<Enemctr>(e, p, 3.2f, controls, panel);
    } else {
      bench::AddCreature<myenemct>(e, p, 3.2f, controls, panel);
    }
  }
  // The player runs a circle of radius 22 at 8 units/s: some creatures chase, others roam or
  // give up, a few catch.
  double angle = 0;
  auto movePlayer = [&] {
    angle += 8.0 / 22.0 / 60.0;
    player->SetPosition({static_cast<float>(22 * std::cos(angle)), 0.05f,
                         static_cast<float>(22 * std::sin(angle))});
  };
  for (int i = 0; i < 3; ++i) {
    movePlayer();
    e.RunFrame(1.0 / 60);
  }
  auto rearm = [&](creatures::Chaser& c) {
    // Done after a catch: back to roaming, so the count of live creatures stays N.
    if (!c.catchReacted) return;
    c.chasing = c.caught = c.catchReacted = false;
    c.StopAllRoutines();
    if (c.agent) c.agent->SetEnabled(true);
  };
  const auto enemctrs = e.FindAll<Enemctr>();
  const auto myenemcts = e.FindAll<myenemct>();
  for (auto _ : state) {
    movePlayer();
    if (!chase) player->SetPosition({0, 500, 0});
    e.RunFrame(1.0 / 60);
    for (auto* c : enemctrs) rearm(*c);
    for (auto* c : myenemcts) rearm(*c);
    if (!player->activeFlag()) player->SetActiveFlag(true);
  }
  int chasing = 0;
  for (auto* c : enemctrs) chasing += c->chasing;
  for (auto* c : myenemcts) chasing += c->chasing;
  state.counters["chasing"] = chasing;
}
void BM_LevelFrameWithCreatures(benchmark::State& state) {
  LevelFrame(state, true);
}
void BM_LevelFrameRoamingOnly(benchmark::State& state) {
  LevelFrame(state, false);
}
BENCHMARK(BM_LevelFrameWithCreatures)
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrameRoamingOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The first frame after N creatures (half of each class) spawn in a loaded level: every creature's
// first run finds the level manager and the player and plans its first path. Goal: under 5 ms at
// 1,000. The second frame shows what the first may have left for later.
// helpers < 0: the crowd's own choice of worker threads.
void FrameAfterSpawn(benchmark::State& state, int untimedFrames, int helpers = -1) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    plat::random::Seed(77);  // the same waypoints every time, so builds compare
    {
      plat::Engine e;
      if (!LoadLevel(e, kLevelIndex)) {
        state.SkipWithError("level did not load");
        return;
      }
      auto* nav = plat::engine().system<plat::nav::NavSystem>();
      if (nav && helpers >= 0) nav->SetCrowdWorkers(helpers, 0);
      e.RunFrame(1.0 / 60);  // the level's own first runs and its mesh
      auto& controls = e.CreateObject("Controls");
      auto& panel = e.CreateObject("Panel");
      std::mt19937 rng(5);
      std::uniform_real_distribution<float> coord(-27, 27);
      for (int i = 0; i < count; ++i) {
        // Drawn again until it lands on the mesh: a creature spawned inside furniture would never
        // be placed and would leave the crowd step out of the figure.
        plat::Vec3 p;
        while (nav && !nav->NearestPoint({coord(rng), 0, coord(rng)}, p, {1, 1, 1})) {
        }
        if (i % 2 == 0) {
          bench::AddCreature<Enemctr>(e, p, 3.2f, controls, panel);
        } else {
          bench::AddCreature<myenemct>(e, p, 3.2f, controls, panel);
        }
      }
      for (int i = 0; i < untimedFrames; ++i) e.RunFrame(1.0 / 60);
      state.ResumeTiming();
      e.RunFrame(1.0 / 60);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
void BM_FirstFrameAfterSpawn(benchmark::State& state) {
  FrameAfterSpawn(state, 0);
}
void BM_SecondFrameAfterSpawn(benchmark::State& state) {
  FrameAfterSpawn(state, 1);
}
// The first frame with the crowd step on the game thread alone.
void BM_FirstFrameAfterSpawnOneThread(benchmark::State& state) {
  FrameAfterSpawn(state, 0, 0);
}
// The CPU column is the process's: the crowd's helper threads count.
BENCHMARK(BM_FirstFrameAfterSpawn)
    ->Arg(100)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondFrameAfterSpawn)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFrameAfterSpawnOneThread)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_LevelMeshBuild(benchmark::State& state) {
  plat::Engine e;
  if (!LoadLevel(e, static_cast<int>(state.range(0)))) {
    state.SkipWithError("level did not load");
    return;
  }
  auto* nav = plat::engine().system<plat::nav::NavSystem>();
  for (auto _ : state) {
    nav->MarkDirty();
    benchmark::DoNotOptimize(nav->EnsureMesh());
  }
  state.counters["polygons"] = nav->lastBuild().polygons;
}
BENCHMARK(BM_LevelMeshBuild)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
