// Playing an effect by name on a 100-entry table (the table is searched in order), on the
// simulated backend. The journal that records plays is cleared now and then so it stays small.
#include <benchmark/benchmark.h>

#include <string>

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"

namespace {

constexpr int kEntries = 100;

void PlayByName(benchmark::State& state) {
  plat::SetAssetRoot(TOYHUNT_ASSET_DIR);
  std::string error;
  plat::SoundClip clip = plat::LoadSoundClip("sounds/step.wav", error);
  plat::Engine e;
  auto& obj = e.CreateObject("Sound");
  obj.SetActiveFlag(false);  // the table is filled before the manager's set-up runs
  auto& manager = obj.Add<SoundManager>();
  for (int i = 0; i < kEntries; ++i)
    manager.sounds.push_back({"effect" + std::to_string(i), 1.0f, clip, 1.0f, {}});
  obj.SetActiveFlag(true);
  const std::string name = "effect" + std::to_string(state.range(0));
  int n = 0;
  for (auto _ : state) {
    manager.Play(name);
    if (++n == 4096) {
      n = 0;
      plat::journal::Clear();
    }
  }
  state.SetLabel(std::string("entry ") + std::to_string(state.range(0)) + " of " +
                 std::to_string(kEntries));
}
BENCHMARK(PlayByName)->Arg(0)->Arg(50)->Arg(99);

}  // namespace

BENCHMARK_MAIN();
