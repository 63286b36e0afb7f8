// The driver's expectations (`expect KIND ...`), one handler each; the table at the end lists them.
#include <cmath>
#include <cstdio>

#include "app/driver_session.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/diag/layout_audit.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

namespace app::driver {
namespace {

using plat::Component;
using plat::Value;

// Strings are quoted in messages, so the text "1" can be told from the number 1.
std::string Show(const Value& v) {
  return v.IsString() ? "\"" + v.AsString() + "\"" : v.ToJson();
}

// Numbers match within 0.0001. Arrays need equal lengths and are compared element by element
// through this same function, so the tolerance reaches nested numbers: [1, 2.00005] matches [1,
// 2]. Everything else must be equal.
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

// The expectation as written, without the word "expect".
std::string Written(const Tokens& t) {
  // Tokens are joined by single spaces; quotes and extra blanks of the script line are gone by
  // now.
  std::string line;
  for (size_t i = 1; i < t.size(); ++i) line += (i > 1 ? " " : "") + t[i];
  return line;
}

// Gives the type as well, since StoreValue compares as text and a message showing only 5 would
// leave open which kind was stored.
std::string Describe(const plat::Store::Entry& e) {
  return e.isInt ? std::to_string(e.intValue) + " (int)" : "\"" + e.stringValue + "\" (string)";
}

void Activity(Session& s, const Tokens& t) {
  const std::string& what = t[1];
  // The object may be absent here, because `missing` asks for exactly that. A malformed address is
  // still a bad line for all three words.
  Target target = s.Address(t[2], false);
  if (what == "missing") {
    if (target.object)
      s.Fail("expected nothing at " + t[2] + ", found " + plat::PathOf(*target.object));
    return;
  }
  if (!target.object) s.Fail("expected " + what + " " + t[2] + ", found no such object");
  bool active = target.object->activeInTree();
  // One comparison covers both words: `inactive` makes the right side false, so it fails on an
  // active object. The state read is the one in the tree, not only the object's own flag.
  if (active != (what == "active"))
    s.Fail("expected " + t[2] + " " + what + ", found it " + (active ? "active" : "inactive"));
}

// Drawn, and hit by a pointer: active and under no hidden UI element.
void Drawn(Session& s, const Tokens& t) {
  Target target = s.Address(t[2], true);
  bool drawn = plat::ui::Shown(*target.object);
  // `not-drawn` makes the right side false, so the same test serves both words.
  if (drawn != (t[1] == "drawn"))
    s.Fail("expected " + t[2] + " " + t[1] + ", found it " + (drawn ? "drawn" : "not drawn"));
}

void TextShown(Session& s, const Tokens& t) {
  Target target = s.Address(t[2], true);
  auto* text = target.object->Get<plat::Text>();
  if (!text) s.Fail(t[2] + " has no Text");
  // The whole text must be equal, case and spaces included.
  if (text->text != t[3])
    s.Fail("expected text \"" + t[3] + "\" at " + t[2] + ", found \"" + text->text + "\"");
}

void StoreValue(Session& s, const Tokens& t) {
  auto entry = s.engine().store().Find(t[2]);
  // Here `absent` is a keyword and is not compared with a stored string.
  if (t[3] == "absent") {
    if (entry) s.Fail("expected store key " + t[2] + " absent, found " + Describe(*entry));
    return;
  }
  if (!entry) s.Fail("expected store " + t[2] + " = " + t[3] + ", found it absent");
  // Both kinds are compared as text, so `5` matches the integer 5 and the string "5", but `05`
  // does not match the integer.
  std::string found = entry->isInt ? std::to_string(entry->intValue) : entry->stringValue;
  if (found != t[3])
    s.Fail("expected store " + t[2] + " = " + t[3] + ", found " + Describe(*entry));
}

// Passes as soon as one of the listed scenes is the active one; each may be a name or `#INDEX`,
// and the two forms can be mixed.
void Scene(Session& s, const Tokens& t) {
  plat::Engine& e = s.engine();
  for (size_t i = 2; i < t.size(); ++i) {
    if (t[i].size() > 1 && t[i][0] == '#') {
      if (e.ActiveSceneIndex() == s.Integer(t[i].substr(1), "bad scene index " + t[i])) return;
    } else if (e.ActiveSceneName() == t[i]) {
      return;
    }
  }
  // Written gives `scene X Y`; dropping its first six characters leaves just the scenes that were
  // asked for.
  s.Fail("expected scene " + Written(t).substr(6) + ", found \"" + e.ActiveSceneName() + "\" (#" +
         std::to_string(e.ActiveSceneIndex()) + ")");
}

void LayoutClean(Session& s, const Tokens& t) {
  if (t[2] != "clean") s.Bad("expect layout clean");
  std::vector<std::string> found = plat::diag::AuditLayout();
  if (found.empty()) return;
  std::string list;
  // Each finding goes on an indented line of its own below the failure message.
  for (const std::string& f : found) list += "\n    " + f;
  s.Fail("layout not clean at " + std::to_string(plat::screen::Width()) + "x" +
         std::to_string(plat::screen::Height()) + ":" + list);
}

void TimeScale(Session& s, const Tokens& t) {
  double v = s.Number(t[2], "expect timescale V");
  // A narrow margin that only absorbs rounding, since the script's number is decimal text.
  if (std::fabs(s.engine().timeScale() - v) > 1e-6)
    s.Fail("expected time scale " + t[2] + ", found " + std::to_string(s.engine().timeScale()));
}

void Field(Session& s, const Tokens& t) {
  Target target = s.Address(t[2], true);
  size_t dot = t[3].find('.');
  if (dot == std::string::npos) s.Bad("expect field ADDR Type.field VALUE");
  Component* c = s.ComponentOn(target, t[3].substr(0, dot));
  const plat::FieldInfo* f = c->type().FindField(t[3].substr(dot + 1));
  if (!f) s.Bad(t[3].substr(0, dot) + " has no field " + t[3].substr(dot + 1));
  // The field is read through the same writer that Dump uses, so a value shown in a dump can be
  // copied into an expectation.
  Value found = f->write(c->type().self(c));
  Value expected = ArgValue(t[4]);
  // ArgValue keeps arrays as text, so a bracketed token is parsed again here: `[1,2,3]` becomes an
  // array to match a vector field. If it does not parse, the plain text stays as the expected
  // value.
  if (Value parsed; t[4].size() && t[4][0] == '[') {
    std::string err;
    if (Value::FromJson(t[4], parsed, err)) expected = parsed;
  }
  // `none` stands for an empty Value and overrides the text reading above.
  if (t[4] == "none") expected = Value();
  if (!ValuesMatch(found, expected))
    s.Fail("expected " + t[3] + " = " + t[4] + " at " + t[2] + ", found " + Show(found));
}

// position, scale and rotation: a vector of the object within a tolerance.
void Placement(Session& s, const Tokens& t) {
  const std::string& what = t[1];
  Target target = s.Address(t[2], true);
  std::string m = "expect " + what + " takes numbers";
  double x = s.Number(t[3], m), y = s.Number(t[4], m), z = s.Number(t[5], m);
  // Without a seventh token the tolerance is 0.001.
  double tol = t.size() == 7 ? s.Number(t[6], m) : 1e-3;
  plat::Vec3 p = what == "position" ? target.object->position()
                 : what == "scale"  ? target.object->localScale()
                                    : target.object->worldEuler();
  // Each axis is checked on its own, not the distance. Angles are compared as plain numbers, so
  // 360 does not match 0; write them as worldEuler gives them.
  if (std::fabs(p.x - x) > tol || std::fabs(p.y - y) > tol || std::fabs(p.z - z) > tol) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
    s.Fail("expected " + t[2] + " at (" + t[3] + ", " + t[4] + ", " + t[5] + "), found " + buf);
  }
}

void Count(Session& s, const Tokens& t) {
  long long n = s.Integer(t[3], "expect count Type N");
  // A mistyped type would otherwise count as zero and let `expect count Typo 0` pass.
  if (!plat::TypeRegistry::Global().Find(t[2])) s.Bad("unknown component type " + t[2]);
  size_t found = 0;
  for (Component* c : s.engine().FindAllByTypeName(t[2], true))
    if (!c->object().DestroyPending()) ++found;
  if (static_cast<long long>(found) != n)
    s.Fail("expected " + t[3] + " " + t[2] + ", found " + std::to_string(found));
}

// Finds the next journal entry `name` (with exactly `args`, when given) after `cursor`.
void JournalExpect(Session& s, const char* channel, size_t& cursor, bool want,
                   const std::string& name, const std::vector<std::string>& args,
                   const std::string& line) {
  const auto& entries = plat::journal::Entries(channel);
  size_t base = plat::journal::EntriesBefore(channel);
  // Cursors count from the start of the journal, while `entries` begins at position `base`. With
  // base 100, cursor 120 means index 20; a cursor of 90 lies before the first entry held, so the
  // search starts at 0.
  size_t from = cursor > base ? cursor - base : 0;
  std::string wanted = name;
  // An entry is the name followed by its arguments, each after a \x1f separator, so the wanted
  // text is built the same way.
  for (const auto& a : args) wanted += "\x1f" + a;
  for (size_t i = from; i < entries.size(); ++i) {
    // Without arguments, the name must be the whole entry or end at a separator, so `Play` matches
    // a call with any arguments but not `PlayLoop`.
    bool match = args.empty() ? (entries[i] == name || entries[i].rfind(name + "\x1f", 0) == 0)
                              : entries[i] == wanted;
    if (match) {
      if (!want) s.Fail("expected no " + std::string(channel) + " " + name + ", found one");
      // The cursor moves just past the match, so one entry cannot satisfy two expectations, and
      // entries before it are passed over for good.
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
    s.Fail(line + ": found " + (seen.empty() ? "none" : seen));
  }
  // Reached only when nothing was wanted and nothing found. The entries searched are now behind
  // the cursor, so the next expectation sees only newer ones.
  cursor = base + entries.size();
}

void Sound(Session& s, const Tokens& t) {
  // Each channel has its own cursor in the session, so checking sounds does not use up host calls.
  JournalExpect(s, "sound", s.soundCursor, t[1] == "sound", t[2], {}, Written(t));
}

void HostCall(Session& s, const Tokens& t) {
  // The table asks for at least three tokens, so this start is never past the end.
  std::vector<std::string> args(t.begin() + 3, t.end());
  JournalExpect(s, "host", s.hostCursor, t[1] == "host", t[2], args, Written(t));
}

void LogLine(Session& s, const Tokens& t) {
  bool want = t[1] == "log";
  const auto& lines = plat::log::Captured();
  size_t base = plat::log::CapturedBefore();
  // Works like JournalExpect, with its own cursor, but the text must equal the whole line.
  for (size_t i = s.logCursor > base ? s.logCursor - base : 0; i < lines.size(); ++i)
    if (lines[i].text == t[2]) {
      if (!want) s.Fail("expected no log line \"" + t[2] + "\", found one");
      s.logCursor = base + i + 1;
      return;
    }
  if (want) {
    std::string recent;
    // Shows the last five lines held, whatever the cursor: with 12 lines it starts at index 7.
    for (size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
      recent += "\n    " + lines[i].text;
    s.Fail("expected log line \"" + t[2] +
           "\", found none since the last log expectation; last lines:" + recent);
  }
  s.logCursor = base + lines.size();
}

// name, tokens (min, max, "expect" included), usage for a wrong count, run
constexpr Handler kExpectations[] = {
    {"active", 3, 3, nullptr, Activity},
    {"inactive", 3, 3, nullptr, Activity},
    {"missing", 3, 3, nullptr, Activity},
    {"drawn", 3, 3, nullptr, Drawn},
    {"not-drawn", 3, 3, nullptr, Drawn},
    {"text", 4, 4, nullptr, TextShown},
    {"store", 4, 4, nullptr, StoreValue},
    {"scene", 3, kAny, "expect scene X [Y ...]", Scene},
    {"timescale", 3, 3, nullptr, TimeScale},
    {"layout", 3, 3, "expect layout clean", LayoutClean},
    {"field", 5, 5, nullptr, Field},
    {"position", 6, 7, "expect position ADDR X Y Z [TOL]", Placement},
    {"scale", 6, 7, "expect scale ADDR X Y Z [TOL]", Placement},
    {"rotation", 6, 7, "expect rotation ADDR X Y Z [TOL]", Placement},
    {"count", 4, 4, nullptr, Count},
    {"sound", 3, 3, nullptr, Sound},
    {"no-sound", 3, 3, nullptr, Sound},
    {"host", 3, kAny, "expect host METHOD [ARG...] | expect no-host METHOD", HostCall},
    {"no-host", 3, 3, "expect host METHOD [ARG...] | expect no-host METHOD", HostCall},
    {"log", 3, 3, nullptr, LogLine},
    {"no-log", 3, 3, nullptr, LogLine},
};

}  // namespace

// Commands has only one row for `expect`, whose handler looks the kind up in this table.
std::span<const Handler> Expectations() {
  return kExpectations;
}

}  // namespace app::driver
