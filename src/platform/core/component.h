// Components and their lifecycle.
//
// Hooks, in the order the engine calls them:
//  - OnCreated: once, when the component first exists on an object that is active in the
//    hierarchy: during the scene load (after every object of the scene exists and its references
//    are resolved), during AddComponent, or when an inactive object is first activated.
//  - OnEnabled: right after OnCreated when the component is enabled, and again each time the
//    component or its object becomes enabled/active again.
//  - OnFirstRun: once, at the start step of the frame after the component was first enabled,
//    before its first OnFrame. All components of a loaded scene are created before any first runs.
//  - OnFrame: every frame while enabled on an active object (step 5 of the frame).
//  - OnAfterFrame: after every component's OnFrame (step 8).
//  - OnTriggerEntered: a collider entered a trigger volume of this object or this object's collider
//    entered another's (physics step).
//  - OnDisabled: the component or its object stops being enabled/active; also before OnDestroyed.
//  - OnDestroyed: at the end of the frame in which the component or its object was destroyed, or
//    when its scene unloads. Only components that were created get it.
//  - OnPointerPressed/Up/Enter/Exit/Click: UI pointer notifications delivered to the object.
//
// Frame order (dt = real frame length, scaled dt = dt x time scale):
//  1. queued host messages are delivered; finished web requests are marked done
//  2. input for this frame; the topmost KeyAction of each key pressed runs its calls
//  3. first-run step of every component that is due
//  4. physics step (skipped while scaled dt is 0): trigger contacts that began are reported
//  5. every-frame step
//  6. routines waiting for the next frame, a condition or scaled seconds resume; delayed and
//     repeating invokes that are due fire
//  7. navigation agents advance by scaled dt
//  8. after-every-frame step
//  9. render and audio update
// 10. end of frame: end-of-frame routines resume; destroyed objects are removed; a requested
//     scene load happens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace plat {

struct TypeInfo;
class Engine;

namespace detail {
inline constexpr uint32_t kNoKind = UINT32_MAX;  // a type made by hand, never registered
}  // namespace detail

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& object() const { return *object_; }
  ComponentId id() const { return id_; }
  const TypeInfo& type() const { return *type_; }
  const std::string& TypeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in the hierarchy, and not yet destroyed.
  inline bool IsEnabledInTree() const;  // defined in object.h
  // Whether this is a T (or of a type derived from it). Every component of a registered type has
  // exactly that type, so the answer is worked out once per registered type and T.
  template <class T>
  bool Is() const;

  // Routines belong to this component; they end with it or when its object deactivates.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Delayed and repeating calls of this component's by-name operations (no arguments), counted in
  // scaled game time with the same rule as WaitSeconds.
  void CallLater(std::string_view method, double delaySeconds);
  void CallRepeating(std::string_view method, double delaySeconds, double periodSeconds);
  void CancelCalls();
  void CancelCalls(std::string_view method);
  bool IsCallPending(std::string_view method) const;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnFirstRun() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnTriggerEntered(SceneObject& /*other*/) {}
  virtual void OnDestroyed() {}
  virtual void OnPointerPressed() {}
  virtual void OnPointerReleased() {}
  virtual void OnPointerEntered() {}
  virtual void OnPointerLeft() {}
  virtual void OnClicked() {}

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  ComponentId id_;
  uint32_t kind_ = detail::kNoKind;   // the number of its registered type
  uint32_t orderPlace_ = UINT32_MAX;  // its index in the engine order it was last placed in
  bool enabled_ = true;
  bool created_ = false;          // OnCreated ran
  bool enabledNotified_ = false;  // OnEnabled ran and OnDisabled has not since
  bool firstRunDone_ = false;
  bool firstRunDue_ = false;
  bool destroyPending_ = false;
};

namespace detail {
// Per registered type (by number): 0 not yet asked, 1 a T, -1 not.
template <class T>
std::vector<signed char>& KindAnswers() {
  static auto* answers = new std::vector<signed char>();  // kept to the end: hooks may ask late
  return *answers;
}

// The component as a T, once known to be one: a plain downcast where T is a component type.
template <class T>
T* KindCast(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
bool Component::Is() const {
  if (kind_ == detail::kNoKind) return dynamic_cast<const T*>(this) != nullptr;
  std::vector<signed char>& answers = detail::KindAnswers<T>();
  if (kind_ >= answers.size()) answers.resize(kind_ + 1, 0);
  signed char& answer = answers[kind_];
  if (answer == 0) answer = dynamic_cast<const T*>(this) != nullptr ? 1 : -1;
  return answer > 0;
}

}  // namespace plat
