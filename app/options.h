// Command-line options of the toyhunt executable (docs/automation.md lists them).
#pragma once

#include <cstdint>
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
  std::string record;          // write the session as a driver script here
  // A recording's store at its start, written into an empty store before the first scene loads.
  struct StoredValue {
    std::string key;
    bool isInt = false;
    int32_t intValue = 0;
    std::string text;
  };
  std::vector<StoredValue> startStore;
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

// The first line of a recorded session names the options it ran with ("# session --seed 7 ...").
bool IsSessionLine(const std::string& line);
// Applies that line's options where the command line left them unset; the command line's --set
// values come after the recording's, so they win. False with an error for a bad line.
bool ApplySessionLine(const std::string& line, Options& o, std::string& error);
// The lines after it hold the store at the start ("# store KEY int|string VALUE").
bool IsStartStoreLine(const std::string& line);
bool ApplyStartStoreLine(const std::string& line, Options& o, std::string& error);

}  // namespace app
