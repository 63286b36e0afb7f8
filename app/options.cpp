#include "app/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {

const char* UsageText() {
  return "usage: toyhunt [--headless] [--script FILE|-] [--data-dir DIR] [--build FILE] [--assets "
         "DIR]\n"
         "               [--host none|record|dev|jni] [--seed N] [--clock ISO8601] [--tz ZONE]\n"
         "               [--set KEY=VALUE]... [--frames N] [--dev] [--window WxH] [--fullscreen]\n";
}

namespace {
bool ParseWindowSize(const std::string& v, Options& o, std::string& error) {
  int w = 0, h = 0;
  char x = 0, tail = 0;
  if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || (x != 'x' && x != 'X') ||
      w < 64 || h < 64 || w > 16384 || h > 16384) {
    error = "--window takes WIDTHxHEIGHT, 64 to 16384 pixels a side";
    return false;
  }
  o.windowWidth = w;
  o.windowHeight = h;
  return true;
}
}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--build") {
      if (!value(o.buildFile)) return false;
    } else if (a == "--assets") {
      if (!value(o.assetDir)) return false;
    } else if (a == "--host") {
      if (!value(o.host)) return false;
      if (o.host != "none" && o.host != "record" && o.host != "dev" && o.host != "jni") {
        error = "--host takes none, record, dev or jni";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        error = "--seed takes a non-negative integer";
        return false;
      }
      o.seed = n;
    } else if (a == "--clock") {
      if (!value(o.clock)) return false;
    } else if (a == "--tz") {
      if (!value(o.tz)) return false;
    } else if (a == "--set") {
      if (!value(v)) return false;
      size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--set takes KEY=VALUE";
        return false;
      }
      o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--window") {
      if (!value(v) || !ParseWindowSize(v, o, error)) return false;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 0) {
        error = "--frames takes a non-negative integer";
        return false;
      }
      o.frames = n;
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  return true;
}

}  // namespace app
