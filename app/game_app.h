// Start-up shared by the game, the driver and the tests: settings, clock, store, host backend,
// the engine's systems and the game's types, then build index 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"

namespace app {

class Recorder;

class GameApp {
 public:
  GameApp();
  ~GameApp();  // ends a recording with its expectations
  // False for bad options (error says why) or a bad first scene (error empty: the load wrote its
  // own line). Either is exit code 2.
  bool Start(const Options& options, std::string& error);
  plat::Engine& engine() { return *engine_; }
  const Options& options() const { return options_; }
  // One frame of the game, recorded when --record is on. Every run loop goes through here.
  void RunFrame(double dt);
  Recorder* recorder() { return recorder_.get(); }
  // Appends the state at exit to the recording and closes it; later calls do nothing.
  void FinishRecording();
#ifndef NDEBUG
  // Debug builds only: the next frame dies of SIGSEGV, to test crash reports.
  void CrashNextFrame() {
    crashNextFrame_ = true;
  }
#endif

 private:
  bool StartRecording(const std::vector<plat::Store::Entry>& storeAtStart, std::string& error);

  Options options_;
  std::unique_ptr<plat::Engine> engine_;
  std::unique_ptr<Recorder> recorder_;
  bool crashNextFrame_ = false;
};

std::string DefaultDataDir();
std::string DefaultAssetDir();

}  // namespace app
