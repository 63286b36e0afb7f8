#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/driver.h"
#include "app/game_app.h"
#include "app/options.h"
#include "platform/log/log.h"

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }
}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "toyhunt: %s\n%s", error.c_str(), app::UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  std::ifstream scriptFile;
  if (!options.script.empty() && options.script != "-") {
    scriptFile.open(options.script);
    if (!scriptFile) {
      std::fprintf(stderr, "toyhunt: cannot read script %s\n", options.script.c_str());
      return 2;
    }
  }
  if (!options.headless) {
    // The window comes with the renderer; until then the game runs without one.
    plat::log::EngineError("no window backend in this build yet; running headless");
    options.headless = true;
  }

  app::GameApp game;
  if (!game.Start(options, error)) {
    if (!error.empty()) std::fprintf(stderr, "toyhunt: %s\n", error.c_str());
    return 2;
  }

  if (!options.script.empty()) {
    app::Driver driver(game);
    return driver.Run(options.script == "-" ? std::cin : scriptFile);
  }

  // A plain headless run: real-time frames until a signal or --frames.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  using clock = std::chrono::steady_clock;
  const double dt = 1.0 / 60.0;
  auto next = clock::now();
  for (long frame = 0; !gStop && (!options.frames || frame < *options.frames); ++frame) {
    game.engine().RunFrame(dt);
    next += std::chrono::microseconds(16667);
    if (!options.frames) std::this_thread::sleep_until(next);
  }
  return 0;
}
