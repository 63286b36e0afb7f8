// The driver's commands, one handler each; the table at the end lists them.
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "app/driver_session.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/diag/layout_audit.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/pointers.h"
#include "platform/ui/widgets.h"

namespace app::driver {
namespace {

using plat::Component;
using plat::SceneObject;
using plat::Value;

// Far beyond any script (46 hours at 60 frames a second; frames of an hour): a larger number is
// a slip, and would overflow the clock or never end.
constexpr long long kMaxFrames = 10'000'000;
constexpr double kMaxDt = 3600;

// The whole count is checked before the first frame, so a bad line runs none.
void Frames(Session& s, const Tokens& t) {
  long long n = s.Integer(t[1], "frames takes a count up to 10000000", 0, kMaxFrames);
  for (long long i = 0; i < n; ++i) s.Frame();
}

void Dt(Session& s, const Tokens& t) {
  s.dt = s.Number(t[1], "dt takes seconds from 0 to 3600", 0, kMaxDt);
}

void Seconds(Session& s, const Tokens& t) {
  double secs = s.Number(t[1], "seconds takes seconds", 0);
  // This test comes before the cast below, since converting a double too large for the integer
  // type is undefined.
  if (s.dt > 0 && secs / s.dt > kMaxFrames) s.Bad("seconds: more than 10000000 frames at this dt");
  // Part of a frame rounds up: at 1/60, 0.51 seconds is 30.6 frames and runs 31. The 1e-9 keeps a
  // rounding error from adding one, so a quotient of 30.0000000001 still runs 30. With dt 0 time
  // cannot advance, so no frames run.
  long long n = s.dt > 0 ? static_cast<long long>(std::ceil(secs / s.dt - 1e-9)) : 0;
  for (long long i = 0; i < n; ++i) s.Frame();
}

void Load(Session& s, const Tokens& t) {
  plat::Engine& e = s.engine();
  // `#3` picks a scene by build index and anything else by name; a lone `#` has no digits and is
  // looked up as a name. Both forms check the build list before the request, so a mistyped scene
  // is reported on its own line. A load that goes wrong later is reported by Session::Frame.
  if (t[1].size() > 1 && t[1][0] == '#') {
    int idx = static_cast<int>(s.Integer(t[1].substr(1), "load #INDEX"));
    if (!e.buildList().ByIndex(idx)) s.Bad("no scene with build index " + t[1].substr(1));
    e.RequestSceneLoad(idx);
  } else {
    if (!e.buildList().ByName(t[1])) s.Bad("no scene named \"" + t[1] + "\"");
    e.RequestSceneLoad(t[1]);
  }
}

void Call(Session& s, const Tokens& t) {
  Target target = s.Address(t[1], true);
  // The split is at the first dot, so the type name cannot hold one, while the rest goes to the
  // method name whole.
  size_t dot = t[2].find('.');
  if (dot == std::string::npos) s.Bad("call needs Type.method");
  std::string type = t[2].substr(0, dot), method = t[2].substr(dot + 1);
  Component* comp = s.ComponentOn(target, type);
  std::vector<Value> args;
  for (size_t i = 3; i < t.size(); ++i) args.push_back(ArgValue(t[i]));
  // Operations are looked up by name and argument count together, so `call ADDR T.m 1 2` only
  // finds an `m` that takes two arguments. The types are left to the call itself, whose error is
  // passed on below.
  const plat::OpInfo* op = comp->type().FindOp(method, args.size());
  if (!op)
    s.Bad(type + " has no operation " + method + " taking " + std::to_string(args.size()) +
          " argument(s)");
  plat::CallResult r = op->call(comp->type().self(comp), args);
  if (!r.ok) s.Bad(t[2] + ": " + r.error);
}

// Sends the tap straight to the object, with no position involved, so the state a player would
// need is checked here first. An inactive or hidden object counts as a failed expectation, not as
// a bad line. TapAt is the variant that goes through the screen.
void Click(Session& s, const Tokens& t) {
  Target target = s.Address(t[1], true);
  if (!target.object->activeInTree()) s.Fail("click " + t[1] + ": the object is inactive");
  if (!plat::ui::Shown(*target.object)) s.Fail("click " + t[1] + ": the object is hidden");
  plat::ui::Tap(*target.object);
}

// A finger's tap at the middle of ADDR's rect on the screen: whatever is drawn on top there takes
// it, as for a player.
void TapAt(Session& s, const Tokens& t) {
  Target target = s.Address(t[1], true);
  plat::ui::ScreenRect r;
  if (!plat::ui::RectOnScreen(*target.object, r))
    s.Bad("tap " + t[1] + ": the object has no UiRect");
  // The middle of the rect: x 100 and width 40 give 120.
  plat::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
  // A finger id no script uses, so a held touch of the script is left alone.
  constexpr int kTapFinger = 99;
  plat::ui::PointerDown(kTapFinger, at);
  plat::ui::PointerUp(kTapFinger, at);
}

void PointerEvent(Session& s, const Tokens& t) {
  Target target = s.Address(t[2], true);
  using P = plat::ui::Pointer;
  // Click stands for an unrecognised word here, as the command has no such form; the next check
  // turns it into a usage error before anything is sent.
  P p = t[1] == "down"    ? P::Down
        : t[1] == "up"    ? P::Up
        : t[1] == "enter" ? P::Enter
        : t[1] == "exit"  ? P::Exit
                          : P::Click;
  if (p == P::Click) s.Bad("pointer down|up|enter|exit ADDR");
  plat::ui::Notify(*target.object, p);
}

// Shared way in for the commands that need the input system. Bad does not return, so the reference
// is never made from null. The one-argument form is distinct from the handler of the same name
// further down.
plat::input::InputSystem& Input(Session& s) {
  plat::input::InputSystem* in = plat::input::Running();
  if (!in) s.Bad("the engine has no input system");
  return *in;
}

void Key(Session& s, const Tokens& t) {
  plat::input::Key k;
  if (!plat::input::KeyFromName(t[1], k)) s.Bad("unknown key " + t[1]);
  Input(s).QueuePress(k);
}

// Serves both `activate` and `deactivate`; the command word alone decides the flag.
void SetActive(Session& s, const Tokens& t) {
  s.Address(t[1], true).object->SetActiveFlag(t[0] == "activate");
}

void Teleport(Session& s, const Tokens& t) {
  const char* usage = "teleport ADDR X Y Z | teleport ADDR ADDR2 [DX DY DZ]";
  SceneObject* o = s.Address(t[1], true).object;
  double x, y, z;
  // Five tokens can only be the X Y Z form. If one of them is not a number, control falls to the
  // count check below, which refuses five and prints the usage.
  if (t.size() == 5 && ParseDouble(t[2], x) && ParseDouble(t[3], y) && ParseDouble(t[4], z)) {
    o->SetPosition({float(x), float(y), float(z)});
    return;
  }
  if (t.size() != 3 && t.size() != 6) s.Bad(usage);
  SceneObject* to = s.Address(t[2], true).object;
  plat::Vec3 offset;
  // Without offsets the vector keeps its default value, so the object lands on the target's
  // position.
  if (t.size() == 6) {
    const char* m = "teleport offsets are numbers";
    offset = {float(s.Number(t[3], m)), float(s.Number(t[4], m)), float(s.Number(t[5], m))};
  }
  // The offset is added as it stands and is not turned by the target's rotation. Only the position
  // changes.
  o->SetPosition(to->position() + offset);
}

void Orient(Session& s, const Tokens& t) {
  const char* m = "orient ADDR X Y Z";
  // Numbers before the address, as a bad line outranks a missing object.
  plat::Vec3 e{float(s.Number(t[2], m)), float(s.Number(t[3], m)), float(s.Number(t[4], m))};
  s.Address(t[1], true).object->SetWorldEuler(e);
}

void HostMessage(Session& s, const Tokens& t) {
  std::string objectName = t[1];
  // The host posts to an object by name, so an address is resolved first: `/Canvas/Panel` posts to
  // `Panel`. Text that starts with neither sign is passed on unchecked, which lets a script name
  // an object that has no address.
  if (!t[1].empty() && (t[1][0] == '@' || t[1][0] == '/'))
    objectName = s.Address(t[1], true).object->name();
  // Without a fourth token an empty string is posted.
  plat::host::Post(objectName, t[2], t.size() == 4 ? t[3] : "");
}

void Clock(Session& s, const Tokens& t) {
  int64_t ms;
  std::optional<int> offset;
  if (!plat::clock::ParseIso8601(t[1], ms, &offset)) s.Bad("clock takes an ISO 8601 time");
  plat::clock::SetNowUtcMs(ms);
}

// `screen` sets a device's screen, taken whole; `window` a desktop window's size, letterboxed
// when portrait as the real window is.
void Screen(Session& s, const Tokens& t) {
  std::string m = t[0] + " WIDTH HEIGHT";
  long long w = s.Integer(t[1], m, 1), h = s.Integer(t[2], m, 1);
  // Both sides are checked before the casts to int, so no size is cut short.
  if (w > 100000 || h > 100000) s.Bad(m + ": at most 100000 pixels a side");
  // A windowed run resizes through its hook; without one, the size is set directly, so the same
  // script runs either way.
  if (t[0] == "window" && s.resizeWindow)
    s.resizeWindow(static_cast<int>(w), static_cast<int>(h));
  else if (t[0] == "window")
    plat::screen::SetWindowSize(static_cast<int>(w), static_cast<int>(h));
  else
    plat::screen::SetSize(static_cast<int>(w), static_cast<int>(h));
}

// Only prints what it finds and lets the script go on; `expect layout clean` is the form that
// fails on a finding.
void Audit(Session& s, const Tokens& t) {
  if (t[1] != "layout") s.Bad("audit layout");
  std::vector<std::string> found = plat::diag::AuditLayout();
  std::printf("layout audit at %dx%d: %s\n", plat::screen::Width(), plat::screen::Height(),
              found.empty() ? "clean" : (std::to_string(found.size()) + " finding(s)").c_str());
  for (const std::string& f : found) std::printf("  %s\n", f.c_str());
  // Standard output may be buffered when it goes to a file, so the flush gets the report out
  // before later lines run.
  std::fflush(stdout);
}

void Store(Session& s, const Tokens& t) {
  plat::Store& store = s.engine().store();
  if (t.size() == 5 && t[1] == "set") {
    if (t[3] == "int") {
      // Integer checks the lower bound and the next line the upper, so 2147483648 is refused
      // instead of being narrowed to a negative number.
      long long v = s.Integer(t[4], "store set KEY int takes a 32-bit integer", INT32_MIN);
      if (v > INT32_MAX) s.Bad("store set KEY int takes a 32-bit integer");
      store.SetInt(t[2], static_cast<int32_t>(v));
    } else if (t[3] == "string") {
      store.SetString(t[2], t[4]);
    } else {
      s.Bad("store set KEY int|string VALUE");
    }
  } else if (t.size() == 3 && t[1] == "delete") {
    store.Delete(t[2]);
  } else {
    s.Bad("store set KEY int|string VALUE | store delete KEY");
  }
}

void Expect(Session& s, const Tokens& t) {
  // Word 1 is the kind of expectation. The tokens are passed on whole, so handlers and token
  // counts in that table include the word `expect`.
  Dispatch(Expectations(), s, t, 1, "unknown expectation ");
}

void DumpTree(Session& s, const Tokens& t) {
  // With an address this prints that object and everything below it, otherwise every root of the
  // active scene.
  Value v = t.size() >= 2 ? Dump(*s.Address(t[1], true).object) : DumpAll(s.engine());
  std::cout << v.ToJson(true) << std::endl;
}

void Screenshot(Session& s, const Tokens& t) {
  // The hook is empty unless the run supplied one, and calling an empty std::function throws.
  if (!s.screenshot) s.Bad("screenshot needs a windowed run");
  std::string err;
  if (!s.screenshot(t[1], err)) s.Fail("screenshot " + t[1] + ": " + err);
}

// A pointer at screen pixels from the bottom-left, as the window feeds it.
void Touch(Session& s, const Tokens& t) {
  const char* m = "touch down|move|up ID X Y";
  int id = static_cast<int>(s.Integer(t[2], m, 0));
  plat::Vec2 at{float(s.Number(t[3], m)), float(s.Number(t[4], m))};
  // The id ties the events of one finger together, so a script can hold one touch while it moves
  // another.
  if (t[1] == "down")
    plat::ui::PointerDown(id, at);
  else if (t[1] == "move")
    plat::ui::PointerMove(id, at);
  else if (t[1] == "up")
    plat::ui::PointerUp(id, at);
  else
    s.Bad(m);
}

void Hover(Session& s, const Tokens& t) {
  const char* m = "hover X Y";
  plat::ui::PointerHover({float(s.Number(t[1], m)), float(s.Number(t[2], m))});
}

#ifndef NDEBUG
void Crash(Session& s, const Tokens&) {
  s.app().CrashNextFrame();
}
#endif

// ---- input WHAT ----------------------------------------------------------------------------

float InputNumber(Session& s, const std::string& v) {
  // The limits sit just inside the largest float, about 3.4028e38, so the cast cannot overflow.
  return static_cast<float>(s.Number(v, "input takes numbers in float range", -3.4e38, 3.4e38));
}

// Only the two digits are accepted; words such as `true` are a bad line.
bool InputFlag(Session& s, const std::string& v) {
  if (v != "0" && v != "1") s.Bad("input flags take 0 or 1");
  return v == "1";
}

void InputAxes(Session& s, const Tokens& t) {
  plat::Vec2 v{InputNumber(s, t[2]), InputNumber(s, t[3])};
  // Movement goes through SetMove, whereas look is written straight into the state.
  if (t[1] == "move")
    Input(s).SetMove(v);
  else
    Input(s).state().look = v;
}

void InputJump(Session& s, const Tokens& t) {
  Input(s).state().jump = InputFlag(s, t[2]);
}
void InputSprint(Session& s, const Tokens& t) {
  Input(s).state().sprint = InputFlag(s, t[2]);
}
void InputAnalog(Session& s, const Tokens& t) {
  Input(s).state().analogMovement = InputFlag(s, t[2]);
}
void InputScheme(Session& s, const Tokens& t) {
  Input(s).state().scheme = t[2];
}

// Counts include the word `input`, so `input move 0 1` is four tokens. InputAxes serves both move
// and look and tells them apart by the second word.
constexpr Handler kInputs[] = {
    {"move", 4, 4, nullptr, InputAxes},     {"look", 4, 4, nullptr, InputAxes},
    {"jump", 3, 3, nullptr, InputJump},     {"sprint", 3, 3, nullptr, InputSprint},
    {"analog", 3, 3, nullptr, InputAnalog}, {"scheme", 3, 3, nullptr, InputScheme},
};

void Input(Session& s, const Tokens& t) {
  Dispatch(kInputs, s, t, 1, "unknown input ");
}

// name, tokens (min, max, command word included), usage for a wrong count, run, recorded
constexpr Handler kCommands[] = {
    {"frames", 2, 2, nullptr, Frames},
    {"dt", 2, 2, nullptr, Dt},
    {"seconds", 2, 2, nullptr, Seconds},
    {"load", 2, 2, nullptr, Load, true},
    {"call", 3, kAny, "call ADDR Type.method [ARG...]", Call, true},
    {"click", 2, 2, nullptr, Click, true},
    {"tap", 2, 2, nullptr, TapAt, true},
    {"pointer", 3, 3, nullptr, PointerEvent, true},
    {"key", 2, 2, nullptr, Key},
    {"activate", 2, 2, nullptr, SetActive, true},
    {"deactivate", 2, 2, nullptr, SetActive, true},
    {"input", 3, kAny, "input move|look X Y, input jump|sprint|analog 0|1, input scheme NAME",
     Input},
    {"teleport", 3, kAny, "teleport ADDR X Y Z | teleport ADDR ADDR2 [DX DY DZ]", Teleport, true},
    {"orient", 5, 5, nullptr, Orient, true},
    {"host", 3, 4, "host OBJECT METHOD [VALUE]", HostMessage},
    {"clock", 2, 2, nullptr, Clock, true},
    {"screen", 3, 3, nullptr, Screen},
    {"window", 3, 3, nullptr, Screen},
    {"audit", 2, 2, "audit layout", Audit},
    {"store", 1, kAny, nullptr, Store, true},
    {"expect", 2, kAny, "expect what?", Expect},
    {"dump", 1, kAny, nullptr, DumpTree},
    {"screenshot", 2, 2, nullptr, Screenshot},
    {"touch", 5, 5, "touch down|move|up ID X Y", Touch},
    {"hover", 3, 3, "hover X Y", Hover},
#ifndef NDEBUG
    {"crash", 1, 1, nullptr, Crash},  // debug builds: tests of crash reports
#endif
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Handler> Commands() {
  return kCommands;
}

// ---- dump ----------------------------------------------------------------------------------

Value Dump(SceneObject& o) {
  // Builds one object's entry and calls itself for each child, so the result nests as the scene
  // does. Fields are appended in a fixed order, which keeps two dumps comparable.
  Value::Object obj;
  obj.emplace_back("name", Value(o.name()));
  obj.emplace_back("active", Value(o.activeInTree()));
  obj.emplace_back("tag", Value(o.tag()));
  plat::Vec3 p = o.position();
  // WriteFloats reads three floats from the address of x, so x, y and z must stay adjacent in
  // Vec3.
  obj.emplace_back("position", plat::WriteFloats(&p.x, 3));
  plat::Vec3 e = o.worldEuler();
  obj.emplace_back("rotation", plat::WriteFloats(&e.x, 3));
  plat::Vec3 sc = o.localScale();
  obj.emplace_back("scale", plat::WriteFloats(&sc.x, 3));
  Value::Array comps;
  for (const auto& c : o.components()) {
    Value::Object co;
    co.emplace_back("type", Value(c->TypeName()));
    co.emplace_back("enabled", Value(c->enabled()));
    // A component's own fields sit beside `type` and `enabled`, not in an object of their own.
    for (const auto& f : c->type().fields)
      co.emplace_back(f.name, f.write(c->type().self(c.get())));
    comps.emplace_back(std::move(co));
  }
  obj.emplace_back("components", Value(std::move(comps)));
  Value::Array kids;
  for (SceneObject* k : o.Children()) kids.push_back(Dump(*k));
  obj.emplace_back("children", Value(std::move(kids)));
  return Value(std::move(obj));
}

// Wraps the root objects with the active scene's name and build index, so a dump tells which scene
// it came from.
Value DumpAll(plat::Engine& engine) {
  Value::Array roots;
  for (SceneObject* r : engine.Roots()) roots.push_back(Dump(*r));
  Value::Object top;
  top.emplace_back("scene", Value(engine.ActiveSceneName()));
  top.emplace_back("buildIndex", Value(engine.ActiveSceneIndex()));
  top.emplace_back("objects", Value(std::move(roots)));
  return Value(std::move(top));
}

}  // namespace app::driver
