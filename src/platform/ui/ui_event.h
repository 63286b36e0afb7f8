// A UI event (a button's click): listeners bound in scene data and listeners added by code.
// Removing listeners removes only the code-added ones; the scene's bindings stay.
//
// Scene data: "onClick": [{"target": "/Canvas/HUD", "component": "UiManager", "method":
// "TimtScale", "args": [true]}]. "component": "Object" with "SetActiveFlag" binds the target
// object's active flag.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace plat {

struct UiBinding {
  ObjectRef target;
  std::string component;  // type name, or "Object"
  std::string method;
  std::vector<Value> args;
};

class UiEvent {
 public:
  using ListenerId = int;
  ListenerId AddListener(std::function<void()> fn);
  void RemoveListener(ListenerId id);
  void RemoveAllListeners();  // code-added only
  size_t ListenerCount() const { return listeners_.size(); }
  // Scene bindings first, in order, then code-added listeners in the order they were added.
  void Fire() const;

  std::vector<UiBinding> bindings;

 private:
  struct Listener {
    ListenerId id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  ListenerId nextId_ = 1;
};

// Calls one binding as a by-name call; false with an error when it cannot.
bool CallBinding(const UiBinding& binding, std::string& error);

template <>
struct FieldTraits<UiEvent> {
  static const char* Name() { return "event"; }
  static bool Read(const Value& v, UiEvent& out, LoadContext& ctx, std::string& e);
  static Value Write(const UiEvent& ev);
};

}  // namespace plat
