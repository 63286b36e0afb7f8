// Scene load of 2,000 objects with three components each, and one frame of that scene with no game
// code. Goals: load under 30 ms, frame under 0.1 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "../tests/unit/fresh_dir.h"
#include "platform/core/engine.h"
#include "platform/data/scene_file.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace {

class Idle : public plat::Component {
 public:
  float speed = 1;
  int count = 0;
  plat::ObjectRef other;
  static void Describe(plat::TypeBuilder<Idle>& t) {
    t.field(&Idle::speed, "speed");
    t.field(&Idle::count, "count");
    t.field(&Idle::other, "other");
  }
};
plat::AutoRegister<Idle> registered("BenchIdle");

std::string WriteScene() {
  auto dir = testing_support::FreshTempDir("bench");
  std::ofstream out(dir / "big.json");
  out << R"({"objects": [)";
  // 100 roots of 20 objects each (a root and 19 children), 2,000 objects in all.
  for (int r = 0; r < 100; ++r) {
    if (r) out << ",";
    out << R"({"name": "Root)" << r
        << R"(", "components": [{"type": "UiRect"}, {"type": "Text", "text": "hi"}, {"type": "BenchIdle", "speed": 2}], "children": [)";
    for (int c = 0; c < 19; ++c) {
      if (c) out << ",";
      out << R"({"name": "C)" << c
          << R"(", "position": [1, 2, 3], "components": [{"type": "UiRect", "extent": [10, 10]}, {"type": "Image", "color": "#FF0000"}, {"type": "BenchIdle", "other": "/Root)"
          << r << R"("}]})";
    }
    out << "]}";
  }
  out << "]}";
  std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "big", "file": "big.json"}]})";
  return (dir / "build.json").string();
}

void Setup(plat::Engine& e, const std::string& build) {
  std::string error;
  if (!e.UseBuildList(build, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

void BM_LoadScene2000Objects(benchmark::State& state) {
  std::string build = WriteScene();
  plat::log::SetPrintToStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    plat::ClearSceneFileCache();  // include reading and parsing the file
    {
      plat::Engine e;
      Setup(e, build);
      state.ResumeTiming();
      bool ok = e.LoadSceneAtOnce(0);
      benchmark::DoNotOptimize(ok);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);

// A flat scene of N roots, each with a component whose reference names another root by path, so
// the load resolves N path references. Goal: the cost per object stays within 1.2 times from 500
// to 20,000 objects (counter us_per_object).
std::string WriteFlatScene(int count) {
  auto dir = testing_support::FreshTempDir("bench");
  const std::string name = "flat" + std::to_string(count);
  std::ofstream out(dir / (name + ".json"));
  out << R"({"objects": [)";
  for (int r = 0; r < count; ++r) {
    if (r) out << ",";
    out << R"({"name": "Root)" << r << R"(", "components": [{"type": "BenchIdle", "other": "/Root)"
        << (count - 1 - r) << R"("}]})";
  }
  out << "]}";
  std::ofstream(dir / (name + "_build.json"))
      << R"({"scenes": [{"name": "flat", "file": ")" << name << R"(.json"}]})";
  return (dir / (name + "_build.json")).string();
}

// The shape of the game's levels: one root whose N children each name another child by path.
std::string WriteWideScene(int count) {
  auto dir = testing_support::FreshTempDir("bench");
  const std::string name = "wide" + std::to_string(count);
  std::ofstream out(dir / (name + ".json"));
  out << R"({"objects": [{"name": "Level", "children": [)";
  for (int c = 0; c < count; ++c) {
    if (c) out << ",";
    out << R"({"name": "C)" << c << R"(", "components": [{"type": "BenchIdle", "other": "/Level/C)"
        << (count - 1 - c) << R"("}]})";
  }
  out << "]}]}";
  std::ofstream(dir / (name + "_build.json"))
      << R"({"scenes": [{"name": "wide", "file": ")" << name << R"(.json"}]})";
  return (dir / (name + "_build.json")).string();
}

// The calling thread's processor time. A load runs on one thread, and on a shared machine a load
// that waits for a core is not a slower load.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Loads the build's scene 0 once an iteration, the load alone timed (processor time): into a fresh
// engine that is freed again before the next load (outside the timed part), or over itself in one
// engine, as at a level change, where the load also takes down the old scene (its hooks run).
// Counter us_per_object: per object of the scene.
void TimeLoads(benchmark::State& state, const std::string& build, bool overItself) {
  const int count = static_cast<int>(state.range(0));
  plat::log::SetPrintToStderr(false);
  std::optional<plat::Engine> kept;
  if (overItself) {
    kept.emplace();
    Setup(*kept, build);
    kept->LoadSceneAtOnce(0);
  }
  double seconds = 0;
  for (auto _ : state) {
    plat::ClearSceneFileCache();
    std::optional<plat::Engine> fresh;
    if (!overItself) {
      fresh.emplace();
      Setup(*fresh, build);
    }
    plat::Engine& e = overItself ? *kept : *fresh;
    const double start = ThreadSeconds();
    bool ok = e.LoadSceneAtOnce(0);
    const double took = ThreadSeconds() - start;
    benchmark::DoNotOptimize(ok);
    state.SetIterationTime(took);
    seconds += took;
  }
  state.counters["us_per_object"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(count);
}

// Warmed up and repeated, as the small scene runs thousands of iterations in the time the large
// one runs a few dozen, and the machine is shared: compare the medians.
void PerObjectSizes(benchmark::internal::Benchmark* b) {
  b->Arg(500)
      ->Arg(20'000)
      ->UseManualTime()
      ->MinWarmUpTime(0.2)
      ->Repetitions(5)
      ->DisplayAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

void BM_LoadFlatScene(benchmark::State& state) {
  TimeLoads(state, WriteFlatScene(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_LoadFlatScene)->Apply(PerObjectSizes);

void BM_ReloadFlatScene(benchmark::State& state) {
  TimeLoads(state, WriteFlatScene(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_ReloadFlatScene)->Apply(PerObjectSizes);

void BM_LoadWideScene(benchmark::State& state) {
  TimeLoads(state, WriteWideScene(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_LoadWideScene)->Apply(PerObjectSizes);

void BM_ReloadWideScene(benchmark::State& state) {
  TimeLoads(state, WriteWideScene(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_ReloadWideScene)->Apply(PerObjectSizes);

void BM_FrameOf2000Objects(benchmark::State& state) {
  std::string build = WriteScene();
  plat::Engine e;
  Setup(e, build);
  e.LoadSceneAtOnce(0);
  e.RunFrame(1.0 / 60);
  for (auto _ : state) e.RunFrame(1.0 / 60);
}
BENCHMARK(BM_FrameOf2000Objects)->Unit(benchmark::kMicrosecond);

// The drawing order of that scene's 6,000 components as the renderer takes it once a frame, with
// a canvas on every tenth root (sort orders 0 to 9) and nothing changed between frames.
void BM_UiDrawOrderOf2000Objects(benchmark::State& state) {
  std::string build = WriteScene();
  plat::Engine e;
  Setup(e, build);
  e.LoadSceneAtOnce(0);
  std::vector<plat::SceneObject*> roots = e.Roots();
  for (size_t r = 0; r < roots.size(); r += 10)
    roots[r]->Add<plat::UiCanvas>().sortOrder = static_cast<int>(9 - r / 10);
  e.RunFrame(1.0 / 60);
  for (auto _ : state)
    for (plat::Component* c : plat::ui::DrawOrder()) benchmark::DoNotOptimize(c);
}
BENCHMARK(BM_UiDrawOrderOf2000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
