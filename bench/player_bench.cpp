// One frame of a level: the player walking over a floor among 200 static boxes, with
// ten trigger boxes on its path (each entered once per lap). Goal: under 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/player_input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "player/first_person_controller.h"

namespace {

void BoxAt(plat::Engine& e, const std::string& name, plat::Vec3 at, plat::Vec3 size, bool trigger,
           int layer) {
  auto& o = e.CreateObject(name);
  o.SetLayer(layer);
  o.SetPosition(at);
  auto& c = o.Add<plat::physics::BoxVolume>();
  c.size = size;
  c.triggerOnly = trigger;
}

void BM_PlayerLevelFrame(benchmark::State& state) {
  plat::log::SetEnabled(false);
  plat::Engine e;
  auto& in = e.AddSystem(std::make_unique<plat::input::InputSystem>()).state();
  plat::RunSystemInstallers(e);
  BoxAt(e, "Floor", {0, -0.5f, 0}, {200, 1, 200}, false, 3);
  // 199 more statics: pillars on a grid, with a lane along x = 0 left free for the player.
  for (int i = 0; i < 199; ++i) {
    float x = static_cast<float>(i % 20 - 10) * 6 + 3;
    float z = static_cast<float>(i / 20 - 5) * 6 + 3;
    BoxAt(e, "Pillar" + std::to_string(i), {x, 1, z}, {1, 2, 1}, false, 3);
  }
  for (int i = 0; i < 10; ++i)
    BoxAt(e, "Toy" + std::to_string(i), {0, 1, -30.0f + 6 * i}, {1, 1, 1}, true, 0);

  auto& player = e.CreateObject("Player");
  player.SetTag("Player");
  player.SetLayer(8);
  player.SetPosition({0, 0, -35});
  auto& cc = player.Add<plat::physics::CapsuleMover>();
  cc.center = {0, 1, 0};
  player.Add<plat::input::InputView>();
  player.Add<plat::input::ControlScheme>();
  auto& pivot = e.CreateObject("PlayerCameraRoot", &player);
  pivot.SetLocalPosition({0, 1.6f, 0});
  auto& fpc = player.Add<FirstPersonController>();
  fpc.GroundLayers = plat::physics::LayerBits::Of({3});
  fpc.CameraTarget = pivot;

  in.move = {0, 1};
  int frame = 0;
  for (auto _ : state) {
    e.RunFrame(1.0 / 60);
    // Back to the start of the lane every 15 s, facing +z again.
    if (++frame % 900 == 0) {
      player.SetPosition({0, 0, -35});
      player.SetRotation({});
    }
  }
  state.counters["z"] = player.position().z;
}
BENCHMARK(BM_PlayerLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
