// Inside the automation driver: the state a script runs against, the address resolver and the
// handler tables that name every command and expectation (docs/automation.md).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_app.h"
#include "platform/core/value.h"

namespace app::driver {

using Tokens = std::vector<std::string>;

struct ScriptError {
  int code;  // 1 failed expectation, 2 bad line
  std::string message;
};

struct Target {
  plat::SceneObject* object = nullptr;
  plat::Component* component = nullptr;  // set by @Type (and kept through .field to a component)
};

// Splits a script line at blanks; "..." holds blanks, with \" and \\ inside. False for an unclosed
// quote.
bool Tokenize(const std::string& line, Tokens& out, std::string& error);
bool ParseDouble(const std::string& s, double& out);
bool ParseLong(const std::string& s, long long& out);
// A script argument as a by-name call value: JSON literals stay typed, anything else is text.
plat::Value ArgValue(const std::string& s);

class Session {
 public:
  Session(GameApp& app, double& dt, std::function<void()>& present,
          std::function<bool(const std::string&, std::string&)>& shot)
      : dt(dt), present(present), screenshot(shot), app_(app) {}

  plat::Engine& engine() { return app_.engine(); }
  GameApp& app() { return app_; }

  [[noreturn]] void Bad(const std::string& m) { throw ScriptError{2, m}; }
  [[noreturn]] void Fail(const std::string& m) { throw ScriptError{1, m}; }
  void Need(const Tokens& t, size_t n) {
    if (t.size() != n) Bad(t[0] + " takes " + std::to_string(n - 1) + " argument(s)");
  }
  // A number argument; anything else, or one outside [min, max], is a bad line with `usage`.
  double Number(const std::string& s, const std::string& usage,
                double min = -std::numeric_limits<double>::infinity(),
                double max = std::numeric_limits<double>::infinity());
  long long Integer(const std::string& s, const std::string& usage,
                    long long min = std::numeric_limits<long long>::min(),
                    long long max = std::numeric_limits<long long>::max());

  void Frame();
  // Resolves ADDR; a missing object fails when `require`, else returns an empty target.
  Target Address(const std::string& a, bool require);
  plat::Value FieldValue(const Target& t, const std::string& field);
  plat::Component* ComponentOn(const Target& t, const std::string& type);

  double& dt;  // the frame length, kept by the Driver across runs
  size_t logCursor = 0, soundCursor = 0, hostCursor = 0;
  std::function<void()>& present;
  std::function<bool(const std::string&, std::string&)>& screenshot;
  std::function<void(int, int)> resizeWindow;  // set in windowed runs

 private:
  Target Root(const std::string& a, size_t& i, bool require);
  bool Step(const std::string& a, size_t& i, Target& t, bool require);
  GameApp& app_;
};

// One command, or one kind of a command's sub-word (`expect KIND`, `input WHAT`). Token counts
// include the command word; a wrong count is a bad line with `usage`, or without one
// "WORD takes N argument(s)". `recorded`: the line changes the game from outside and goes into a
// session recording as written (input, keys, pointers, host messages and frames are recorded
// where they reach the game instead).
struct Handler {
  std::string_view name;
  size_t minTokens, maxTokens;
  const char* usage;
  void (*run)(Session&, const Tokens&);
  bool recorded = false;
};
inline constexpr size_t kAny = std::numeric_limits<size_t>::max();

// Runs the handler that t[word] names; `unknown` prefixes the message for a name not in `table`.
void Dispatch(std::span<const Handler> table, Session& s, const Tokens& t, size_t word,
              const char* unknown);

std::span<const Handler> Commands();
std::span<const Handler> Expectations();

plat::Value Dump(plat::SceneObject& o);
plat::Value DumpAll(plat::Engine& engine);

}  // namespace app::driver
