#include <algorithm>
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
#include "platform/window/window.h"

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) {
  gStop = true;
}
// The windowed game: real frame times, capped so a stall does not turn into one huge step.
int RunWindowed(app::GameApp& game, plat::window::Window& window, const app::Options& options) {
  using wall = std::chrono::steady_clock;
  auto last = wall::now();
  for (long frame = 0; !gStop && (!options.frames || frame < *options.frames); ++frame) {
    if (!window.Pump()) break;
    auto now = wall::now();
    double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
    last = now;
    game.engine().RunFrame(dt);
    window.Draw();
  }
  return 0;
}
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
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // The window comes first, so the first scene is laid out for the window's size.
  std::unique_ptr<plat::window::Window> window;
  if (!options.headless) {
    if (plat::window::Window::DisplayAvailable(error))
      window = plat::window::Window::Open(options.windowWidth, options.windowHeight,
                                          options.fullscreen, "Toy Hunt", error);
    if (!window) {
      std::fprintf(stderr, "toyhunt: %s: run with --headless, or under xvfb-run\n", error.c_str());
      return 2;
    }
  }
  app::GameApp game;
  if (!game.Start(options, error)) {
    if (!error.empty()) std::fprintf(stderr, "toyhunt: %s\n", error.c_str());
    return 2;
  }

  if (!options.script.empty()) {
    app::Driver driver(game);
    bool closed = false;
    if (window) {
      driver.presentFrame = [&] {
        if (!window->Pump()) closed = true;
        window->Draw();
      };
      driver.screenshot = [&](const std::string& file, std::string& err) {
        return window->Screenshot(file, err);
      };
      driver.resizeWindow = [&](int w, int h) { window->Resize(w, h); };
    }
    int rc = driver.Run(options.script == "-" ? std::cin : scriptFile);
    (void)closed;
    return rc;
  }

  if (window) return RunWindowed(game, *window, options);

  // A plain headless run: real-time frames until a signal or --frames.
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
