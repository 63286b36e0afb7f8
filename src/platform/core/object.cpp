/*
 * Implements the hierarchy, activation and transforms of scene objects, and passes component
 * requests for routines and delayed calls on to the engine. Parent and child links are ids
 * resolved through the engine on use, so a destroyed relative reads as null. Only local transforms
 * are stored: world values are worked out along the parent chain on demand, and world setters
 * convert back to local. Each edit stamps the object, which is how caches learn that a pose may
 * have moved. Re-parenting ties these together, since it changes links, scene, pose and activity
 * in one call.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace plat {

// ---- Component ----------------------------------------------------------------------------------

const std::string& Component::TypeName() const {
  return type_->name;
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again sends no notice; otherwise the flag is stored first, so whoever
  // is notified reads the new state.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  engine().NotifyEnabledChanged(*this);
}

void Component::StartRoutine(Routine routine) {
  engine().StartRoutine(*this, std::move(routine));
}
void Component::StopAllRoutines() {
  engine().StopRoutines(*this);
}
void Component::CallLater(std::string_view method, double delaySeconds) {
  engine().AddInvoke(*this, method, delaySeconds, 0, false);
}
void Component::CallRepeating(std::string_view method, double delaySeconds, double periodSeconds) {
  engine().AddInvoke(*this, method, delaySeconds, periodSeconds, true);
}
void Component::CancelCalls() {
  engine().CancelInvokes(*this, std::nullopt);
}
void Component::CancelCalls(std::string_view method) {
  engine().CancelInvokes(*this, method);
}
bool Component::IsCallPending(std::string_view method) const {
  return engine().HasInvoke(*this, method);
}

// ---- SceneObject
// ---------------------------------------------------------------------------------

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
  tag_ = std::move(tag);
  ++tagChanges_;
  // The object is put on the engine's tagged list once, at its first real tag. Going back to the
  // untagged value does not take it off, so readers of the list must still check the tag.
  if (!tagListed_ && tag_ != kUntagged) {
    tagListed_ = true;
    engine().NoteTagged(*this);
  }
}

void SceneObject::SetActiveFlag(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  SceneObject* p = parent();
  // A root counts as having an active parent. Under an inactive parent the result stays false, so
  // only the object's own flag changes and nobody is notified.
  PropagateActive(p ? p->activeInHierarchy_ : true);
}

void SceneObject::PropagateActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // An unchanged result ends the descent, because the children's state depends on this object only
  // through this value.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Engine& e = engine();
  // Parents are told before children on activation, children before parents on deactivation.
  if (now) e.NotifyActiveChanged(*this, true);
  // The walk uses a copy, and resolves each id again, because hooks run by the notices may
  // re-parent or destroy children.
  std::vector<ObjectId> kids = children_;
  for (ObjectId id : kids)
    if (SceneObject* c = e.Resolve(id)) c->PropagateActive(now);
  if (!now) e.NotifyActiveChanged(*this, false);
}

SceneObject* SceneObject::parent() const {
  return engine().Resolve(parent_);
}

SceneObject* SceneObject::Child(size_t index) const {
  return index < children_.size() ? engine().Resolve(children_[index]) : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (ObjectId id : children_)
    if (SceneObject* c = engine().Resolve(id))
      if (c->name_ == name) return c;
  return nullptr;
}

std::vector<SceneObject*> SceneObject::Children() const {
  std::vector<SceneObject*> out;
  for (ObjectId id : children_)
    if (SceneObject* c = engine().Resolve(id)) out.push_back(c);
  return out;
}

SceneObject& SceneObject::Root() {
  SceneObject* o = this;
  while (SceneObject* p = o->parent()) o = p;
  return *o;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent()) return;
  // Refuse cycles: a parent cannot move under its own descendant.
  for (SceneObject* p = newParent; p; p = p->parent())
    if (p == this) return;
  Engine& e = engine();
  // The world pose must be read before the links change, since it is computed through the old
  // parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 scaleBefore = worldScale();
  if (SceneObject* old = parent()) {
    std::erase(old->children_, id_);
  } else {
    std::erase(e.roots_, id_);
  }
  if (newParent) {
    parent_ = newParent->id_;
    newParent->children_.push_back(id_);
  } else {
    parent_ = {};
    e.roots_.push_back(id_);
  }
  // The tree takes the scene of its new root.
  int handle = newParent
                   ? newParent->sceneHandle_
                   : (sceneHandle_ == e.kPersistentScene ? sceneHandle_ : e.ActiveSceneHandle());
  // The whole subtree takes the handle. A persistent object made a root stays persistent, while
  // any other joins the active scene.
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneHandle_ = handle;
    for (ObjectId c : o->children_)
      if (SceneObject* child = e.Resolve(c)) stack.push_back(child);
  }
  // parent_ already names the new parent here, so the setters convert the saved pose into its
  // space. Scale is divided per axis: world 6 under a parent of 2 gives local 3, and a zero parent
  // axis keeps the world value.
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 ps = newParent ? newParent->worldScale() : Vec3{1, 1, 1};
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {safeDiv(scaleBefore.x, ps.x), safeDiv(scaleBefore.y, ps.y),
                   safeDiv(scaleBefore.z, ps.z)};
  }
  // Needed even without keepWorld: the local values are then untouched, but the world pose still
  // moves with the new parent.
  TransformEdited();
  e.MarkOrderDirty();
  // Left to the end because it can run hooks, which must find links, scene and pose already
  // settled.
  PropagateActive(newParent ? newParent->activeInHierarchy_ : true);
}

SceneObject::Pose SceneObject::WorldPose() const {
  // Trees are shallow; a deeper one takes its chain on the heap.
  constexpr size_t kInline = 16;
  const SceneObject* inlineChain[kInline];
  std::vector<const SceneObject*> deepChain;
  size_t n = 0;
  // Collects the chain from this object up to its root, so the root ends at index n - 1.
  for (const SceneObject* o = this; o; o = o->parent(), ++n) {
    if (n < kInline) {
      inlineChain[n] = o;
      continue;
    }
    // Reached first by the 17th object, which copies the 16 inline pointers to the heap so that
    // the chain stays contiguous.
    if (deepChain.empty()) deepChain.assign(inlineChain, inlineChain + kInline);
    deepChain.push_back(o);
  }
  const SceneObject* const* chain = deepChain.empty() ? inlineChain : deepChain.data();
  const SceneObject& root = *chain[n - 1];
  Pose pose{root.localPosition_, root.localRotation_, root.localScale_};
  for (size_t i = n - 1; i-- > 0;) {
    const SceneObject& c = *chain[i];
    // Position comes first because it needs the parent's rotation and scale, which the next two
    // lines overwrite. With an unrotated parent at x = 10 and scale 2, a child at local x = 1
    // lands at 12.
    pose.position = pose.position + pose.rotation * Vec3::Scale(pose.scale, c.localPosition_);
    pose.rotation = (pose.rotation * c.localRotation_).Normalized();
    pose.scale = Vec3::Scale(pose.scale, c.localScale_);
  }
  return pose;
}

Vec3 SceneObject::ChildPosition() const {
  SceneObject* p = parent();
  if (!p) return localPosition_;
  const Pose pose = p->WorldPose();
  return pose.position + pose.rotation * Vec3::Scale(pose.scale, localPosition_);
}

void SceneObject::SetChildPosition(Vec3 pos) {
  SceneObject* p = parent();
  localPosition_ = p ? p->WorldToLocal(pos) : pos;
  TransformEdited();
}

Quat SceneObject::ChildRotation() const {
  SceneObject* p = parent();
  return p ? (p->WorldPose().rotation * localRotation_).Normalized() : localRotation_;
}

void SceneObject::SetChildRotation(Quat q) {
  SceneObject* p = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left. Inverse only
  // negates x, y and z, which is right for unit quaternions, hence the normalizing.
  localRotation_ = (p ? p->rotation().Inverse() * q : q).Normalized();
  TransformEdited();
}

uint64_t SceneObject::LastTransformEdit() const {
  uint64_t last = transformStamp_;
  // A parent's edit moves its children without stamping them, so the newest stamp on the chain
  // counts: own stamp 5 and parent's 9 give 9, and a pose cached at 7 is stale.
  for (SceneObject* p = parent(); p; p = p->parent()) last = std::max(last, p->transformStamp_);
  return last;
}

Vec3 SceneObject::worldScale() const {
  if (!parent_) return localScale_;
  SceneObject* p = parent();
  return p ? Vec3::Scale(p->WorldPose().scale, localScale_) : localScale_;
}

Vec3 SceneObject::LocalToWorld(Vec3 local) const {
  const Pose pose = WorldPose();
  return pose.position + pose.rotation * Vec3::Scale(pose.scale, local);
}

Vec3 SceneObject::WorldToLocal(Vec3 world) const {
  const Pose pose = WorldPose();
  Vec3 d = pose.rotation.Inverse() * (world - pose.position);
  Vec3 s = pose.scale;
  // A zero scale flattens that axis and cannot be undone, so its local coordinate reads as 0;
  // SetParent's helper keeps the value instead.
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void SceneObject::LookAt(Vec3 worldTarget, Vec3 upHint) {
  Vec3 dir = worldTarget - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation is kept.
  if (dir.LengthSquared() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, upHint));
}

void SceneObject::Translate(Vec3 delta, bool worldSpace) {
  // A local delta is turned by the object's rotation but not scaled, so its length in world units
  // is kept.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void SceneObject::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  Quat r = Quat::FromEuler(eulerDegrees);
  // On the left the turn is about the world axes, on the right about the object's own.
  SetRotation(worldSpace ? r * rotation() : rotation() * r);
}

Component* SceneObject::GetByTypeName(std::string_view typeName) const {
  // Components awaiting destruction are still in the list, so they are skipped.
  for (const auto& c : components_)
    if (!c->destroyPending_ && c->TypeName() == typeName) return c.get();
  return nullptr;
}

Component& SceneObject::AddByTypeName(std::string_view typeName) {
  const TypeInfo* info = TypeRegistry::Global().Find(typeName);
  return engine().AddComponent(*this, *info);
}

SceneObject* FollowPath(std::string_view path,
                        const std::function<SceneObject*(std::string_view)>& pickRoot) {
  return FollowPath(path, pickRoot, [](SceneObject& parent, std::string_view name) {
    return parent.FindChild(name);
  });
}

SceneObject* FollowPath(
    std::string_view path, const std::function<SceneObject*(std::string_view)>& pickRoot,
    const std::function<SceneObject*(SceneObject&, std::string_view)>& pickChild) {
  if (path.size() < 2 || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  size_t slash = path.find('/');
  SceneObject* o = pickRoot(path.substr(0, slash));
  // For "/A/B/C", pickRoot gets "A", then pickChild gets "B" and "C"; the last name has no slash
  // after it, which ends the loop. A trailing slash, as in "/A/", asks for a child with an empty
  // name.
  while (o && slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    o = pickChild(*o, path.substr(0, slash));
  }
  return o;
}

}  // namespace plat
