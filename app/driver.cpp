#include "app/driver.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/core/clock.h"
#include "platform/core/journal.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

namespace app {
namespace {

using plat::Component;
using plat::SceneObject;
using plat::Value;

struct ScriptError {
  int code;  // 1 failed expectation, 2 bad line
  std::string message;
};

bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string tok;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          tok += n == 'n' ? '\n' : n;
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          tok += c;
        }
      }
      if (!closed) return error = "unclosed quote", false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        tok += line[i++];
    }
    out.push_back(std::move(tok));
  }
  return true;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return *end == 0 && std::isfinite(out);
}

bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return *end == 0;
}

// A script argument as a by-name call value: JSON literals stay typed, anything else is text.
Value ArgValue(const std::string& s) {
  Value v;
  std::string err;
  if (Value::FromJson(s, v, err) && !v.IsObject() && !v.IsArray()) return v;
  return Value(s);
}

std::string Show(const Value& v) {
  return v.IsString() ? "\"" + v.AsString() + "\"" : v.ToJson();
}

bool ValuesMatch(const Value& found, const Value& expected) {
  if (found.IsNumber() && expected.IsNumber())
    return std::fabs(found.AsNumber() - expected.AsNumber()) <= 1e-4;
  if (found.IsArray() && expected.IsArray()) {
    if (found.AsArray().size() != expected.AsArray().size()) return false;
    for (size_t i = 0; i < found.AsArray().size(); ++i)
      if (!ValuesMatch(found.AsArray()[i], expected.AsArray()[i])) return false;
    return true;
  }
  return found == expected;
}

struct Target {
  SceneObject* object = nullptr;
  Component* component = nullptr;  // set by @Type (and kept through .field to a component)
};

class Runner {
 public:
  Runner(GameApp& app, Driver& driver, double& dt, std::function<void()>& present,
         std::function<bool(const std::string&, std::string&)>& shot)
      : app_(app), driver_(driver), dt_(dt), present_(present), shot_(shot) {}

  void Execute(const std::vector<std::string>& t) {
    const std::string& c = t[0];
    if (c == "frames") {
      Need(t, 2);
      long long n;
      if (!ParseLong(t[1], n) || n < 0) Bad("frames takes a count");
      for (long long i = 0; i < n; ++i) Frame();
    } else if (c == "dt") {
      Need(t, 2);
      double s;
      if (!ParseDouble(t[1], s) || s < 0) Bad("dt takes seconds");
      dt_ = s;
    } else if (c == "seconds") {
      Need(t, 2);
      double s;
      if (!ParseDouble(t[1], s) || s < 0) Bad("seconds takes seconds");
      long long n = dt_ > 0 ? static_cast<long long>(std::ceil(s / dt_ - 1e-9)) : 0;
      for (long long i = 0; i < n; ++i) Frame();
    } else if (c == "load") {
      Need(t, 2);
      if (t[1].size() > 1 && t[1][0] == '#') {
        long long idx;
        if (!ParseLong(t[1].substr(1), idx)) Bad("load #INDEX");
        if (!engine().buildList().ByIndex(static_cast<int>(idx)))
          Bad("no scene with build index " + t[1].substr(1));
        engine().RequestSceneLoad(static_cast<int>(idx));
      } else {
        if (!engine().buildList().ByName(t[1])) Bad("no scene named \"" + t[1] + "\"");
        engine().RequestSceneLoad(t[1]);
      }
    } else if (c == "call") {
      if (t.size() < 3) Bad("call ADDR Type.method [ARG...]");
      Target target = Address(t[1], true);
      size_t dot = t[2].find('.');
      if (dot == std::string::npos) Bad("call needs Type.method");
      std::string type = t[2].substr(0, dot), method = t[2].substr(dot + 1);
      Component* comp = ComponentOn(target, type);
      std::vector<Value> args;
      for (size_t i = 3; i < t.size(); ++i) args.push_back(ArgValue(t[i]));
      const plat::OpInfo* op = comp->type().FindOp(method, args.size());
      if (!op)
        Bad(type + " has no operation " + method + " taking " + std::to_string(args.size()) +
            " argument(s)");
      plat::CallResult r = op->call(comp->type().self(comp), args);
      if (!r.ok) Bad(t[2] + ": " + r.error);
    } else if (c == "click") {
      Need(t, 2);
      Target target = Address(t[1], true);
      if (!target.object->activeInTree()) Fail("click " + t[1] + ": the object is inactive");
      plat::ui::Tap(*target.object);
    } else if (c == "pointer") {
      Need(t, 3);
      Target target = Address(t[2], true);
      using P = plat::ui::Pointer;
      P p = t[1] == "down"    ? P::Down
            : t[1] == "up"    ? P::Up
            : t[1] == "enter" ? P::Enter
            : t[1] == "exit"  ? P::Exit
                              : P::Click;
      if (p == P::Click) Bad("pointer down|up|enter|exit ADDR");
      plat::ui::Notify(*target.object, p);
    } else if (c == "key") {
      Need(t, 2);
      plat::input::Key k;
      if (!plat::input::KeyFromName(t[1], k)) Bad("unknown key " + t[1]);
      plat::input::QueuePress(k);
    } else if (c == "activate" || c == "deactivate") {
      Need(t, 2);
      Address(t[1], true).object->SetActiveFlag(c == "activate");
    } else if (c == "input") {
      InputCommand(t);
    } else if (c == "teleport") {
      Teleport(t);
    } else if (c == "orient") {
      Need(t, 5);
      double x, y, z;
      if (!ParseDouble(t[2], x) || !ParseDouble(t[3], y) || !ParseDouble(t[4], z))
        Bad("orient ADDR X Y Z");
      Address(t[1], true).object->SetWorldEuler({float(x), float(y), float(z)});
    } else if (c == "host") {
      if (t.size() != 3 && t.size() != 4) Bad("host OBJECT METHOD [VALUE]");
      std::string objectName = t[1];
      if (!t[1].empty() && (t[1][0] == '@' || t[1][0] == '/'))
        objectName = Address(t[1], true).object->name();
      plat::host::Post(objectName, t[2], t.size() == 4 ? t[3] : "");
    } else if (c == "clock") {
      Need(t, 2);
      int64_t ms;
      std::optional<int> offset;
      if (!plat::clock::ParseIso8601(t[1], ms, &offset)) Bad("clock takes an ISO 8601 time");
      plat::clock::SetNowUtcMs(ms);
    } else if (c == "screen") {
      Need(t, 3);
      long long w, h;
      if (!ParseLong(t[1], w) || !ParseLong(t[2], h) || w <= 0 || h <= 0)
        Bad("screen WIDTH HEIGHT");
      plat::screen::SetSize(static_cast<int>(w), static_cast<int>(h));
    } else if (c == "store") {
      StoreCommand(t);
    } else if (c == "expect") {
      Expect(t);
    } else if (c == "dump") {
      Value v = t.size() >= 2 ? Dump(*Address(t[1], true).object) : DumpAll();
      std::cout << v.ToJson(true) << std::endl;
    } else if (c == "screenshot") {
      Need(t, 2);
      if (!shot_) Bad("screenshot needs a windowed run");
      std::string err;
      if (!shot_(t[1], err)) Fail("screenshot " + t[1] + ": " + err);
    } else {
      Bad("unknown command " + c);
    }
  }

 private:
  plat::Engine& engine() { return app_.engine(); }

  [[noreturn]] void Bad(const std::string& m) { throw ScriptError{2, m}; }
  [[noreturn]] void Fail(const std::string& m) { throw ScriptError{1, m}; }
  void Need(const std::vector<std::string>& t, size_t n) {
    if (t.size() != n) Bad(t[0] + " takes " + std::to_string(n - 1) + " argument(s)");
  }

  void Frame() {
    engine().RunFrame(dt_);
    if (present_) present_();
    if (engine().TakeLoadError()) Bad("the scene load failed (error line above)");
  }

  // ---- Addresses ---------------------------------------------------------------------------

  static std::string ReadName(const std::string& a, size_t& i) {
    std::string name;
    while (i < a.size() && a[i] != '/' && a[i] != '#' && a[i] != '.' && a[i] != '[') name += a[i++];
    return name;
  }

  SceneObject* FindDescendant(SceneObject& from, const std::string& name) {
    for (SceneObject* c : from.Children()) {
      if (c->name() == name) return c;
      if (SceneObject* d = FindDescendant(*c, name)) return d;
    }
    return nullptr;
  }

  // Resolves ADDR; a missing object throws when `require`, else returns an empty target.
  Target Address(const std::string& a, bool require) {
    Target t;
    size_t i = 0;
    auto missing = [&](const std::string& what) -> Target {
      if (require) Fail("no object at " + a + " (" + what + ")");
      return Target{};
    };
    if (a.empty()) Bad("empty address");
    if (a[0] == '@') {
      ++i;
      std::string type = ReadName(a, i);
      long long k = 0;
      if (i < a.size() && a[i] == '[') {
        size_t close = a.find(']', i);
        if (close == std::string::npos || !ParseLong(a.substr(i + 1, close - i - 1), k) || k < 0)
          Bad("bad index in " + a);
        i = close + 1;
      }
      if (!plat::TypeRegistry::Global().Find(type)) Bad("unknown component type " + type);
      auto all = engine().FindAllByTypeName(type, true);
      if (static_cast<size_t>(k) >= all.size())
        return missing("no " + type + " [" + std::to_string(k) + "]");
      t.component = all[static_cast<size_t>(k)];
      t.object = &t.component->object();
    } else if (a[0] == '/') {
      if (a.size() > 1 && a[1] == '/') Bad("an address starts with /NAME or @Type");
      ++i;
      std::string name = ReadName(a, i);
      for (SceneObject* r : engine().Roots())
        if (r->name() == name) {
          t.object = r;
          break;
        }
      if (!t.object) return missing("no root " + name);
    } else {
      Bad("an address starts with / or @: " + a);
    }
    while (i < a.size()) {
      char c = a[i];
      if (c == '/' && i + 1 < a.size() && a[i + 1] == '/') {
        i += 2;
        std::string name = ReadName(a, i);
        t.object = FindDescendant(*t.object, name);
        t.component = nullptr;
        if (!t.object) return missing("no descendant " + name);
      } else if (c == '/') {
        ++i;
        std::string name = ReadName(a, i);
        t.object = t.object->FindChild(name);
        t.component = nullptr;
        if (!t.object) return missing("no child " + name);
      } else if (c == '#') {
        ++i;
        size_t start = i;
        while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
        long long k;
        if (!ParseLong(a.substr(start, i - start), k)) Bad("bad child index in " + a);
        t.object = t.object->Child(static_cast<size_t>(k));
        t.component = nullptr;
        if (!t.object) return missing("no child #" + std::to_string(k));
      } else if (c == '.') {
        ++i;
        std::string field = ReadName(a, i);
        Value v = FieldValue(t, field);
        if (i < a.size() && a[i] == '[') {
          size_t close = a.find(']', i);
          long long k;
          if (close == std::string::npos || !ParseLong(a.substr(i + 1, close - i - 1), k))
            Bad("bad index in " + a);
          i = close + 1;
          if (!v.IsArray() || k < 0 || static_cast<size_t>(k) >= v.AsArray().size())
            return missing(field + "[" + std::to_string(k) + "] is out of range");
          Value e = v.AsArray()[static_cast<size_t>(k)];
          v = e;
        }
        if (!v.IsString()) return missing(field + " holds no object");
        Target next = Address(v.AsString(), false);
        if (!next.object) return missing(field + " refers to nothing");
        t.object = next.object;
        t.component = nullptr;
      } else {
        Bad("cannot read address " + a);
      }
    }
    return t;
  }

  Value FieldValue(const Target& t, const std::string& field) {
    std::vector<Component*> candidates;
    if (t.component) candidates.push_back(t.component);
    for (const auto& c : t.object->components()) candidates.push_back(c.get());
    for (Component* c : candidates)
      if (const plat::FieldInfo* f = c->type().FindField(field)) return f->write(c->type().self(c));
    Bad("no field " + field + " on " + plat::PathOf(*t.object));
  }

  Component* ComponentOn(const Target& t, const std::string& type) {
    if (!plat::TypeRegistry::Global().Find(type)) Bad("unknown component type " + type);
    if (t.component && t.component->TypeName() == type) return t.component;
    if (Component* c = t.object->GetByTypeName(type)) return c;
    Fail(plat::PathOf(*t.object) + " has no " + type);
  }

  // ---- Commands ------------------------------------------------------------------------------

  void InputCommand(const std::vector<std::string>& t) {
    if (t.size() < 3) Bad("input move|look X Y, input jump|sprint|analog 0|1, input scheme NAME");
    auto& s = plat::input::Current();
    auto num = [&](const std::string& v) {
      double d;
      if (!ParseDouble(v, d)) Bad("input takes numbers");
      return static_cast<float>(d);
    };
    auto flag = [&](const std::string& v) {
      if (v != "0" && v != "1") Bad("input flags take 0 or 1");
      return v == "1";
    };
    const std::string& what = t[1];
    if (what == "move" || what == "look") {
      Need(t, 4);
      plat::Vec2 v{num(t[2]), num(t[3])};
      if (what == "move")
        plat::input::SetMove(v);
      else
        s.look = v;
    } else if (what == "jump") {
      Need(t, 3);
      s.jump = flag(t[2]);
    } else if (what == "sprint") {
      Need(t, 3);
      s.sprint = flag(t[2]);
    } else if (what == "analog") {
      Need(t, 3);
      s.analogMovement = flag(t[2]);
    } else if (what == "scheme") {
      Need(t, 3);
      s.scheme = t[2];
    } else {
      Bad("unknown input " + what);
    }
  }

  void Teleport(const std::vector<std::string>& t) {
    if (t.size() < 3) Bad("teleport ADDR X Y Z | teleport ADDR ADDR2 [DX DY DZ]");
    SceneObject* o = Address(t[1], true).object;
    double x, y, z;
    if (t.size() == 5 && ParseDouble(t[2], x) && ParseDouble(t[3], y) && ParseDouble(t[4], z)) {
      o->SetPosition({float(x), float(y), float(z)});
      return;
    }
    if (t.size() != 3 && t.size() != 6) Bad("teleport ADDR X Y Z | teleport ADDR ADDR2 [DX DY DZ]");
    SceneObject* to = Address(t[2], true).object;
    plat::Vec3 offset;
    if (t.size() == 6) {
      if (!ParseDouble(t[3], x) || !ParseDouble(t[4], y) || !ParseDouble(t[5], z))
        Bad("teleport offsets are numbers");
      offset = {float(x), float(y), float(z)};
    }
    o->SetPosition(to->position() + offset);
  }

  void StoreCommand(const std::vector<std::string>& t) {
    plat::Store& store = engine().store();
    if (t.size() == 5 && t[1] == "set") {
      if (t[3] == "int") {
        long long v;
        if (!ParseLong(t[4], v) || v < INT32_MIN || v > INT32_MAX)
          Bad("store set KEY int takes a 32-bit integer");
        store.SetInt(t[2], static_cast<int32_t>(v));
      } else if (t[3] == "string") {
        store.SetString(t[2], t[4]);
      } else {
        Bad("store set KEY int|string VALUE");
      }
    } else if (t.size() == 3 && t[1] == "delete") {
      store.Delete(t[2]);
    } else {
      Bad("store set KEY int|string VALUE | store delete KEY");
    }
  }

  void Expect(const std::vector<std::string>& t) {
    if (t.size() < 2) Bad("expect what?");
    const std::string& what = t[1];
    std::string line;
    for (size_t i = 1; i < t.size(); ++i) line += (i > 1 ? " " : "") + t[i];
    if (what == "active" || what == "inactive" || what == "missing") {
      Need(t, 3);
      Target target = Address(t[2], false);
      if (what == "missing") {
        if (target.object)
          Fail("expected nothing at " + t[2] + ", found " + plat::PathOf(*target.object));
        return;
      }
      if (!target.object) Fail("expected " + what + " " + t[2] + ", found no such object");
      bool active = target.object->activeInTree();
      if (active != (what == "active"))
        Fail("expected " + t[2] + " " + what + ", found it " + (active ? "active" : "inactive"));
    } else if (what == "text") {
      Need(t, 4);
      Target target = Address(t[2], true);
      auto* text = target.object->Get<plat::Text>();
      if (!text) Fail(t[2] + " has no Text");
      if (text->text != t[3])
        Fail("expected text \"" + t[3] + "\" at " + t[2] + ", found \"" + text->text + "\"");
    } else if (what == "store") {
      Need(t, 4);
      auto entry = engine().store().Find(t[2]);
      if (t[3] == "absent") {
        if (entry) Fail("expected store key " + t[2] + " absent, found " + Describe(*entry));
        return;
      }
      if (!entry) Fail("expected store " + t[2] + " = " + t[3] + ", found it absent");
      std::string found = entry->isInt ? std::to_string(entry->intValue) : entry->stringValue;
      if (found != t[3])
        Fail("expected store " + t[2] + " = " + t[3] + ", found " + Describe(*entry));
    } else if (what == "scene") {
      if (t.size() < 3) Bad("expect scene X [Y ...]");
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& s = t[i];
        if (s.size() > 1 && s[0] == '#') {
          long long idx;
          if (!ParseLong(s.substr(1), idx)) Bad("bad scene index " + s);
          if (engine().ActiveSceneIndex() == idx) return;
        } else if (engine().ActiveSceneName() == s) {
          return;
        }
      }
      Fail("expected scene " + line.substr(6) + ", found \"" + engine().ActiveSceneName() +
           "\" (#" + std::to_string(engine().ActiveSceneIndex()) + ")");
    } else if (what == "timescale") {
      Need(t, 3);
      double v;
      if (!ParseDouble(t[2], v)) Bad("expect timescale V");
      if (std::fabs(engine().timeScale() - v) > 1e-6)
        Fail("expected time scale " + t[2] + ", found " + std::to_string(engine().timeScale()));
    } else if (what == "field") {
      Need(t, 5);
      Target target = Address(t[2], true);
      size_t dot = t[3].find('.');
      if (dot == std::string::npos) Bad("expect field ADDR Type.field VALUE");
      Component* c = ComponentOn(target, t[3].substr(0, dot));
      const plat::FieldInfo* f = c->type().FindField(t[3].substr(dot + 1));
      if (!f) Bad(t[3].substr(0, dot) + " has no field " + t[3].substr(dot + 1));
      Value found = f->write(c->type().self(c));
      Value expected = ArgValue(t[4]);
      if (Value parsed; t[4].size() && t[4][0] == '[') {
        std::string err;
        if (Value::FromJson(t[4], parsed, err)) expected = parsed;
      }
      if (t[4] == "none") expected = Value();
      if (!ValuesMatch(found, expected))
        Fail("expected " + t[3] + " = " + t[4] + " at " + t[2] + ", found " + Show(found));
    } else if (what == "position" || what == "scale" || what == "rotation") {
      if (t.size() != 6 && t.size() != 7) Bad("expect " + what + " ADDR X Y Z [TOL]");
      Target target = Address(t[2], true);
      double x, y, z, tol = 1e-3;
      if (!ParseDouble(t[3], x) || !ParseDouble(t[4], y) || !ParseDouble(t[5], z) ||
          (t.size() == 7 && !ParseDouble(t[6], tol)))
        Bad("expect " + what + " takes numbers");
      plat::Vec3 p = what == "position" ? target.object->position()
                     : what == "scale"  ? target.object->localScale()
                                        : target.object->worldEuler();
      if (std::fabs(p.x - x) > tol || std::fabs(p.y - y) > tol || std::fabs(p.z - z) > tol) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
        Fail("expected " + t[2] + " at (" + t[3] + ", " + t[4] + ", " + t[5] + "), found " + buf);
      }
    } else if (what == "count") {
      Need(t, 4);
      long long n;
      if (!ParseLong(t[3], n)) Bad("expect count Type N");
      if (!plat::TypeRegistry::Global().Find(t[2])) Bad("unknown component type " + t[2]);
      size_t found = 0;
      for (Component* c : engine().FindAllByTypeName(t[2], true))
        if (!c->object().DestroyPending()) ++found;
      if (static_cast<long long>(found) != n)
        Fail("expected " + t[3] + " " + t[2] + ", found " + std::to_string(found));
    } else if (what == "sound" || what == "no-sound") {
      Need(t, 3);
      JournalExpect("sound", soundCursor_, what == "sound", t[2], {}, line);
    } else if (what == "host" || what == "no-host") {
      if (t.size() < 3 || (what == "no-host" && t.size() != 3))
        Bad("expect host METHOD [ARG...] | expect no-host METHOD");
      std::vector<std::string> args(t.begin() + 3, t.end());
      JournalExpect("host", hostCursor_, what == "host", t[2], args, line);
    } else if (what == "log" || what == "no-log") {
      Need(t, 3);
      const auto& lines = plat::log::Captured();
      size_t base = plat::log::CapturedBefore();
      for (size_t i = logCursor_ > base ? logCursor_ - base : 0; i < lines.size(); ++i)
        if (lines[i].text == t[2]) {
          if (what == "no-log") Fail("expected no log line \"" + t[2] + "\", found one");
          logCursor_ = base + i + 1;
          return;
        }
      if (what == "log") {
        std::string recent;
        for (size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
          recent += "\n    " + lines[i].text;
        Fail("expected log line \"" + t[2] +
             "\", found none since the last log expectation; last lines:" + recent);
      }
      logCursor_ = base + lines.size();
    } else {
      Bad("unknown expectation " + what);
    }
  }

  static std::string Describe(const plat::Store::Entry& e) {
    return e.isInt ? std::to_string(e.intValue) + " (int)" : "\"" + e.stringValue + "\" (string)";
  }

  void JournalExpect(const char* channel, size_t& cursor, bool want, const std::string& name,
                     const std::vector<std::string>& args, const std::string& line) {
    const auto& entries = plat::journal::Entries(channel);
    size_t base = plat::journal::EntriesBefore(channel);
    size_t from = cursor > base ? cursor - base : 0;
    std::string wanted = name;
    for (const auto& a : args) wanted += "\x1f" + a;
    for (size_t i = from; i < entries.size(); ++i) {
      bool match = args.empty() ? (entries[i] == name || entries[i].rfind(name + "\x1f", 0) == 0)
                                : entries[i] == wanted;
      if (match) {
        if (!want) Fail("expected no " + std::string(channel) + " " + name + ", found one");
        cursor = base + i + 1;
        return;
      }
    }
    if (want) {
      std::string seen;
      for (size_t i = from; i < entries.size(); ++i) {
        std::string e = entries[i];
        for (char& ch : e)
          if (ch == '\x1f') ch = ' ';
        seen += (seen.empty() ? "" : ", ") + e;
      }
      Fail(line + ": found " + (seen.empty() ? "none" : seen));
    }
    cursor = base + entries.size();
  }

  Value Dump(SceneObject& o) {
    Value::Object obj;
    obj.emplace_back("name", Value(o.name()));
    obj.emplace_back("active", Value(o.activeInTree()));
    obj.emplace_back("tag", Value(o.tag()));
    plat::Vec3 p = o.position();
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

  Value DumpAll() {
    Value::Array roots;
    for (SceneObject* r : engine().Roots()) roots.push_back(Dump(*r));
    Value::Object top;
    top.emplace_back("scene", Value(engine().ActiveSceneName()));
    top.emplace_back("buildIndex", Value(engine().ActiveSceneIndex()));
    top.emplace_back("objects", Value(std::move(roots)));
    return Value(std::move(top));
  }

  GameApp& app_;
  Driver& driver_;
  double& dt_;
  std::function<void()>& present_;
  std::function<bool(const std::string&, std::string&)>& shot_;
  size_t logCursor_ = 0, soundCursor_ = 0, hostCursor_ = 0;
};

}  // namespace

int Driver::Run(std::istream& script) {
  Runner runner(app_, *this, dt_, presentFrame, screenshot);
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    std::vector<std::string> tokens;
    std::string error;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!Tokenize(line, tokens, error)) {
      std::fprintf(stderr, "script line %d: %s: %s\n", number, line.c_str(), error.c_str());
      return 2;
    }
    try {
      runner.Execute(tokens);
    } catch (const ScriptError& e) {
      std::fprintf(stderr, "script line %d: %s\n  %s: %s\n", number, line.c_str(),
                   e.code == 1 ? "failed" : "bad line", e.message.c_str());
      return e.code;
    }
  }
  return 0;
}

}  // namespace app
