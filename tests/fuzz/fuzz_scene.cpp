// Scene files: the input is a scene, loaded as build index 0 of a started game (every component
// type registered, the shipped assets as the asset folder) and run for two frames.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/game_app.h"
#include "fuzz_support.h"
#include "platform/data/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string build = [] {
    std::string file = (fuzz::WorkDir() / "build.json").string();
    std::ofstream(file) << R"({"scenes": [{"name": "fuzz", "file": "scene.json"}]})";
    return file;
  }();
  fuzz::WriteInput("scene.json", data, size);
  plat::ClearSceneFileCache();  // the same path holds a new file every time
  app::Options options =
      app::Options::Headless((fuzz::WorkDir() / "data").string(), TOYHUNT_ASSET_DIR);
  options.buildFile = build;
  app::GameApp game;
  std::string error;
  if (game.Start(options, error))
    for (int i = 0; i < 2; ++i) game.engine().RunFrame(1.0 / 60);
  return 0;
}
