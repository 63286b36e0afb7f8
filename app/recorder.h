// Session recording: a driver script written while the game runs (docs/automation.md, "Recording
// a session"). Each frame's lines go to the file in one write once the frame is done, so a run cut
// short by a crash leaves a script that is whole up to its last complete frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/diag/session_file.h"
#include "platform/input/input.h"

namespace plat {
class Engine;
}

namespace app {

// A script argument, quoted when the driver's tokenizer needs it.
std::string QuoteArg(const std::string& s);

class Recorder {
 public:
  // nullptr with an error when the file cannot be written. `header` is the first line.
  static std::unique_ptr<Recorder> Open(const std::string& path, const std::string& header,
                                        std::string& error);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Input state and screen size changed since the last line, as lines; called before anything
  // else is written so the order of what reached the game is kept.
  void Sync();
  // A driver command that changes the game from outside (teleport, click, store ...).
  void Note(const std::vector<std::string>& tokens);
  void BeforeFrame(double dt);
  void AfterFrame(plat::Engine& engine);
  // What happened after the last frame, then the expectations that make the replay check itself.
  void Finish(plat::Engine& engine);
  const std::string& path() const { return path_; }

 private:
  Recorder(std::string path, std::unique_ptr<plat::diag::SessionFile> file);
  void Line(std::string line);
  void Write();

  std::string path_;
  std::unique_ptr<plat::diag::SessionFile> file_;  // null once a write failed
  std::string pending_;                            // lines not yet written: the frame being made
  double dt_ = 1.0 / 60.0;
  plat::input::State input_;
  int screenWidth_ = 0, screenHeight_ = 0;
  std::string scene_;
  bool finished_ = false;
};

}  // namespace app
