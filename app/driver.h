// The automation driver: runs a script of one command a line against a started game
// (docs/automation.md). Exit codes: 0 every expectation held, 1 the first that failed, 2 a bad
// line.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "app/game_app.h"

namespace app {

class Driver {
 public:
  explicit Driver(GameApp& app) : app_(app) {}
  // Hooks the windowed run supplies: draw a frame, save a screenshot, resize the window.
  std::function<void()> presentFrame;
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  std::function<void(int width, int height)> resizeWindow;

  // `readAhead`: the script's first lines, already read by the caller (a recording's session
  // lines); they run first and count in line numbers.
  int Run(std::istream& script, std::vector<std::string> readAhead = {});

 private:
  GameApp& app_;
  double dt_ = 1.0 / 60.0;
};

}  // namespace app
