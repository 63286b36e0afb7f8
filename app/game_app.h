// Start-up shared by the game, the driver and the tests: settings, clock, store, host backend,
// the engine's systems and the game's types, then build index 0.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"

namespace app {

class GameApp {
 public:
  // False for bad options (error says why) or a bad first scene (error empty: the load wrote its
  // own line). Either is exit code 2.
  bool Start(const Options& options, std::string& error);
  plat::Engine& engine() { return *engine_; }
  const Options& options() const { return options_; }

 private:
  Options options_;
  std::unique_ptr<plat::Engine> engine_;
};

std::string DefaultDataDir();
std::string DefaultAssetDir();

}  // namespace app
