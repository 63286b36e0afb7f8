/*
 * Turns a script line into tokens and numbers, finds its handler and resolves the objects it
 * names. Dispatch serves the command table and the nested expect and input tables alike, and tells
 * the recorder about recorded lines. An address is read left to right: Root finds the first
 * object, then Step follows one part at a time, sharing a read position. A malformed address ends
 * in Bad; an object that is not there ends in Fail, or in an empty Target when the caller allows
 * it.
 */
#include "app/driver_session.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "app/recorder.h"
#include "platform/core/engine.h"

namespace app::driver {

using plat::Component;
using plat::SceneObject;
using plat::Value;

bool Tokenize(const std::string& line, Tokens& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string tok;
    // Quotes matter only at the start of a token; inside a bare word they are ordinary characters.
    // `""` gives an empty token.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          char n = line[i++];
          // `\n` becomes a line break; any other escaped character stands for itself, which is how
          // a quote or backslash gets in.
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
  // The whole text must be used up, so `1.5x` is refused, and so are infinity and NaN, which
  // strtod accepts.
  return *end == 0 && std::isfinite(out);
}

bool ParseLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old error would be taken for a new
  // one.
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return *end == 0 && errno != ERANGE;  // a count beyond 64 bits is not the largest one
}

// `5` becomes a number and `true` a boolean; text that is not JSON, or is an object or array,
// stays a string.
Value ArgValue(const std::string& s) {
  Value v;
  std::string err;
  if (Value::FromJson(s, v, err) && !v.IsObject() && !v.IsArray()) return v;
  return Value(s);
}

double Session::Number(const std::string& s, const std::string& usage, double min, double max) {
  double v;
  // Parsing must come first, as `v` may be unset when it fails. Both limits are allowed values.
  if (!ParseDouble(s, v) || v < min || v > max) Bad(usage);
  return v;
}

long long Session::Integer(const std::string& s, const std::string& usage, long long min,
                           long long max) {
  long long v;
  if (!ParseLong(s, v) || v < min || v > max) Bad(usage);
  return v;
}

void Session::Frame() {
  app_.RunFrame(dt);
  if (present) present();
  // Checked after every frame, so a failed load stops the script at the line whose frame met it.
  if (engine().TakeLoadError()) Bad("the scene load failed (error line above)");
}

void Dispatch(std::span<const Handler> table, Session& s, const Tokens& t, size_t word,
              const char* unknown) {
  for (const Handler& h : table) {
    if (h.name != t[word]) continue;
    if (t.size() < h.minTokens || t.size() > h.maxTokens) {
      if (h.usage) s.Bad(h.usage);
      s.Need(t, h.minTokens);
    }
    Recorder* recorder = h.recorded ? s.app().recorder() : nullptr;
    if (recorder) recorder->Sync();  // input set before the line goes before it
    h.run(s, t);
    // Noted only after the handler returns, so a line that threw is not recorded.
    if (recorder) recorder->Note(t);
    return;
  }
  s.Bad(unknown + t[word]);
}

// ---- Addresses -----------------------------------------------------------------------------

namespace {

std::string ReadName(const std::string& a, size_t& i) {
  std::string name;
  while (i < a.size() && a[i] != '/' && a[i] != '#' && a[i] != '.' && a[i] != '[') name += a[i++];
  return name;
}

// Searches depth first: a match deep under the first child wins over the second child itself.
SceneObject* FindDescendant(SceneObject& from, const std::string& name) {
  for (SceneObject* c : from.Children()) {
    if (c->name() == name) return c;
    if (SceneObject* d = FindDescendant(*c, name)) return d;
  }
  return nullptr;
}

}  // namespace

Target Session::Address(const std::string& a, bool require) {
  if (a.empty()) Bad("empty address");
  size_t i = 0;
  Target t = Root(a, i, require);
  // In `@Door[1]/Handle//Knob`, Root takes `@Door[1]`, then two steps lead to a child and a
  // descendant.
  while (t.object && i < a.size())
    if (!Step(a, i, t, require)) return Target{};
  return t;
}

// `@Type[k]` or `/name`: the first object of an address.
Target Session::Root(const std::string& a, size_t& i, bool require) {
  Target t;
  auto missing = [&](const std::string& what) {
    if (require) Fail("no object at " + a + " (" + what + ")");
    return Target{};
  };
  if (a[0] == '@') {
    ++i;
    std::string type = ReadName(a, i);
    // Without brackets the index stays 0, the first one found.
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
    return t;
  }
  if (a[0] != '/') Bad("an address starts with / or @: " + a);
  if (a.size() > 1 && a[1] == '/') Bad("an address starts with /NAME or @Type");
  ++i;
  std::string name = ReadName(a, i);
  for (SceneObject* r : engine().Roots())
    if (r->name() == name) return Target{r, nullptr};
  return missing("no root " + name);
}

// One `/name`, `//name`, `#k` or `.field[k]` step; false when it leads to nothing.
bool Session::Step(const std::string& a, size_t& i, Target& t, bool require) {
  auto missing = [&](const std::string& what) {
    if (require) Fail("no object at " + a + " (" + what + ")");
    return false;
  };
  char c = a[i];
  if (c != '.') t.component = nullptr;  // a .field step still reads the addressed component
  if (c == '/' && i + 1 < a.size() && a[i + 1] == '/') {
    i += 2;
    std::string name = ReadName(a, i);
    t.object = FindDescendant(*t.object, name);
    return t.object || missing("no descendant " + name);
  }
  if (c == '/') {
    ++i;
    std::string name = ReadName(a, i);
    t.object = t.object->FindChild(name);
    return t.object || missing("no child " + name);
  }
  if (c == '#') {
    // A `#` with no digits leaves an empty text, which ParseLong refuses.
    size_t start = ++i;
    while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]))) ++i;
    long long k;
    if (!ParseLong(a.substr(start, i - start), k)) Bad("bad child index in " + a);
    t.object = t.object->Child(static_cast<size_t>(k));
    return t.object || missing("no child #" + std::to_string(k));
  }
  if (c != '.') Bad("cannot read address " + a);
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
    // Copied out first, because the element lives inside `v` and assigning it directly would
    // overwrite its own source.
    Value e = v.AsArray()[static_cast<size_t>(k)];
    v = e;
  }
  if (!v.IsString()) return missing(field + " holds no object");
  // The field's text is itself an address. Absence is allowed here so that the message below can
  // name the field and the address as written.
  Target next = Address(v.AsString(), false);
  if (!next.object) return missing(field + " refers to nothing");
  t = Target{next.object, nullptr};
  return true;
}

Value Session::FieldValue(const Target& t, const std::string& field) {
  // The addressed component goes first, so `@Type.field` reads its own field even if another
  // component on the object has one of that name.
  std::vector<Component*> candidates;
  if (t.component) candidates.push_back(t.component);
  for (const auto& c : t.object->components()) candidates.push_back(c.get());
  for (Component* c : candidates)
    if (const plat::FieldInfo* f = c->type().FindField(field)) return f->write(c->type().self(c));
  Bad("no field " + field + " on " + plat::PathOf(*t.object));
}

Component* Session::ComponentOn(const Target& t, const std::string& type) {
  if (!plat::TypeRegistry::Global().Find(type)) Bad("unknown component type " + type);
  // Keeps the exact component an address like `@Type[1]` chose, which matters when one object
  // carries several of that type.
  if (t.component && t.component->TypeName() == type) return t.component;
  if (Component* c = t.object->GetByTypeName(type)) return c;
  Fail(plat::PathOf(*t.object) + " has no " + type);
}

}  // namespace app::driver
