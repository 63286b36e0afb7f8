// Driver scripts: the input runs as a script against a headless game on the engine fixture
// scenes. Scripts that ask for long runs are skipped, so one input stays well under a second.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/game_app.h"
#include "fuzz_support.h"

namespace {

// At most about 600 frames: "frames N" above 600, "seconds" above 10 or a "dt" below 1/60 s
// anywhere in the text makes the input too slow to be worth running.
bool Short(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string command;
    double n = 0;
    if (!(words >> command)) continue;
    if (command != "frames" && command != "seconds" && command != "dt") continue;
    if (!(words >> n)) continue;
    if ((command == "frames" && n > 600) || (command == "seconds" && n > 10) ||
        (command == "dt" && n < 1.0 / 60))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!Short(text)) return 0;
  fuzz::WorkDir();
  app::Options options =
      app::Options::Headless((fuzz::WorkDir() / "data").string(), TOYHUNT_ASSET_DIR);
  options.buildFile = TOYHUNT_FIXTURE_DIR "/engine/build.json";
  app::GameApp game;
  std::string error;
  if (!game.Start(options, error)) return 0;
  app::Driver driver(game);
  std::istringstream script(text);
  driver.Run(script);
  return 0;
}
