#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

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

// The script and, for a recorded session, the options and starting store its first lines name
// (read ahead into `head`). False (exit 2) for a script that cannot be read or a bad session line.
bool OpenScript(app::Options& options, std::ifstream& file, std::vector<std::string>& head) {
  if (options.script.empty()) return true;
  if (options.script != "-") {
    file.open(options.script);
    if (!file) {
      std::fprintf(stderr, "toyhunt: cannot read script %s\n", options.script.c_str());
      return false;
    }
  }
  std::istream& in = options.script == "-" ? std::cin : file;
  std::string line, error;
  if (!std::getline(in, line)) return true;
  head.push_back(line);
  if (!app::IsSessionLine(line)) return true;
  bool ok = app::ApplySessionLine(line, options, error);
  while (ok && std::getline(in, line)) {
    head.push_back(line);
    if (!app::IsStartStoreLine(line)) break;
    ok = app::ApplyStartStoreLine(line, options, error);
  }
  if (!ok) {
    std::fprintf(stderr, "toyhunt: script line %zu: %s\n", head.size(), error.c_str());
    return false;
  }
  return true;
}

// A replay without --data-dir gets a folder of its own, so it never plays on the player's store.
std::string ReplayDataDir() {
  char dir[] = "/tmp/toyhunt-replay-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

int RunScript(app::GameApp& game, plat::window::Window* window, std::istream& script,
              std::vector<std::string> head) {
  app::Driver driver(game);
  if (window) {
    driver.presentFrame = [window] {
      window->Pump();
      window->Draw();
    };
    driver.screenshot = [window](const std::string& file, std::string& err) {
      return window->Screenshot(file, err);
    };
    driver.resizeWindow = [window](int w, int h) { window->Resize(w, h); };
  }
  return driver.Run(script, std::move(head));
}

// The windowed game: real frame times, capped so a stall does not turn into one huge step.
int RunWindowed(app::GameApp& game, plat::window::Window& window, std::optional<long> frames) {
  using wall = std::chrono::steady_clock;
  auto last = wall::now();
  for (long frame = 0; !gStop && (!frames || frame < *frames); ++frame) {
    if (!window.Pump()) break;
    auto now = wall::now();
    double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
    last = now;
    game.RunFrame(dt);
    window.Draw();
    if (game.engine().QuitRequested()) break;
  }
  return 0;
}

// A plain headless run: real-time frames until a signal or --frames.
int RunHeadless(app::GameApp& game, std::optional<long> frames) {
  using clock = std::chrono::steady_clock;
  const double dt = 1.0 / 60.0;
  auto next = clock::now();
  for (long frame = 0; !gStop && (!frames || frame < *frames); ++frame) {
    game.RunFrame(dt);
    if (game.engine().QuitRequested()) break;
    next += std::chrono::microseconds(16667);
    if (!frames) std::this_thread::sleep_until(next);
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
  std::vector<std::string> head;
  if (!OpenScript(options, scriptFile, head)) return 2;
  if (!head.empty() && app::IsSessionLine(head[0]) && options.dataDir.empty()) {
    options.dataDir = ReplayDataDir();
    if (options.dataDir.empty()) {
      std::fprintf(stderr, "toyhunt: cannot make a data folder for the replay\n");
      return 2;
    }
    std::fprintf(stderr, "toyhunt: replaying with the data folder %s\n", options.dataDir.c_str());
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

  if (!options.script.empty())
    return RunScript(game, window.get(),
                     options.script == "-" ? std::cin : static_cast<std::istream&>(scriptFile),
                     std::move(head));
  if (window) return RunWindowed(game, *window, options.frames);
  return RunHeadless(game, options.frames);
}
