#include "platform/core/engine.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/log/log.h"
#include "platform/store/store.h"

namespace plat {
namespace {

Engine* gCurrent = nullptr;
constexpr double kWaitEpsilon = 1e-6;  // sums of float frame times land a hair under the target

// One generation counter for the whole process: a handle kept from an earlier engine (a static
// instance field across test engines) never matches a slot of a later one. 0 means "none".
uint32_t NextGeneration() {
  static std::atomic<uint32_t> counter{0};
  uint32_t g = ++counter;
  return g == 0 ? ++counter : g;
}

// A free slot (reused first) or a new one at the end, with a fresh generation.
template <class Slots>
uint32_t TakeSlot(Slots& slots, std::vector<uint32_t>& freeList) {
  uint32_t index;
  if (!freeList.empty()) {
    index = freeList.back();
    freeList.pop_back();
  } else {
    slots.emplace_back();
    index = static_cast<uint32_t>(slots.size() - 1);
  }
  slots[index].generation = NextGeneration();
  return index;
}

}  // namespace

namespace {
std::vector<std::function<void(Engine&)>>& Installers() {
  static std::vector<std::function<void(Engine&)>> list;
  return list;
}
}  // namespace

SystemInstaller::SystemInstaller(std::function<void(Engine&)> install) {
  Installers().push_back(std::move(install));
}

void RunSystemInstallers(Engine& e) {
  for (auto& install : Installers()) install(e);
}

Engine& engine() {
  if (!gCurrent) {
    std::fprintf(stderr, "no engine is running\n");
    std::abort();
  }
  return *gCurrent;
}

bool HasEngine() {
  return gCurrent != nullptr;
}

namespace detail {
SceneObject* ResolveObject(ObjectId id) {
  return gCurrent ? gCurrent->Resolve(id) : nullptr;
}
Component* ResolveComponent(ComponentId id) {
  return gCurrent ? gCurrent->Resolve(id) : nullptr;
}
ObjectId IdOf(const SceneObject& object) {
  return object.id();
}
ComponentId IdOf(const Component& component) {
  return component.id();
}
uint64_t CurrentFrame() {
  return gCurrent ? gCurrent->frameCount() : 0;
}

namespace {
// The registered name, else the C++ name.
std::string NameOf(const std::type_info& type) {
  if (const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(type))) return info->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? plain.get() : type.name();
}
}  // namespace

void ReportWrongComponentType(const Component& found, const std::type_info& wanted) {
  log::EngineError("component reference: " + found.object().name() + "'s " + found.type().name +
                   " is not a " + NameOf(wanted) + "; the reference is left empty");
}

void UnregisteredComponentType(const std::type_info& type) {
  std::fprintf(stderr, "add component: %s is not a registered component type\n",
               NameOf(type).c_str());
  std::abort();
}
}  // namespace detail

Engine::Engine() {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  objects_.emplace_back();  // index 0 is never used, so a zero handle means none
  components_.emplace_back();
}

Engine::~Engine() {
  // Free everything without hooks: the process (or test) is ending.
  for (auto& r : routines_) r.routine.Reset();
  routines_.clear();
  std::vector<ObjectId> roots = roots_;
  for (ObjectId id : roots)
    if (SceneObject* o = Resolve(id)) Discard(*o);
  systemOrder_.clear();
  systemSlots_.clear();
  systems_.clear();
  store_.reset();
  gCurrent = nullptr;
}

// ---- Handles ------------------------------------------------------------------------------------

SceneObject* Engine::Resolve(ObjectId id) const {
  if (!id || id.index >= objects_.size()) return nullptr;
  const ObjectSlot& s = objects_[id.index];
  return s.generation == id.generation ? s.object.get() : nullptr;
}

Component* Engine::Resolve(ComponentId id) const {
  if (!id || id.index >= components_.size()) return nullptr;
  const ComponentSlot& s = components_[id.index];
  return s.generation == id.generation ? s.component : nullptr;
}

// ---- Objects ------------------------------------------------------------------------------------

SceneObject& Engine::NewObject(std::string name, SceneObject* parent, int sceneHandle,
                               bool active) {
  uint32_t index = TakeSlot(objects_, freeObjects_);
  ObjectSlot& slot = objects_[index];
  slot.object.reset(new SceneObject());
  SceneObject& o = *slot.object;
  o.id_ = ObjectId{index, slot.generation};
  o.name_ = std::move(name);
  o.activeSelf_ = active;
  if (parent) {
    o.parent_ = parent->id_;
    o.sceneHandle_ = parent->sceneHandle_;
    parent->children_.push_back(o.id_);
    o.activeInHierarchy_ = active && parent->activeInHierarchy_;
  } else {
    o.sceneHandle_ = sceneHandle;
    roots_.push_back(o.id_);
    o.activeInHierarchy_ = active;
  }
  OrderGrew(o);
  return o;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  return NewObject(std::move(name), parent, active_.handle, true);
}

Component& Engine::AddComponent(SceneObject& object, const TypeInfo& type) {
  assert(type.create && "not a component type");
  std::unique_ptr<Component> c = type.create();
  uint32_t index = TakeSlot(components_, freeComponents_);
  ComponentSlot& slot = components_[index];
  slot.component = c.get();
  c->id_ = ComponentId{index, slot.generation};
  c->object_ = &object;
  c->type_ = &type;
  Component& ref = *c;
  ref.kind_ = type.kind;
  object.components_.push_back(std::move(c));
  OrderGrew(object);
  // Objects still being loaded get their hooks from Awaken once the whole scene exists.
  if (object.activeInHierarchy_ && !loading_) Wake(ref);
  return ref;
}

void Engine::Wake(Component& c) {
  if (c.destroyPending_) return;
  if (!c.created_) {
    c.created_ = true;
    c.OnCreated();
  }
  if (c.enabled_ && !c.enabledNotified_ && c.object_->activeInHierarchy_ && !c.destroyPending_) {
    c.enabledNotified_ = true;
    if (!c.firstRunDone_ && !c.firstRunDue_) MarkFirstRunDue(c);
    c.OnEnabled();
  }
}

void Engine::MarkFirstRunDue(Component& c) {
  if (!c.type_->firstRuns && !c.type_->framed && !c.type_->afterFramed) {
    // No step of its own would ever see it: its first run would only mark it run.
    c.firstRunDone_ = true;
    return;
  }
  c.firstRunDue_ = true;
  dueFirstRuns_.push_back(c.id_);
  // One never placed is not in the list the step walks; one that is may come later in it.
  if (inFirstRunStep_ && c.orderPlace_ != UINT32_MAX) dueDuringStep_ = true;
}

void Engine::Sleep(Component& c) {
  if (c.enabledNotified_) {
    c.enabledNotified_ = false;
    c.OnDisabled();
  }
}

void Engine::Awaken(const std::vector<SceneObject*>& roots) {
  std::vector<Component*> list;
  for (SceneObject* r : roots) CollectOrder(*r, list);
  std::vector<ComponentId> ids;
  ids.reserve(list.size());
  for (Component* c : list) ids.push_back(c->id_);
  for (ComponentId id : ids)
    if (Component* c = Resolve(id))
      if (c->object_->activeInHierarchy_) Wake(*c);
}

void Engine::NotifyActiveChanged(SceneObject& object, bool nowActive) {
  // Components of this object only; SceneObject walks the subtree.
  std::vector<ComponentId> ids;
  for (auto& c : object.components_) ids.push_back(c->id_);
  for (ComponentId id : ids) {
    Component* c = Resolve(id);
    if (!c) continue;
    if (nowActive) {
      Wake(*c);
    } else {
      Sleep(*c);
      StopRoutines(*c);
    }
  }
}

void Engine::NotifyEnabledChanged(Component& c) {
  if (!c.object_->activeInHierarchy_) return;
  if (c.enabled_)
    Wake(c);
  else
    Sleep(c);
}

void Engine::Destroy(SceneObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingDestroyObjects_.push_back(object.id_);
}

void Engine::Destroy(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  pendingDestroyComponents_.push_back(component.id_);
}

void Engine::MarkPersistent(SceneObject& object) {
  SceneObject& root = object.Root();
  if (root.sceneHandle_ == kPersistentScene) return;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneHandle_ = kPersistentScene;
    for (ObjectId c : o->children_)
      if (SceneObject* child = Resolve(c)) stack.push_back(child);
  }
  orderDirty_ = true;
}

bool Engine::IsPersistent(const SceneObject& object) const {
  return object.sceneHandle_ == kPersistentScene;
}

std::vector<SceneObject*> Engine::Roots() const {
  std::vector<SceneObject*> out;
  for (int pass = 0; pass < 2; ++pass) {
    int handle = pass == 0 ? kPersistentScene : active_.handle;
    for (ObjectId id : roots_)
      if (SceneObject* o = Resolve(id))
        if (o->sceneHandle_ == handle) out.push_back(o);
  }
  return out;
}

void Engine::CollectOrder(SceneObject& object, std::vector<Component*>& out,
                          std::vector<SceneObject*>* objects) {
  if (objects) {
    object.objectPlace_ = static_cast<uint32_t>(objects->size());
    objects->push_back(&object);
  }
  for (auto& c : object.components_) out.push_back(c.get());
  for (ObjectId id : object.children_)
    if (SceneObject* child = Resolve(id)) CollectOrder(*child, out, objects);
}

void Engine::AppendRoot(SceneObject& root, std::vector<Component*>& out) {
  root.orderSlot_ = rootSpans_.size();
  const size_t first = out.size();
  rootSpans_.push_back(RootSpan{&root, first, orderedObjects_.size()});
  CollectOrder(root, out, &orderedObjects_);
  for (size_t i = first; i < out.size(); ++i) out[i]->orderPlace_ = static_cast<uint32_t>(i);
}

void Engine::RebuildOrder() {
  // A fresh list: a frame step may still be walking the old one.
  auto fresh = std::make_shared<std::vector<Component*>>();
  fresh->reserve(ordered_->size());
  orderedObjects_.clear();
  rootSpans_.clear();
  for (SceneObject* root : Roots()) AppendRoot(*root, *fresh);
  ordered_ = std::move(fresh);
  rootsSeen_ = roots_.size();
  orderDirty_ = false;
  orderGrewFrom_ = kNoGrowth;
  rebuildVersion_ = ++orderVersion_;
  extensions_.clear();
}

// Only objects and components were added since the order was taken: everything before the first
// root that gained some stays, and the trees from that root on (new roots last) are walked again.
void Engine::ExtendOrder() {
  const size_t from = orderGrewFrom_;
  OrderPrefix keep{ordered_->size(), orderedObjects_.size()};
  if (from < rootSpans_.size())
    keep = {rootSpans_[from].firstComponent, rootSpans_[from].firstObject};
  std::vector<SceneObject*> again;
  for (size_t i = from; i < rootSpans_.size(); ++i) again.push_back(rootSpans_[i].root);
  for (size_t i = rootsSeen_; i < roots_.size(); ++i)
    if (SceneObject* r = Resolve(roots_[i]))
      if (r->sceneHandle_ == active_.handle) again.push_back(r);
  rootSpans_.resize(std::min(from, rootSpans_.size()));
  orderedObjects_.resize(keep.objects);
  // Whoever holds the list (a frame step walking it) keeps it as it was.
  if (ordered_.use_count() > 1)
    ordered_ = std::make_shared<std::vector<Component*>>(
        ordered_->begin(), ordered_->begin() + static_cast<std::ptrdiff_t>(keep.components));
  else
    ordered_->resize(keep.components);
  for (SceneObject* r : again) AppendRoot(*r, *ordered_);
  rootsSeen_ = roots_.size();
  orderGrewFrom_ = kNoGrowth;
  ++orderVersion_;
  extensions_.push_back(keep);
}

void Engine::UpdateOrder() {
  // A long run of extensions without a rebuild makes lists that are rarely asked for slow to
  // bring up to date; past this many a rebuild is as cheap.
  constexpr size_t kMaxExtensions = 1024;
  if (orderDirty_ || extensions_.size() >= kMaxExtensions)
    RebuildOrder();
  else if (orderGrewFrom_ != kNoGrowth)
    ExtendOrder();
}

void Engine::NoteGrowth(SceneObject& object) {
  SceneObject* root = &object;
  while (SceneObject* p = Resolve(root->parent_)) root = p;
  size_t slot = root->orderSlot_;
  if (slot >= rootSpans_.size() || rootSpans_[slot].root != root) {
    // Not a root of the order: a new root, which goes last if it is in the active scene.
    if (root->sceneHandle_ != active_.handle) {
      orderDirty_ = true;
      return;
    }
    slot = rootSpans_.size();
  }
  orderGrewFrom_ = std::min(orderGrewFrom_, slot);
}

Engine::OrderPrefix Engine::UnchangedSince(uint64_t version) const {
  if (version < rebuildVersion_) return {};
  OrderPrefix same{ordered_->size(), orderedObjects_.size()};
  for (size_t i = version - rebuildVersion_; i < extensions_.size(); ++i) {
    same.components = std::min(same.components, extensions_[i].components);
    same.objects = std::min(same.objects, extensions_[i].objects);
  }
  return same;
}

const std::vector<Component*>& Engine::AllComponents() {
  UpdateOrder();
  return *ordered_;
}

std::shared_ptr<const std::vector<Component*>> Engine::OrderSnapshot() {
  UpdateOrder();
  return ordered_;
}

size_t Engine::NewSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

size_t Engine::NewListSlot() {
  static size_t next = 0;
  return next++;
}

Engine::KeptList<Component>& Engine::TypeList(size_t slot) {
  UpdateOrder();
  if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
  return typeLists_[slot];
}

std::vector<Component*> Engine::FindAllByTypeName(std::string_view typeName, bool includeInactive) {
  std::vector<Component*> out;
  for (Component* c : AllComponents())
    if (Usable(c, includeInactive) && c->type_->name == typeName) out.push_back(c);
  return out;
}

SceneObject* Engine::FindTagged(std::string_view tag) {
  UpdateOrder();
  auto it = tagLists_.find(tag);
  if (it == tagLists_.end()) it = tagLists_.emplace(std::string(tag), TagList{}).first;
  TagList& list = it->second;
  if (list.version != orderVersion_ || list.tagChanges != SceneObject::TagChanges()) {
    if (tag == SceneObject::kUntagged) {
      // A tag set anywhere may change any place of the list.
      size_t same =
          list.tagChanges == SceneObject::TagChanges() ? UnchangedSince(list.version).objects : 0;
      list.Refresh(orderedObjects_, same,
                   [tag](const SceneObject* o, size_t) { return o->tag_ == tag; });
    } else {
      TakeTaggedList(list, tag);
    }
    list.version = orderVersion_;
    list.tagChanges = SceneObject::TagChanges();
  }
  for (SceneObject* o : list.items)
    if (o->activeInHierarchy_ && !o->destroyPending_) return o;
  return nullptr;
}

void Engine::NoteTagged(SceneObject& object) {
  // Spawned and destroyed by the thousand with no look for a tag in between, the list would grow.
  if (taggedObjects_.size() >= 2 * taggedKept_ + 64) {
    std::erase_if(taggedObjects_, [this](ObjectId id) { return !Resolve(id); });
    taggedKept_ = taggedObjects_.size();
  }
  taggedObjects_.push_back(object.id());
}

// The objects of the order with that tag, in its order, from the objects ever given a tag; those
// gone or back to the default tag leave that list.
void Engine::TakeTaggedList(TagList& list, std::string_view tag) {
  std::vector<std::pair<uint32_t, SceneObject*>> found;
  std::erase_if(taggedObjects_, [&](ObjectId id) {
    SceneObject* o = Resolve(id);
    if (!o) return true;
    if (o->tag_ == SceneObject::kUntagged) {
      o->tagListed_ = false;
      return true;
    }
    const uint32_t place = o->objectPlace_;
    if (o->tag_ == tag && place < orderedObjects_.size() && orderedObjects_[place] == o)
      found.emplace_back(place, o);
    return false;
  });
  taggedKept_ = taggedObjects_.size();
  std::sort(found.begin(), found.end());
  list.items.clear();
  list.places.clear();
  for (const auto& [place, o] : found) {
    list.items.push_back(o);
    list.places.push_back(place);
  }
}

SceneObject* Engine::FindByPath(std::string_view path) const {
  return FollowPath(path, [this](std::string_view first) -> SceneObject* {
    for (SceneObject* r : Roots())
      if (r->name() == first) return r;
    return nullptr;
  });
}

void Engine::ReleaseObjectSlot(SceneObject& object) {
  for (EngineSystem* s : systemOrder_) s->OnObjectRemoved(object);
  ObjectId id = object.id_;
  ObjectSlot& slot = objects_[id.index];
  slot.generation = NextGeneration();
  std::unique_ptr<SceneObject> dead = std::move(slot.object);
  freeObjects_.push_back(id.index);
}

void Engine::ReleaseComponentSlot(const Component& c) {
  ComponentSlot& slot = components_[c.id_.index];
  slot.generation = NextGeneration();
  slot.component = nullptr;
  freeComponents_.push_back(c.id_.index);
}

void Engine::RemoveComponentNow(Component& c) {
  Sleep(c);
  StopRoutines(c);
  CancelInvokes(c, std::nullopt);
  if (c.created_) c.OnDestroyed();
  ReleaseComponentSlot(c);
  SceneObject& o = *c.object_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
  orderDirty_ = true;
}

// Out of its parent's children or the roots, then its slot is freed. A root's entry is left for a
// sweep once stale entries are half the list: removing each at once made taking down a scene of N
// roots cost N^2. Every reader of the roots resolves its ids, so a stale one reads as absent.
void Engine::Unlink(SceneObject& object) {
  SceneObject* parent = Resolve(object.parent_);
  if (parent) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object.id_), siblings.end());
  }
  ReleaseObjectSlot(object);
  orderDirty_ = true;
  if (!parent && ++staleRoots_ > roots_.size() / 2) {
    std::erase_if(roots_, [this](ObjectId id) { return !Resolve(id); });
    staleRoots_ = 0;
  }
}

void Engine::DestroyTreeNow(SceneObject& object) {
  // Children first, so each component's hooks still see its parents.
  std::vector<ObjectId> children = object.children_;
  for (ObjectId id : children)
    if (SceneObject* child = Resolve(id)) DestroyTreeNow(*child);
  std::vector<ComponentId> comps;
  for (auto& c : object.components_) comps.push_back(c->id_);
  for (ComponentId id : comps)
    if (Component* c = Resolve(id)) RemoveComponentNow(*c);
  Unlink(object);
}

void Engine::Discard(SceneObject& object) {
  std::vector<ObjectId> children = object.children_;
  for (ObjectId id : children)
    if (SceneObject* child = Resolve(id)) Discard(*child);
  for (auto& c : object.components_) {
    StopRoutines(*c);
    CancelInvokes(*c, std::nullopt);
    ReleaseComponentSlot(*c);
  }
  object.components_.clear();
  Unlink(object);
}

void Engine::FlushDestroyed() {
  // Destroying may mark more (OnDestroyed hooks); loop until quiet.
  while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
    std::vector<ComponentId> comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (ComponentId id : comps)
      if (Component* c = Resolve(id)) RemoveComponentNow(*c);
    std::vector<ObjectId> objs = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    for (ObjectId id : objs)
      if (SceneObject* o = Resolve(id)) DestroyTreeNow(*o);
  }
}

// ---- Routines and invokes -----------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, Routine routine) {
  if (routine.Done()) return;  // ran to its end inside the starting call
  if (owner.destroyPending_ || !owner.object_->activeInHierarchy_) return;
  routines_.push_back(RoutineSlot{owner.id_, std::move(routine)});
}

void Engine::StopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == owner.id_) {
      r.owner = {};
      // A routine that stops itself (deactivating its own object) is still running: its frame is
      // freed once it reaches its next wait, never from inside itself.
      if (r.routine.handle() != running_) r.routine.Reset();
    }
}

void Engine::ResumeRoutine(size_t index) {
  auto h = routines_[index].routine.handle();
  h.promise().wait = WaitKind::None;
  h.promise().until = nullptr;
  std::coroutine_handle<> outer = std::exchange(running_, h);
  h.resume();  // may start routines (push_back): do not hold references across
  running_ = outer;
  if (index < routines_.size() && (routines_[index].routine.Done() || !routines_[index].owner)) {
    routines_[index].routine.Reset();
    routines_[index].owner = {};
  }
}

void Engine::RunRoutineStep() {
  double sdt = dt_ * timeScale_;
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].owner || !Resolve(routines_[i].owner)) continue;
    auto& p = routines_[i].routine.handle().promise();
    if (p.waitFrame >= frame_) continue;  // began this frame
    bool due = false;
    switch (p.wait) {
      case WaitKind::Seconds:
        p.waited += sdt;
        due = p.waited + kWaitEpsilon >= p.waitSeconds;
        break;
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::Until:
        due = !p.until || p.until();
        break;
      default:
        break;
    }
    if (due) ResumeRoutine(i);
  }
}

void Engine::RunEndOfFrameRoutines() {
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].owner || !Resolve(routines_[i].owner)) continue;
    auto& p = routines_[i].routine.handle().promise();
    if (p.wait == WaitKind::EndOfFrame && p.waitFrame <= frame_) ResumeRoutine(i);
  }
  std::erase_if(routines_, [](const RoutineSlot& r) { return !r.owner; });
}

void Engine::AddInvoke(Component& owner, std::string_view method, double delay, double period,
                       bool repeating) {
  if (!owner.type_->FindOp(method, 0)) {
    log::EngineError("invoke: " + owner.type_->name + " has no operation " + std::string(method) +
                     " without arguments");
    return;
  }
  InvokeSlot s;
  s.owner = owner.id_;
  s.method = std::string(method);
  s.nextDue = delay < 0 ? 0 : delay;
  s.period = period;
  s.repeating = repeating;
  s.startFrame = frame_;
  invokes_.push_back(std::move(s));
}

void Engine::CancelInvokes(const Component& owner, std::optional<std::string_view> method) {
  for (auto& s : invokes_)
    if (s.owner == owner.id_ && (!method || s.method == *method)) s.cancelled = true;
}

bool Engine::HasInvoke(const Component& owner, std::string_view method) const {
  for (const auto& s : invokes_)
    if (!s.cancelled && s.owner == owner.id_ && s.method == method) return true;
  return false;
}

void Engine::RunInvokeStep() {
  double sdt = dt_ * timeScale_;
  size_t count = invokes_.size();
  for (size_t i = 0; i < count; ++i) {
    if (invokes_[i].cancelled || invokes_[i].startFrame >= frame_) continue;
    Component* c = Resolve(invokes_[i].owner);
    if (!c) {
      invokes_[i].cancelled = true;
      continue;
    }
    invokes_[i].elapsed += sdt;
    // One call a frame at most, as a frame is the finest grain the game sees.
    if (invokes_[i].elapsed + kWaitEpsilon < invokes_[i].nextDue) continue;
    if (invokes_[i].repeating && invokes_[i].period > 0)
      invokes_[i].nextDue += invokes_[i].period;
    else
      invokes_[i].cancelled = true;
    std::string method = invokes_[i].method;  // the call may add invokes
    const OpInfo* op = c->type_->FindOp(method, 0);
    if (op) {
      CallResult r = op->call(c->type_->self(c), {});
      if (!r.ok) log::EngineError("invoke " + method + ": " + r.error);
    }
  }
  std::erase_if(invokes_, [](const InvokeSlot& s) { return s.cancelled; });
}

// ---- Frame
// ----------------------------------------------------------------------------------------

// As a walk of the whole order would: the due components of the order as it stands, in its
// order, each if it is enabled in the tree when its turn comes. Components added during the step
// wait for the next frame.
void Engine::RunFirstRunStep() {
  if (dueFirstRuns_.empty()) return;
  const auto list = OrderSnapshot();
  const std::vector<Component*>& order = *list;
  // Fresh components, rarely in cache: found first, each asked for at once, then read.
  std::vector<Component*> due;
  due.reserve(dueFirstRuns_.size());
  for (ComponentId id : dueFirstRuns_)
    if (Component* c = Resolve(id)) {
      __builtin_prefetch(c);
      due.push_back(c);
    }
  std::vector<uint32_t> places;
  for (Component* c : due) {
    if (c->firstRunDue_ && c->orderPlace_ < order.size() && order[c->orderPlace_] == c) {
      __builtin_prefetch(c->object_);
      places.push_back(c->orderPlace_);
    }
  }
  if (!places.empty()) {
    inFirstRunStep_ = true;
    dueDuringStep_ = false;
    // In order of place, by a bit per place from the first on: no sort, and no walk over the
    // components between them.
    const uint32_t lo = *std::min_element(places.begin(), places.end());
    std::vector<uint64_t> bits((order.size() - lo + 63) / 64, 0);
    for (uint32_t p : places) bits[(p - lo) / 64] |= uint64_t{1} << ((p - lo) % 64);
    bool walkedToTheEnd = false;
    for (size_t w = 0; w < bits.size() && !walkedToTheEnd; ++w)
      for (uint64_t word = bits[w]; word && !walkedToTheEnd; word &= word - 1) {
        const size_t place = lo + w * 64 + static_cast<size_t>(std::countr_zero(word));
        walkedToTheEnd = RunFirstRuns(order, place, place + 1);
      }
    inFirstRunStep_ = false;
  }
  std::erase_if(dueFirstRuns_, [this](ComponentId id) {
    Component* c = Resolve(id);
    return !c || !c->firstRunDue_;
  });
}

// order[from, to) as the whole walk does it; once a first run has made another component due,
// which may come later, on to the end of the order (true then).
bool Engine::RunFirstRuns(const std::vector<Component*>& order, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    Component* c = order[i];
    if (!c->firstRunDue_ || !EnabledInTree(*c)) continue;
    c->firstRunDue_ = false;
    c->firstRunDone_ = true;
    c->OnFirstRun();
    if (dueDuringStep_) to = order.size();
  }
  return dueDuringStep_;
}

void Engine::WalkStep(const std::vector<Component*>& members, void (Component::*step)()) {
  // The members lie all over the heap and each is read once a frame: asking for the ones a few
  // places ahead overlaps their cache misses.
  constexpr size_t kAhead = 8;
  const size_t n = members.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(members[i + kAhead]);
    Component* c = members[i];
    if (c->firstRunDone_ && EnabledInTree(*c)) (c->*step)();
  }
}

const std::vector<uint32_t>& Engine::OrderKinds() {
  if (orderKindsVersion_ != orderVersion_) {
    const std::vector<Component*>& order = *ordered_;
    const size_t same = std::min(UnchangedSince(orderKindsVersion_).components, orderKinds_.size());
    orderKinds_.resize(same);
    for (size_t i = same; i < order.size(); ++i) orderKinds_.push_back(order[i]->kind_);
    orderKindsVersion_ = orderVersion_;
  }
  return orderKinds_;
}

const std::vector<Component*>& Engine::StepMembers(KeptList<Component>& list,
                                                   bool TypeInfo::*step) {
  UpdateOrder();
  if (list.version != orderVersion_) {
    // By kind, as Members does: a registered type's members share its TypeInfo.
    const std::vector<uint32_t>& kinds = OrderKinds();
    list.Refresh(*ordered_, UnchangedSince(list.version).components,
                 [&](const Component* c, size_t place) {
                   const uint32_t k = kinds[place];
                   if (k == detail::kNoKind) return c->type_->*step;
                   if (k >= kindTypes_.size()) kindTypes_.resize(k + 1, nullptr);
                   if (!kindTypes_[k]) kindTypes_[k] = c->type_;
                   return kindTypes_[k]->*step;
                 });
    list.version = orderVersion_;
  }
  return list.items;
}

void Engine::RunFrame(double dt) {
  ++frame_;
  dt_ = dt < 0 ? 0 : dt;
  realTime_ += dt_;
  scaledTime_ += dt_ * timeScale_;
  clock::Advance(dt_);

  for (EngineSystem* s : systemOrder_) s->BeginFrame();  // 1
  for (EngineSystem* s : systemOrder_) s->ReadInput();   // 2
  RunFirstRunStep();                                     // 3
  float sdt = scaledFrameTime();
  if (sdt > 0)
    for (EngineSystem* s : systemOrder_) s->StepPhysics(sdt);  // 4
  // Only types with a step of their own are called; only this function refreshes these lists, so
  // they stay as they are while walked. Components added during the step wait for their first
  // run; removed ones are only pending.
  WalkStep(StepMembers(framedList_, &TypeInfo::framed), &Component::OnFrame);  // 5
  RunRoutineStep();                                                            // 6
  RunInvokeStep();
  for (EngineSystem* s : systemOrder_) s->StepNavigation(scaledFrameTime());                  // 7
  WalkStep(StepMembers(afterFramedList_, &TypeInfo::afterFramed), &Component::OnAfterFrame);  // 8
  for (EngineSystem* s : systemOrder_) s->Present(frameTime());                               // 9
  RunEndOfFrameRoutines();                                                                    // 10
  FlushDestroyed();
  if (pendingLoad_) {
    SceneEntry entry = *pendingLoad_;
    pendingLoad_.reset();
    PerformLoad(entry);
  }
  for (EngineSystem* s : systemOrder_) s->EndFrame();
}

// ---- Scenes
// -----------------------------------------------------------------------------------------

void Engine::RequestSceneLoad(int buildIndex) {
  if (const SceneEntry* e = build_.ByIndex(buildIndex)) {
    pendingLoad_ = *e;
  } else {
    log::EngineError("load scene: no scene with build index " + std::to_string(buildIndex));
  }
}

void Engine::RequestSceneLoad(std::string_view name) {
  if (const SceneEntry* e = build_.ByName(name)) {
    pendingLoad_ = *e;
  } else {
    log::EngineError("load scene: no scene named \"" + std::string(name) + "\" in the build");
  }
}

bool Engine::UseBuildList(const std::string& file, std::string& error) {
  BuildList list;
  if (!BuildList::Load(file, list, error)) return false;
  build_ = std::move(list);
  return true;
}

bool Engine::LoadSceneAtOnce(int buildIndex) {
  const SceneEntry* e = build_.ByIndex(buildIndex);
  if (!e) {
    loadError_ = "load scene: no scene with build index " + std::to_string(buildIndex);
    log::EngineError(*loadError_);
    return false;
  }
  SceneEntry copy = *e;
  return PerformLoad(copy);
}

bool Engine::LoadSceneAtOnce(std::string_view name) {
  const SceneEntry* e = build_.ByName(name);
  if (!e) {
    loadError_ = "load scene: no scene named \"" + std::string(name) + "\" in the build";
    log::EngineError(*loadError_);
    return false;
  }
  SceneEntry copy = *e;
  return PerformLoad(copy);
}

std::optional<std::string> Engine::TakeLoadError() {
  return std::exchange(loadError_, std::nullopt);
}

Store& Engine::store() {
  if (!store_) {
    // No store was configured (unit tests): a private one in a fresh temporary folder.
    static std::atomic<unsigned> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("toyhunt-store-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                std::to_string(counter++));
    store_ = Store::Open(dir);
  }
  return *store_;
}

void Engine::SetStore(std::unique_ptr<Store> store) {
  store_ = std::move(store);
}

}  // namespace plat
