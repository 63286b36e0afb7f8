// "The instance" of a component type, a process-wide field that a class keeps for others to reach
// it (gamemanager::instance, UiManager::instance ...). A handle underneath: a holder that is gone
// reads as empty. Each class picks its rule for taking the slot; the holder releases it when
// destroyed, so a later engine in the same process never resolves it.
#pragma once

#include "platform/core/handle.h"

namespace plat {

template <class T>
class InstanceSlot {
 public:
  T* get() const { return ref_.get(); }
  T* operator->() const { return ref_.get(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }
  bool Holds(const T& c) const { return ref_.get() == &c; }

  // The newest holder wins.
  void Take(T& c) { ref_ = &c; }
  // Taken only while empty or its holder is gone; true when taken.
  bool TakeIfFree(T& c) {
    if (ref_) return false;
    ref_ = &c;
    return true;
  }
  void Release(const T& c) {
    if (ref_.id() == c.id()) ref_ = {};
  }

 private:
  Ref<T> ref_;
};

}  // namespace plat
