/*
 * Turns a command line, and the opening lines of a recorded session, into one Options.
 * ParseOptions does the reading for both: ApplySessionLine splits its line into arguments, parses
 * them into a fresh Options and merges the result into the caller's. The command line therefore
 * has to be parsed first, so that the merge can see what it left unset. Store lines are only
 * collected in startStore, for the game to write later. After a failure the Options may be partly
 * filled.
 */
#include "app/options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "app/driver_session.h"

namespace app {

const char* UsageText() {
  return "usage: toyhunt [--headless] [--script FILE|-] [--data-dir DIR] [--build FILE] [--assets "
         "DIR]\n"
         "               [--host none|record|dev|jni] [--seed N] [--clock ISO8601] [--tz ZONE]\n"
         "               [--set KEY=VALUE]... [--frames N] [--dev] [--window WxH] [--fullscreen]\n"
         "               [--record FILE]\n";
}

namespace {
bool ParseWindowSize(const std::string& v, Options& o, std::string& error) {
  int w = 0, h = 0;
  char x = 0, tail = 0;
  // Exactly three conversions must succeed; the fourth is there to catch trailing text. "1280x720"
  // gives 3, "1280x720p" gives 4 and "1280" gives 1, so the last two are refused.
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

// Reading starts at index 1, past the program name. A repeated option keeps its last value, except
// --set, which adds up in order.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it as an option: in "--seed --dev", --dev is the seed's value and is refused as a
    // number.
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
      // end points at the first character not converted, so "12x" fails on *end. An empty string
      // leaves *end at zero and needs its own test.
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
      // Splits at the first '=', so "a=b=c" sets a to "b=c". An empty value is allowed, an empty
      // key is not.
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
    } else if (a == "--record") {
      if (!value(o.record)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || n < 0) {
        error = "--frames takes a non-negative integer";
        return false;
      }
      // Zero is allowed and ends the run loops before their first frame.
      o.frames = n;
    } else {
      error = "unknown option " + std::string(a);
      return false;
    }
  }
  return true;
}

namespace {
// Both prefixes must match what GameApp::StartRecording writes. The blank at the end belongs to
// them, so cutting the prefix leaves just the arguments.
constexpr std::string_view kSessionPrefix = "# session ";
constexpr std::string_view kStorePrefix = "# store ";
}  // namespace

bool IsSessionLine(const std::string& line) {
  return line.starts_with(kSessionPrefix);
}

bool ApplySessionLine(const std::string& line, Options& o, std::string& error) {
  std::vector<std::string> tokens;
  // The line must have passed IsSessionLine, since the prefix is cut off by length alone.
  if (!driver::Tokenize(line.substr(kSessionPrefix.size()), tokens, error)) return false;
  // Fills the program name's place, which ParseOptions skips. The other entries point into tokens,
  // which must stay unchanged until parsing is done.
  std::vector<char*> argv{const_cast<char*>("toyhunt")};
  for (std::string& t : tokens) {
    // Only what makes the run repeatable: a recording names no files or folders.
    static const std::set<std::string, std::less<>> kAllowed = {"--seed", "--clock", "--tz",
                                                                "--host", "--set",   "--dev"};
    if (t.starts_with("--") && !kAllowed.contains(t)) {
      error = "the session line cannot set " + t;
      return false;
    }
    argv.push_back(t.data());
  }
  Options r;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), r, error)) return false;
  if (!o.seed) o.seed = r.seed;
  if (o.clock.empty()) o.clock = r.clock;
  if (o.tz.empty()) o.tz = r.tz;
  if (o.host.empty()) o.host = r.host;
  // Either side can turn dev on; neither can turn it off.
  o.dev = o.dev || r.dev;
  // Start applies the pairs in order, so with screen=1280x720 recorded and screen=800x600 on the
  // command line, the latter stays.
  r.sets.insert(r.sets.end(), o.sets.begin(), o.sets.end());
  o.sets = std::move(r.sets);
  return true;
}

bool IsStartStoreLine(const std::string& line) {
  return line.starts_with(kStorePrefix);
}

bool ApplyStartStoreLine(const std::string& line, Options& o, std::string& error) {
  std::vector<std::string> t;
  if (!driver::Tokenize(line.substr(kStorePrefix.size()), t, error)) return false;
  Options::StoredValue v;
  // The type word decides, not the look of the value: "string 12" stays text.
  if (t.size() == 3 && t[1] == "string") {
    v.text = t[2];
  } else {
    long long n = 0;
    // The token count is tested first, as it guards t[1] and t[2], and n is compared only after
    // ParseLong has filled it. The range check keeps the cast below exact: 2147483648 is refused.
    if (t.size() != 3 || t[1] != "int" || !driver::ParseLong(t[2], n) || n < INT32_MIN ||
        n > INT32_MAX) {
      error = "a store line is \"# store KEY int|string VALUE\"";
      return false;
    }
    v.isInt = true;
    v.intValue = static_cast<int32_t>(n);
  }
  v.key = t[0];
  o.startStore.push_back(std::move(v));
  return true;
}

}  // namespace app
