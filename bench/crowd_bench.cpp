// The game's own creatures (half of each class) in the shared crowd world, one whole engine frame
// at a time: the floor and boxes of crowd_world.json, its waypoints as the toy slots, creature i
// starting at spawn point i, and the player walking the file's circle. The creatures keep their
// own rules; a creature that catches the player is re-armed here after the frame. Prints the time
// per frame at each creature count. Goals: at most 0.20 ms at 100 and 2.3 ms at 1,000, and the
// cost per creature at 3,000 within 1.3 times the cost at 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "creature_spawn.h"
#include "creatures/chaser.h"
#include "creatures/enemctr.h"
#include "creatures/myenemct.h"
#include "crowd_world.h"
#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/nav.h"
#include "progress/lvlmanager.h"

namespace {

bench::CrowdWorld world;

plat::Vec3 PlayerAt(double t) {
  const double angle = t * world.playerSpeed / world.playerRadius;
  return {static_cast<float>(world.playerRadius * std::cos(angle)), world.floorY,
          static_cast<float>(world.playerRadius * std::sin(angle))};
}

// Back to roaming after a catch, so the count of live creatures stays N.
void Rearm(creatures::Chaser& c) {
  if (!c.caught) return;
  c.chasing = c.caught = c.catchReacted = false;
  c.StopAllRoutines();
  // The catch stopped the agent as well as disabling it: it walks again from here.
  if (plat::nav::NavAgent* agent = c.agent.get()) {
    agent->SetEnabled(true);
    agent->Resume();
  }
}

// helpers < 0: the crowd's own choice of worker threads.
void CrowdFrame(benchmark::State& state, int helpers) {
  plat::log::SetEnabled(false);
  // The same waypoints in every run, so that instruction counts of two builds compare.
  plat::random::Seed(21);
  plat::Engine e;
  plat::RunSystemInstallers(e);
  bench::AddCrowdGeometry(e, world);
  auto* nav = plat::engine().system<plat::nav::NavSystem>();
  if (!nav || !nav->EnsureMesh()) {
    state.SkipWithError("no navigation mesh");
    return;
  }
  if (helpers >= 0) nav->SetCrowdWorkers(helpers, 0);
  auto& slots = e.CreateObject("Objective");
  slots.Add<lvlmanager>();
  for (const plat::Vec3& w : world.waypoints) e.CreateObject("Slot", &slots).SetPosition(w);
  auto& player = e.CreateObject("Player");
  player.SetTag("Player");
  player.SetPosition(PlayerAt(0));
  auto& controls = e.CreateObject("Controls");
  auto& panel = e.CreateObject("Panel");
  const int count = static_cast<int>(state.range(0));
  std::vector<creatures::Chaser*> chasers;
  for (int i = 0; i < count; ++i) {
    plat::Vec3 at = world.spawns[static_cast<size_t>(i) % world.spawns.size()];
    nav->NearestPoint(at, at, {2, 2, 2});
    if (i % 2 == 0) {
      chasers.push_back(&bench::AddCreature<Enemctr>(e, at, world.creatureSpeed, controls, panel));
    } else {
      chasers.push_back(&bench::AddCreature<myenemct>(e, at, world.creatureSpeed, controls, panel));
    }
  }
  int frame = 0;
  // Times the engine frame only; the player's walk and the re-arming are the benchmark's own.
  auto step = [&] {
    ++frame;
    player.SetPosition(PlayerAt(frame * world.dt));
    const auto start = std::chrono::steady_clock::now();
    e.RunFrame(world.dt);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    for (creatures::Chaser* c : chasers) Rearm(*c);
    if (!player.activeFlag()) player.SetActiveFlag(true);
    if (!controls.activeFlag()) controls.SetActiveFlag(true);
    return took.count();
  };
  for (int i = 0; i < world.warmupFrames; ++i) step();
  double seconds = 0;
  for (auto _ : state) {
    const double took = step();
    state.SetIterationTime(took);
    seconds += took;
  }
  int chasing = 0;
  for (creatures::Chaser* c : chasers) chasing += c->chasing;
  state.counters["chasing"] = chasing;
  state.counters["us_per_creature"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(count);
}

void BM_CrowdFrame(benchmark::State& state) {
  CrowdFrame(state, -1);
}
// The same on the game thread alone (the CPU column is the process's in both).
void BM_CrowdFrameOneThread(benchmark::State& state) {
  CrowdFrame(state, 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!bench::LoadCrowdWorld(world, error)) {
    std::fprintf(stderr, "crowd_bench: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "world: %s\n", world.source.c_str());
  for (auto* b : {benchmark::RegisterBenchmark("BM_CrowdFrame", BM_CrowdFrame),
                  benchmark::RegisterBenchmark("BM_CrowdFrameOneThread", BM_CrowdFrameOneThread)}) {
    for (int n : {1, 10, 100, 300, 1000, 3000}) b->Arg(n);
    b->Iterations(world.timedFrames)->UseManualTime()->MeasureProcessCPUTime();
    b->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
