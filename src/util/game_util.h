// Shared scene helpers: the find-or-create accessor behind the publisher singletons, the
// depth-first search by name that the publisher panels use, and the custom advert with a follow-up.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace game {

class GameUtil {
 public:
  // The first T on an active object of the loaded scenes; else a new persistent object named after
  // T's registered type name carrying a new T. Nothing is cached: every call searches again.
  template <class T>
  static T* FindOrCreateSingleton() {
    plat::Engine& e = plat::engine();
    if (T* found = e.FindFirst<T>()) return found;
    const plat::TypeInfo* info = plat::TypeRegistry::Global().Find<T>();
    plat::SceneObject& o = e.CreateObject(info ? info->name : "singleton");
    T& created = o.Add<T>();
    e.MarkPersistent(o);
    return &created;
  }

  // Direct children by name first, then each child's subtree in child order. The root itself is
  // never tested.
  static plat::SceneObject* FindDeep(plat::SceneObject* root, std::string_view name);

  template <class T>
  static T* FindDeep(plat::SceneObject* root, std::string_view name) {
    plat::SceneObject* found = FindDeep(root, name);
    return found ? found->Get<T>() : nullptr;
  }

  // Every T on root and below it, inactive ones included, depth-first in child order.
  template <class T>
  static std::vector<T*> CollectInTree(plat::SceneObject& root) {
    std::vector<T*> out;
    Collect(root, out);
    return out;
  }

  // Asks for the custom advert, then runs action if set. target is not read.
  static void ShowCustomAdThen(const std::function<void()>& action, plat::SceneObject* target);

 private:
  template <class T>
  static void Collect(plat::SceneObject& o, std::vector<T*>& out) {
    for (const auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !o.DestroyPending()) out.push_back(t);
    for (plat::SceneObject* child : o.Children()) Collect(*child, out);
  }
};

}  // namespace game
