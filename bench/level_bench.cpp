// One frame of a shipped level scene: the player walking (and turning) through level 1 with its
// ten toys, the HUD and the ambience, after 190 extra crates have raised the static colliders past
// 200. Every 30 frames the player steps onto the toy that is switched on, so pickups, objective
// refreshes and the win sequence's start are part of the mix; after the tenth toy the scene is
// loaded again outside the timing. Goal: under 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "../tests/unit/fresh_dir.h"
#include "app/game_app.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/scene_render.h"
#include "progress/lvlmanager.h"
#include "progress/playerctr.h"

namespace {

constexpr int kFirstLevel = 3;
constexpr int kExtraCrates = 190;
constexpr int kFramesPerPickup = 30;

// Crates on a grid over the whole floor, left out near the toy slots and the player's start so
// that the hunt stays walkable.
void AddCrates(plat::Engine& e, const plat::SceneObject& hunt, plat::Vec3 start) {
  auto clear = [&](plat::Vec3 p) {
    auto far = [&](plat::Vec3 q) {
      return (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z) > 4;
    };
    if (!far(start)) return false;
    for (plat::SceneObject* slot : hunt.Children())
      if (!far(slot->position())) return false;
    return true;
  };
  auto& parent = e.CreateObject("BenchCrates");
  int placed = 0;
  for (int i = 0; placed < kExtraCrates && i < 400; ++i) {
    plat::Vec3 p{-27.0f + static_cast<float>(i % 20) * 2.8f, 0.4f,
                 -27.0f + static_cast<float>(i / 20) * 2.8f};
    if (!clear(p)) continue;
    auto& crate = e.CreateObject("Crate" + std::to_string(placed), &parent);
    crate.SetLayer(3);
    crate.SetPosition(p);
    crate.SetLocalScale({0.8f, 0.8f, 0.8f});
    crate.Add<plat::MeshVisual>();
    crate.Add<plat::physics::BoxVolume>();
    ++placed;
  }
}

int StaticColliders(plat::Engine& e) {
  int n = 0;
  for (auto* box : e.FindAll<plat::physics::BoxVolume>())
    if (!box->triggerOnly) ++n;
  return n;
}

void LoadLevel(plat::Engine& e) {
  e.LoadSceneAtOnce(kFirstLevel);
  auto* hunt = e.FindFirst<lvlmanager>(true);
  plat::SceneObject* player = e.FindByPath("/Player");
  if (hunt && player) AddCrates(e, hunt->object(), player->position());
  e.RunFrame(1.0 / 60);  // first runs
}

void BM_LevelFrame(benchmark::State& state) {
  auto dir = testing_support::FreshTempDir("level-bench");
  app::Options options = app::Options::Headless((dir / "data").string(), TOYHUNT_ASSET_DIR);
  app::GameApp game;
  std::string error;
  if (!game.Start(options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  plat::log::SetEnabled(false);
  plat::Engine& e = game.engine();
  LoadLevel(e);
  const int colliders = StaticColliders(e);

  auto& in = e.system<plat::input::InputSystem>()->state();
  in.move = {0, 1};
  in.look = {0.5f, 0};  // a slow turn: the walk circles through crates and walls
  int frame = 0;
  long pickups = 0;
  for (auto _ : state) {
    e.RunFrame(1.0 / 60);
    if (++frame % kFramesPerPickup != 0) continue;
    auto* pickup = e.FindFirst<playerctr>();
    auto* hunt = e.FindFirst<lvlmanager>();
    if (!pickup || !hunt) continue;
    if (pickup->toycount >= 10) {
      state.PauseTiming();
      pickups += pickup->toycount;
      LoadLevel(e);
      plat::journal::Clear();
      state.ResumeTiming();
      continue;
    }
    if (plat::SceneObject* slot = hunt->object().Child(static_cast<size_t>(pickup->toycount)))
      pickup->object().SetPosition(slot->position());
  }
  if (auto* pickup = e.FindFirst<playerctr>()) pickups += pickup->toycount;
  state.counters["static_colliders"] = colliders;
  state.counters["pickups"] = static_cast<double>(pickups);
  in = {};
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
