// Model costs. Posing: 100 creatures' clip playback on a 48-joint rig (the most a skin may have,
// every joint keyed at 24 frames a second as Blender exports) and on the stalker, one clip each,
// and all of them in a cross-fade (two clips sampled each). Goal: under 0.5 ms a frame for 100; the
// vertices are skinned on the GPU, so this is all the CPU does for them. Loading: every model file
// a level names, read and parsed from disk (no cache). Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/clip_playback.h"
#include "platform/anim/state_animation.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/render/model.h"
#include "platform/render/scene_render.h"

namespace {

using plat::anim::AnimState;
using plat::anim::ClipPlayback;
using plat::anim::StateAnimation;

constexpr int kCreatures = 100;

struct Herd {
  plat::Engine e;
  std::vector<ClipPlayback*> plays;
  std::vector<StateAnimation*> controllers;

  Herd(const std::string& assets, const std::string& mesh) {
    plat::SetAssetRoot(assets);
    for (int i = 0; i < kCreatures; ++i) {
      auto& root = e.CreateObject("Creature");
      root.SetPosition({static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2});
      auto& body = e.CreateObject("Body", &root);
      auto& anim = body.Add<StateAnimation>();
      for (const char* name : {"idle", "scream"}) {
        AnimState s;
        s.name = name;
        s.duration = 1.2f;
        s.loop = true;
        anim.states.push_back(s);
      }
      anim.Play("idle");
      auto& model = e.CreateObject("Model", &body);
      model.Add<plat::MeshVisual>().mesh = mesh;
      plays.push_back(&model.Add<ClipPlayback>());
      controllers.push_back(&anim);
    }
    e.RunFrame(1.0 / 60);  // the model is read; the frame length every pose step uses
  }
  void PoseAll() {
    for (ClipPlayback* p : plays) p->OnAfterFrame();
  }
};

void BM_Pose100OneClip(benchmark::State& state, const char* assets, const char* mesh) {
  Herd herd(assets, mesh);
  for (auto _ : state) herd.PoseAll();
  state.counters["joints"] = static_cast<double>(herd.plays[0]->jointMatrices().size());
}
BENCHMARK_CAPTURE(BM_Pose100OneClip, rig48, TOYHUNT_BENCH_MODELS, "rig48.glb")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pose100OneClip, stalker, TOYHUNT_ASSET_DIR, "models/stalker.glb")
    ->Unit(benchmark::kMicrosecond);

void BM_Pose100CrossFading(benchmark::State& state, const char* assets, const char* mesh) {
  Herd herd(assets, mesh);
  int frame = 0;
  for (auto _ : state) {
    // A new state every 6 frames (0.1 s) keeps every creature inside its 0.25 s fade.
    if (frame++ % 6 == 0) {
      state.PauseTiming();
      for (StateAnimation* c : herd.controllers)
        c->Play(c->currentState() == "idle" ? "scream" : "idle");
      state.ResumeTiming();
    }
    herd.PoseAll();
  }
  state.counters["fading"] = herd.plays[0]->fadeWeight() < 1;
}
BENCHMARK_CAPTURE(BM_Pose100CrossFading, rig48, TOYHUNT_BENCH_MODELS, "rig48.glb")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Pose100CrossFading, stalker, TOYHUNT_ASSET_DIR, "models/stalker.glb")
    ->Unit(benchmark::kMicrosecond);

// Every distinct ".glb" the level and the templates name (a template a level does not use only
// adds to the figure); with none named yet, every file in assets/models, else the bench rig.
std::vector<std::string> LevelModels() {
  const std::string assets = TOYHUNT_ASSET_DIR;
  std::set<std::string> found;
  std::regex mesh(R"re("mesh"\s*:\s*"([^"]+\.glb)")re");
  std::vector<std::string> files{assets + "/scenes/level1.json"};
  for (const auto& t : std::filesystem::directory_iterator(assets + "/templates"))
    files.push_back(t.path().string());
  for (const std::string& f : files) {
    std::string text;
    plat::ReadTextFile(f, text);
    for (std::sregex_iterator m(text.begin(), text.end(), mesh), end; m != end; ++m)
      found.insert(assets + "/" + (*m)[1].str());
  }
  if (found.empty() && std::filesystem::is_directory(assets + "/models"))
    for (const auto& m : std::filesystem::directory_iterator(assets + "/models"))
      if (m.path().extension() == ".glb") found.insert(m.path().string());
  if (found.empty()) found.insert(std::string(TOYHUNT_BENCH_MODELS) + "/rig48.glb");
  return {found.begin(), found.end()};
}

void BM_LoadLevelModels(benchmark::State& state) {
  std::vector<std::string> paths = LevelModels();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& p : paths) {
      std::ifstream f(p, std::ios::binary);
      std::vector<unsigned char> data{std::istreambuf_iterator<char>(f),
                                      std::istreambuf_iterator<char>()};
      plat::render::ModelData model;
      std::string error;
      if (!plat::render::ReadGlb(data.data(), data.size(), model, error))
        state.SkipWithError((p + ": " + error).c_str());
      bytes += data.size();
      benchmark::DoNotOptimize(model);
    }
  }
  state.counters["files"] = static_cast<double>(paths.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadLevelModels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
