// Scene objects: name, tag, layer, active flag, transform and components in attach order.
// The engine owns every object; code holds ObjectRef handles across frames, never raw pointers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace plat {

// Aligned to a cache line, whose first 64 bytes hold what the frame reads of most objects: the
// active and destroyed flags, the parent and the local transform.
class alignas(64) SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  ObjectId id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  // Raised by every SetTag in the process, so lists of tagged objects know when to look again.
  static uint64_t TagChanges() { return tagChanges_; }
  bool HasTag(std::string_view tag) const { return tag_ == tag; }  // ordinal, case-sensitive
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Activation. Active in the hierarchy: this object and all its parents are active.
  bool activeFlag() const { return activeSelf_; }
  bool activeInTree() const { return activeInHierarchy_; }
  void SetActiveFlag(bool active);
  // Destruction was requested; it completes at the end of the frame.
  bool DestroyPending() const { return destroyPending_; }

  // Hierarchy.
  SceneObject* parent() const;
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const;               // nullptr past the end
  SceneObject* FindChild(std::string_view name) const;  // direct child by name, first match
  std::vector<SceneObject*> Children() const;
  // Re-parents (nullptr: a root of this object's scene). keepWorld keeps the world pose.
  void SetParent(SceneObject* newParent, bool keepWorld = true);
  SceneObject& Root();

  // Transform, local.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    TransformEdited();
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    TransformEdited();
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    TransformEdited();
  }
  Vec3 localEuler() const { return localRotation_.ToEuler(); }
  void SetLocalEuler(Vec3 e) {
    localRotation_ = Quat::FromEuler(e);
    TransformEdited();
  }

  // Change stamps, so a cache of world poses can skip objects that have not moved: every transform
  // edit in the process (local or world setters, re-parenting) raises TransformEdits(), and an
  // object's world pose is unchanged since a moment t if LastTransformEdit() <= t, where t is a
  // value of TransformEdits() read then. LastTransformEdit() covers the object and its parents.
  static uint64_t TransformEdits() { return transformEdits_; }
  uint64_t LastTransformEdit() const;

  // Transform, world. A root's are its local ones.
  Vec3 position() const { return parent_ ? ChildPosition() : localPosition_; }
  void SetPosition(Vec3 p) {
    if (parent_)
      SetChildPosition(p);
    else
      SetLocalPosition(p);
  }
  Quat rotation() const { return parent_ ? ChildRotation() : localRotation_; }
  void SetRotation(Quat q) {
    if (parent_)
      SetChildRotation(q);
    else
      SetLocalRotation(q);
  }
  Vec3 worldEuler() const { return rotation().ToEuler(); }
  void SetWorldEuler(Vec3 e) { SetRotation(Quat::FromEuler(e)); }
  Vec3 worldScale() const;
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 LocalToWorld(Vec3 local) const;
  Vec3 WorldToLocal(Vec3 world) const;
  void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});
  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);

  // Components, in attach order.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* Get() const {
    for (const auto& c : components_)
      if (!c->destroyPending_ && c->Is<T>()) return detail::KindCast<T>(c.get());
    return nullptr;
  }
  Component* GetByTypeName(std::string_view typeName) const;
  template <class T>
  T& Add();
  Component& AddByTypeName(std::string_view typeName);

 private:
  friend class Engine;
  SceneObject() = default;

  void PropagateActive(bool parentActive);
  void TransformEdited() { transformStamp_ = ++transformEdits_; }
  // The world pose, worked out from the root down in one pass with the same arithmetic as the
  // recursive definitions (a parent's pose, then this object's local transform in it).
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  Pose WorldPose() const;
  Vec3 ChildPosition() const;
  Quat ChildRotation() const;
  void SetChildPosition(Vec3 p);
  void SetChildRotation(Quat q);

  // The first cache line.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool tagListed_ = false;  // on the engine's list of objects given a tag
  int layer_ = 0;
  ObjectId parent_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  static inline uint64_t transformEdits_ = 0;
  uint64_t transformStamp_ = ++transformEdits_;

  std::vector<std::unique_ptr<Component>> components_;
  std::vector<ObjectId> children_;
  uint32_t objectPlace_ = UINT32_MAX;  // its index in the engine's object order when last placed
  ObjectId id_;
  int sceneHandle_ = 0;
  size_t orderSlot_ = SIZE_MAX;  // its place among the roots of the engine order, while it is one
  std::string name_;
  static constexpr const char* kUntagged = "Untagged";
  std::string tag_ = kUntagged;
  static inline uint64_t tagChanges_ = 0;
};

// Asked of many components each frame.
inline bool Component::IsEnabledInTree() const {
  return enabled_ && !destroyPending_ && object_->activeInTree();
}

// "/A/B/C": the first name picks a root (pickRoot), the rest are children by name (the first
// child of that name, or pickChild); nullptr when any step is missing.
SceneObject* FollowPath(std::string_view path,
                        const std::function<SceneObject*(std::string_view)>& pickRoot);
SceneObject* FollowPath(
    std::string_view path, const std::function<SceneObject*(std::string_view)>& pickRoot,
    const std::function<SceneObject*(SceneObject&, std::string_view)>& pickChild);

}  // namespace plat
