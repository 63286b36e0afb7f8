/*
 * Runs what is attached to a UI event: bindings from scene data, called by component and operation
 * name, and functions added by code. Read checks the shape of each binding and defers the lookup
 * of its target, which fills in the reference the binding is called through. Fire passes each
 * binding to CallBinding, then calls the functions. Write turns the bindings back into the form
 * Read takes; functions added by code are not saved.
 */
#include "platform/ui/ui_event.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace plat {

// Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a newer
// listener.
UiEvent::ListenerId UiEvent::AddListener(std::function<void()> fn) {
  listeners_.push_back(Listener{nextId_, std::move(fn)});
  return nextId_++;
}

void UiEvent::RemoveListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void UiEvent::RemoveAllListeners() {
  listeners_.clear();
}

void UiEvent::Fire() const {
  // Copies: a listener may change this event (remove itself, add another) while it runs.
  std::vector<UiBinding> bound = bindings;
  for (const auto& b : bound) {
    std::string error;
    // A binding that fails is logged and the rest still run.
    if (!CallBinding(b, error)) log::EngineError("ui binding: " + error);
  }
  // Copied only after the bindings have run, so a listener that a binding adds is called in this
  // same round. One removed by an earlier listener in the loop below still runs this time.
  std::vector<Listener> code = listeners_;
  for (const auto& l : code) l.fn();
}

bool CallBinding(const UiBinding& b, std::string& error) {
  SceneObject* target = b.target.get();
  if (!target) return error = b.component + "." + b.method + ": the target object is gone", false;
  // "Object" stands for the scene object itself, which has no component to look up, so its one
  // operation is handled by hand.
  if (b.component == "Object") {
    if (b.method == "SetActiveFlag" && b.args.size() == 1 && b.args[0].IsBool()) {
      target->SetActiveFlag(b.args[0].AsBool());
      return true;
    }
    return error = "Object." + b.method + ": only SetActiveFlag(bool) is bound on objects", false;
  }
  Component* c = target->GetByTypeName(b.component);
  if (!c) return error = PathOf(*target) + " has no " + b.component, false;
  // Operations are told apart by name and argument count; the argument values are left to the
  // call, which reports its own error.
  const OpInfo* op = c->type().FindOp(b.method, b.args.size());
  if (!op) return error = b.component + " has no operation " + b.method, false;
  CallResult r = op->call(c->type().self(c), b.args);
  if (!r.ok) return error = b.component + "." + b.method + ": " + r.error, false;
  return true;
}

bool FieldTraits<UiEvent>::Read(const Value& v, UiEvent& out, LoadContext& ctx, std::string& e) {
  if (!v.IsArray()) return e = ExpectedError("an array of bindings", v), false;
  out.bindings.clear();
  // Sized once before the loop, because the deferred steps keep pointers to these elements;
  // growing the vector later would leave them dangling.
  out.bindings.resize(v.AsArray().size());
  for (size_t i = 0; i < v.AsArray().size(); ++i) {
    const Value& b = v.AsArray()[i];
    std::string at = "[" + std::to_string(i) + "]: ";
    const Value* target = b.Find("target");
    const Value* component = b.Find("component");
    const Value* method = b.Find("method");
    const Value* args = b.Find("args");
    if (!target || !target->IsString() || !component || !component->IsString() || !method ||
        !method->IsString())
      return e = at + "a binding needs \"target\", \"component\" and \"method\" strings", false;
    if (args && !args->IsArray()) return e = at + "args: expected array", false;
    for (const auto& [key, ignored] : b.AsObject())
      if (key != "target" && key != "component" && key != "method" && key != "args")
        return e = at + "unknown key \"" + key + "\"", false;
    UiBinding* slot = &out.bindings[i];
    slot->component = component->AsString();
    slot->method = method->AsString();
    if (args) slot->args = args->AsArray();
    std::string path = target->AsString();
    // Path and position are captured by value since this step outlives the loop. It makes the same
    // checks as CallBinding, so a misspelt component or operation fails the load and not the first
    // click.
    ctx.Defer([slot, path, at](LoadContext& c, std::string& err) {
      SceneObject* o = c.ResolvePath(path);
      if (!o) return err = at + "no object at \"" + path + "\"", false;
      slot->target = ObjectRef(o);
      if (slot->component == "Object") {
        if (slot->method != "SetActiveFlag" || slot->args.size() != 1 || !slot->args[0].IsBool())
          return err = at + "objects bind only SetActiveFlag(true|false)", false;
        return true;
      }
      Component* comp = o->GetByTypeName(slot->component);
      if (!comp)
        return err = at + "the object at \"" + path + "\" has no " + slot->component, false;
      if (!comp->type().FindOp(slot->method, slot->args.size()))
        return err = at + slot->component + " has no operation " + slot->method + " taking " +
                     std::to_string(slot->args.size()) + " argument(s)",
               false;
      return true;
    });
  }
  return true;
}

Value FieldTraits<UiEvent>::Write(const UiEvent& ev) {
  Value::Array arr;
  for (const auto& b : ev.bindings) {
    Value::Object o;
    o.emplace_back("target", FieldTraits<ObjectRef>::Write(b.target));
    o.emplace_back("component", Value(b.component));
    o.emplace_back("method", Value(b.method));
    // Left out when empty; Read takes missing args as none, so the binding comes back the same.
    if (!b.args.empty()) o.emplace_back("args", Value(b.args));
    arr.emplace_back(std::move(o));
  }
  return Value(std::move(arr));
}

}  // namespace plat
