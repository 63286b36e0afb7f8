// The desktop game in its window (run under xvfb-run, or with no DISPLAY on SDL's offscreen
// driver; Mesa's software GL either way). Goals: launch to the first drawn menu frame under
// 300 ms in a release build; a level's peak memory under 150 MB. The level frame time at
// 1280 x 720 is measured for comparison across changes.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/desktop_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/unit/fresh_dir.h"
#include "app/game_app.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;

app::Options WindowedOptions() {
  app::Options o;
  o.assetDir = TOYHUNT_ASSET_DIR;
  o.dataDir = testing_support::FreshTempDir("desktop-bench").string();
  o.seed = 1;
  return o;
}

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Starts the game and opens its window; nullptr (and the benchmark skipped) when either fails.
std::unique_ptr<plat::window::Window> StartWindowed(app::GameApp& game, benchmark::State& state) {
  std::string error;
  if (!game.Start(WindowedOptions(), error)) {
    state.SkipWithError(("start: " + error).c_str());
    return nullptr;
  }
  auto window = plat::window::Window::Open(1280, 720, false, "Toy Hunt", error);
  if (!window) state.SkipWithError(error.c_str());
  return window;
}

// In one process, as the app starts: settings, store, systems, the first scene, the window, then
// the menu scene and its first frame drawn and shown.
void BM_StartToFirstMenuFrame(benchmark::State& state) {
  plat::log::SetPrintToStderr(false);
  for (auto _ : state) {
    app::GameApp game;
    auto window = StartWindowed(game, state);
    if (!window) return;
    game.engine().LoadSceneAtOnce(std::string_view("Menu"));
    window->Pump();
    game.engine().RunFrame(1.0 / 60);
    window->Draw();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// A whole process: exec, start, the first scene's frame drawn, exit (an upper bound of the time to
// the first frame a player sees).
void BM_ProcessLaunchOneFrame(benchmark::State& state) {
  fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "toyhunt";
  std::string data = WindowedOptions().dataDir;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      execl(exe.c_str(), exe.c_str(), "--frames", "1", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("toyhunt --frames 1 failed");
      return;
    }
  }
}
BENCHMARK(BM_ProcessLaunchOneFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of level 1 at 1280 x 720: game frame, scene and UI drawn, shown.
void BM_LevelFrame(benchmark::State& state) {
  plat::log::SetPrintToStderr(false);
  app::GameApp game;
  auto window = StartWindowed(game, state);
  if (!window) return;
  game.engine().LoadSceneAtOnce(std::string_view("1"));
  for (int i = 0; i < 30; ++i) {  // first runs, textures and glyphs made
    window->Pump();
    game.engine().RunFrame(1.0 / 60);
    window->Draw();
  }
  for (auto _ : state) {
    window->Pump();
    game.engine().RunFrame(1.0 / 60);
    window->Draw();
  }
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
