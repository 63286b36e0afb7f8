/*
 * Finds a component by type name and a bool field by reflection, then writes the held state of one
 * input into that field. OnCreated checks the binding once and sets broken_ on a fault, which
 * turns OnFrame into a no-op. Otherwise OnFrame compares Held() with the last value written and
 * resolves the target afresh for each write, so no component pointer is kept between frames.
 */
#include "platform/input/input_flag.h"

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/player_input.h"
#include "platform/log/log.h"

namespace plat::input {
namespace {

const FieldInfo* BoolField(Component& c, const std::string& name) {
  const FieldInfo* f = c.type().FindField(name);
  // The type must match as well, because OnFrame hands the field's reader a bool Value.
  return f && f->read && f->typeName == FieldTraits<bool>::Name() ? f : nullptr;
}

}  // namespace

void InputFlag::OnCreated() {
  // A wrong binding is scene data's fault: one line, then the flag stays idle.
  std::string where = PathOf(object()) + ": InputFlag: ";
  SceneObject* o = target.get();
  Component* c = o ? o->GetByTypeName(component) : nullptr;
  // Held() treats any name it does not know as "move", so a misspelt one has to be stopped here.
  if (input != "move" && input != "look" && input != "jump" && input != "sprint") {
    log::EngineError(where + "unknown input \"" + input + "\"");
    broken_ = true;
  } else if (!c) {
    log::EngineError(where + "no " + component + " on the target");
    broken_ = true;
  } else if (!BoolField(*c, field)) {
    log::EngineError(where + component + " has no writable bool field \"" + field + "\"");
    broken_ = true;
  }
}

bool InputFlag::Held() const {
  const State& s = InputView::Read();
  if (input == "jump") return s.jump;
  if (input == "sprint") return s.sprint;
  Vec2 v = input == "look" ? s.look : s.move;
  return v.x * v.x + v.y * v.y > threshold * threshold;
}

void InputFlag::OnFrame() {
  if (broken_) return;
  bool held = Held();
  // Until written_ is set an idle input is written too, so the field starts out in step with the
  // controls.
  if (written_ && held == last_) return;
  SceneObject* o = target.get();
  Component* c = o ? o->GetByTypeName(component) : nullptr;
  const FieldInfo* f = c ? BoolField(*c, field) : nullptr;
  // last_ and written_ stay as they were, so the write is tried again next frame.
  if (!f) return;
  DetachedContext none;
  std::string error;
  f->read(c->type().self(c), Value(held), none, error);
  written_ = true;
  last_ = held;
}

void InputFlag::Describe(TypeBuilder<InputFlag>& t) {
  t.field(&InputFlag::target, "target");
  t.field(&InputFlag::component, "component");
  t.field(&InputFlag::field, "field");
  t.field(&InputFlag::input, "input");
  t.field(&InputFlag::threshold, "threshold");
}

static AutoRegister<InputFlag> registered("InputFlag");

}  // namespace plat::input
