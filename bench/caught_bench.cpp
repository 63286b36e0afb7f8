// How long a player who stands still at a level's start lasts: for each level and each of 20 seeds
// the level is played headless at 60 frames a second with no input until a creature catches the
// player, or until the cap. The level plans keep the creatures' rounds (between the toy slots) out
// of sight of the start, so a catch needs a creature to wander near it. Goal: a median of at least
// 45 s in every level. Prints one line per level with the median, the fastest and the catches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/unit/fresh_dir.h"
#include "app/game_app.h"
#include "creatures/chaser.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace {

constexpr int kSeeds = 20;
constexpr double kCapSeconds = 240;
constexpr double kFrame = 1.0 / 60;

// Seconds until the first catch, or the cap.
double TimeToCatch(int buildIndex, int seed) {
  auto dir = testing_support::FreshTempDir("caught-bench");
  app::Options options = app::Options::Headless((dir / "data").string(), TOYHUNT_ASSET_DIR);
  options.seed = static_cast<unsigned long long>(seed);
  app::GameApp game;
  std::string error;
  if (!game.Start(options, error)) return -1;
  plat::log::SetEnabled(false);
  plat::Engine& e = game.engine();
  e.LoadSceneAtOnce(buildIndex);
  for (double t = 0; t < kCapSeconds; t += kFrame) {
    e.RunFrame(kFrame);
    for (auto* c : e.FindAll<creatures::Chaser>(true))
      if (c->caught) return t;
  }
  return kCapSeconds;
}

void BM_TimeToBeCaught(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (int seed = 1; seed <= kSeeds; ++seed) times.push_back(TimeToCatch(2 + level, seed));
  }
  std::sort(times.begin(), times.end());
  double median = (times[kSeeds / 2 - 1] + times[kSeeds / 2]) / 2;
  long caught = std::count_if(times.begin(), times.end(), [](double t) { return t < kCapSeconds; });
  state.counters["median_s"] = median;
  state.counters["fastest_s"] = times.front();
  state.counters["caught"] = static_cast<double>(caught);
  std::printf("level %d: median %.1f s, fastest %.1f s, caught in %ld of %d runs (cap %.0f s)\n",
              level, median, times.front(), caught, kSeeds, kCapSeconds);
}
BENCHMARK(BM_TimeToBeCaught)->DenseRange(1, 3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
