// Handles to scene objects and components: an index plus a generation that is raised when the
// target is destroyed, so a stale handle resolves to nothing instead of dangling.
#pragma once

#include <cstdint>
#include <typeinfo>

namespace plat {

class SceneObject;
class Component;

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 means "none"
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

struct ComponentId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(ComponentId, ComponentId) = default;
};

namespace detail {
// Resolved against the running engine; nullptr once the target is gone.
SceneObject* ResolveObject(ObjectId id);
Component* ResolveComponent(ComponentId id);
ObjectId IdOf(const SceneObject& object);
ComponentId IdOf(const Component& component);
// The error line for a component id that names a component of another type.
void ReportWrongComponentType(const Component& found, const std::type_info& wanted);
}  // namespace detail

// A reference to a scene object that empties when the object is destroyed.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(ObjectId id) : id_(id) {}
  ObjectRef(const SceneObject* object) : id_(object ? detail::IdOf(*object) : ObjectId{}) {}
  ObjectRef(const SceneObject& object) : id_(detail::IdOf(object)) {}

  SceneObject* get() const { return detail::ResolveObject(id_); }
  SceneObject* operator->() const { return get(); }
  SceneObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

 private:
  ObjectId id_;
};

// A reference to a component of type T (or derived) that empties when the component is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const T* component) : id_(component ? detail::IdOf(*component) : ComponentId{}) {}
  Ref(const T& component) : id_(detail::IdOf(component)) {}
  // Empty, with an error line, when the id names a component that is not a T; an id whose target
  // is gone is kept (it resolves to nothing, and Destroyed() says so).
  static Ref FromId(ComponentId id) {
    Ref r;
    if (Component* c = detail::ResolveComponent(id); c && !dynamic_cast<T*>(c)) {
      detail::ReportWrongComponentType(*c, typeid(T));
      return r;
    }
    r.id_ = id;
    return r;
  }

  T* get() const { return static_cast<T*>(detail::ResolveComponent(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Once set, true when the target has been destroyed (an empty reference answers false).
  bool Destroyed() const { return id_ && get() == nullptr; }
  ComponentId id() const { return id_; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  ComponentId id_;
};

}  // namespace plat
