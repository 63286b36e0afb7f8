// Command-line options of the toyhunt executable (docs/automation.md lists them).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool dev = false;  // developer shortcut keys
  std::string dataDir;
  std::string buildFile;
  std::string assetDir;
  std::string host;  // empty: the mode's default
  std::optional<unsigned long long> seed;
  std::string clock;
  std::string tz;
  std::vector<std::pair<std::string, std::string>> sets;
  std::string script;          // "-" for standard input
  std::optional<long> frames;  // stop after N frames (runs without a script)
  bool help = false;
  int windowWidth = 1280, windowHeight = 720;  // --window WxH
  bool fullscreen = false;

  // A headless run on the source tree's assets with its store in dataDir (tests, benchmarks).
  static Options Headless(std::string dataDir, std::string assetDir) {
    Options o;
    o.headless = true;
    o.dataDir = std::move(dataDir);
    o.assetDir = std::move(assetDir);
    return o;
  }
};

// False with an error message for a bad option.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();

}  // namespace app
