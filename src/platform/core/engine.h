// The engine: owns the scenes, their objects and components, runs the frame (order in
// component.h), keeps time, routines and invokes, and hosts the facilities (store, host bridge,
// physics, audio ...) as systems. One engine runs at a time; engine() reaches it.
#pragma once

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace plat {

class Store;

// A facility that takes part in the frame. Each hook is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}                        // step 1 (host messages, web completions)
  virtual void ReadInput() {}                         // step 2
  virtual void StepPhysics(float /*scaledDt*/) {}     // step 4; not called while scaled dt is 0
  virtual void StepNavigation(float /*scaledDt*/) {}  // step 7
  virtual void Present(float /*dt*/) {}               // step 9
  virtual void EndFrame() {}                          // after step 10
  virtual void OnObjectRemoved(SceneObject& /*object*/) {}  // just before an object is freed
};

struct SceneEntry {
  std::string name;
  std::string file;     // full path of the scene file
  int buildIndex = -1;  // -1: reached by name only
};

// The build list: scenes in build order (indexed from 0) and scenes reached by name only.
struct BuildList {
  std::vector<SceneEntry> indexed;
  std::vector<SceneEntry> named;
  std::string file;

  static bool Load(const std::string& path, BuildList& out, std::string& error);
  const SceneEntry* ByIndex(int index) const;
  const SceneEntry* ByName(std::string_view name) const;  // indexed scenes first
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- Scenes -------------------------------------------------------------------------------
  void SetBuildList(BuildList list) { build_ = std::move(list); }
  // Reads a build list file and uses it; false with the reason when the file is bad.
  bool UseBuildList(const std::string& file, std::string& error);
  const BuildList& buildList() const { return build_; }
  // Requests take effect at the end of the frame; the last request of a frame wins.
  void RequestSceneLoad(int buildIndex);
  void RequestSceneLoad(std::string_view name);
  // Loads at once (start-up, tests). False on a bad scene: the error line is written, the current
  // scene stays.
  bool LoadSceneAtOnce(int buildIndex);
  bool LoadSceneAtOnce(std::string_view name);
  int ActiveSceneIndex() const { return active_.buildIndex; }
  const std::string& ActiveSceneName() const { return active_.name; }
  int BuildSceneCount() const { return static_cast<int>(build_.indexed.size()); }
  // The last scene-load error since it was taken (the driver stops on it).
  std::optional<std::string> TakeLoadError();
  uint64_t SceneLoadCount() const { return sceneLoads_; }
  // The player asked to leave the app: the window or headless loop ends after this frame. A
  // driver script goes on, so a test can look at what happened before.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // ---- Objects ------------------------------------------------------------------------------
  // A new active object, root of the active scene unless a parent is given.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template at a world position and rotation, as a child of parent (or a root).
  SceneObject* CopyTemplate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                            SceneObject* parent = nullptr);
  // Marks for destruction at the end of the frame (with all children).
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  // The object's whole tree moves to the process-lifetime scene and survives scene loads.
  void MarkPersistent(SceneObject& object);
  bool IsPersistent(const SceneObject& object) const;

  // Root objects in engine order: the process-lifetime scene first, then the active scene.
  std::vector<SceneObject*> Roots() const;
  // Every live component in engine order (roots in order, depth-first in child order, components
  // in attach order), active or not.
  const std::vector<Component*>& AllComponents();
  // The same list, shared with whoever walks it (the frame steps), so a rebuild during a walk
  // leaves the walked list alone instead of copying it every step. A new list after every
  // change to the tree while one is held: holding one and comparing tells whether the order
  // changed.
  std::shared_ptr<const std::vector<Component*>> OrderSnapshot();
  SceneObject* FindTagged(std::string_view tag);  // first active object with that tag
  // "/A/B/C": object names from a root of any loaded scene, active or not; nullptr when absent.
  SceneObject* FindByPath(std::string_view path) const;
  // Both in engine order, from a list per type kept across changes to the scene tree (after an
  // addition only what was added is looked through).
  template <class T>
  T* FindFirst(bool includeInactive = false) {
    for (Component* c : Members<T>())
      if (Usable(c, includeInactive)) return detail::KindCast<T>(c);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : Members<T>())
      if (Usable(c, includeInactive)) out.push_back(detail::KindCast<T>(c));
    return out;
  }
  // The first of FindAll's answers for which `match` holds, without collecting the others.
  template <class T, class Match>
  T* FindFirstWhere(Match match, bool includeInactive = false) {
    for (Component* c : Members<T>())
      if (Usable(c, includeInactive))
        if (T* t = detail::KindCast<T>(c); match(*t)) return t;
    return nullptr;
  }
  std::vector<Component*> FindAllByTypeName(std::string_view typeName, bool includeInactive);

  SceneObject* Resolve(ObjectId id) const;
  Component* Resolve(ComponentId id) const;

  // ---- Time ---------------------------------------------------------------------------------
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  float frameTime() const { return static_cast<float>(dt_); }
  float scaledFrameTime() const { return static_cast<float>(dt_ * timeScale_); }
  double realTime() const { return realTime_; }
  double scaledTime() const { return scaledTime_; }
  uint64_t frameCount() const { return frame_; }

  // Runs one frame of `dt` real seconds.
  void RunFrame(double dt);

  // ---- Facilities ---------------------------------------------------------------------------
  Store& store();
  void SetStore(std::unique_ptr<Store> store);
  // Asked many times a frame (every agent's calls reach the navigation system): a number per
  // system type indexes a table, where hashing the type's name cost more than most callers.
  template <class S>
  S* system() const {
    const size_t slot = SystemSlot<S>();
    return slot < systemSlots_.size() ? static_cast<S*>(systemSlots_[slot]) : nullptr;
  }
  template <class S>
  S& AddSystem(std::unique_ptr<S> s) {
    S& ref = *s;
    systemOrder_.push_back(s.get());
    const size_t slot = SystemSlot<S>();
    if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
    systemSlots_[slot] = s.get();
    systems_[std::type_index(typeid(S))] = std::move(s);
    return ref;
  }

  // ---- Used by components and the scene loader --------------------------------------------------
  Component& AddComponent(SceneObject& object, const TypeInfo& type);
  void StartRoutine(Component& owner, Routine routine);
  void StopRoutines(const Component& owner);
  void AddInvoke(Component& owner, std::string_view method, double delay, double period,
                 bool repeating);
  void CancelInvokes(const Component& owner, std::optional<std::string_view> method);
  bool HasInvoke(const Component& owner, std::string_view method) const;
  void NotifyActiveChanged(SceneObject& object, bool nowActive);
  void NotifyEnabledChanged(Component& component);
  void MarkOrderDirty() { orderDirty_ = true; }
  void NoteTagged(SceneObject& object);
  int ActiveSceneHandle() const { return active_.handle; }
  int PersistentSceneHandle() const { return kPersistentScene; }
  int NewSceneHandle() { return nextSceneHandle_++; }
  // Objects without hooks yet (the loader's first phase).
  SceneObject& NewObject(std::string name, SceneObject* parent, int sceneHandle, bool active);
  // Runs created/enabled for the components of these objects (trees) that are active.
  void Awaken(const std::vector<SceneObject*>& roots);
  // Frees objects at once without hooks (a failed load's partial objects).
  void Discard(SceneObject& object);
  void SetLoading(bool loading) { loading_ = loading; }

  static constexpr int kPersistentScene = 1;

 private:
  struct ObjectSlot {
    std::unique_ptr<SceneObject> object;
    uint32_t generation = 1;
  };
  struct ComponentSlot {
    Component* component = nullptr;
    uint32_t generation = 1;
  };
  struct RoutineSlot {
    ComponentId owner;
    Routine routine;
  };
  struct InvokeSlot {
    ComponentId owner;
    std::string method;
    double nextDue = 0;
    double period = 0;
    double elapsed = 0;
    uint64_t startFrame = 0;
    bool repeating = false;
    bool cancelled = false;
  };
  struct ActiveScene {
    int handle = 0;
    int buildIndex = -1;
    std::string name;
  };

  static size_t NewSystemSlot();
  template <class S>
  static size_t SystemSlot() {
    static const size_t slot = NewSystemSlot();
    return slot;
  }
  // Each type asked for has a number for the process, its place in typeLists_.
  static size_t NewListSlot();
  template <class T>
  static size_t ListSlot() {
    static const size_t slot = NewListSlot();
    return slot;
  }
  // Every component of the type (and of types derived from it) in engine order, active or not.
  template <class T>
  const std::vector<Component*>& Members() {
    KeptList<Component>& list = TypeList(ListSlot<T>());
    if (list.version != orderVersion_) {
      // By the kinds of the order's members where their answers are known: the members
      // themselves, thousands of them fresh after a spawn, stay out of the cache.
      const std::vector<uint32_t>& kinds = OrderKinds();
      const std::vector<signed char>& answers = detail::KindAnswers<T>();
      list.Refresh(*ordered_, UnchangedSince(list.version).components,
                   [&](const Component* c, size_t place) {
                     const uint32_t k = kinds[place];
                     return k < answers.size() && answers[k] != 0 ? answers[k] > 0 : c->Is<T>();
                   });
      list.version = orderVersion_;
    }
    return list.items;
  }
  // The kind of each member of the order (Component::kind_), brought up to date with it.
  const std::vector<uint32_t>& OrderKinds();
  // Component::IsEnabledInTree, inline for the frame steps, which ask it of every component.
  static bool EnabledInTree(const Component& c) {
    return c.enabled_ && !c.destroyPending_ && c.object_->activeInHierarchy_;
  }
  bool Usable(const Component* c, bool includeInactive) const {
    return !c->destroyPending_ && !c->object().DestroyPending() &&
           (includeInactive || c->object().activeInTree());
  }
  // The order is brought up to date from scratch, or from the first root that gained objects or
  // components (OrderGrew), when the tree has changed only by such additions since.
  void UpdateOrder();
  void RebuildOrder();
  void ExtendOrder();
  void AppendRoot(SceneObject& root, std::vector<Component*>& out);
  void OrderGrew(SceneObject& object) {
    if (!orderDirty_) NoteGrowth(object);  // a scene being loaded adds objects by the thousand
  }
  void NoteGrowth(SceneObject& object);
  struct OrderPrefix {
    size_t components = 0;
    size_t objects = 0;
  };
  // How much of the order (from its start) is the same as when `version` was current.
  OrderPrefix UnchangedSince(uint64_t version) const;
  void CollectOrder(SceneObject& object, std::vector<Component*>& out,
                    std::vector<SceneObject*>* objects = nullptr);
  void RunFirstRunStep();
  bool RunFirstRuns(const std::vector<Component*>& order, size_t from, size_t to);
  void MarkFirstRunDue(Component& c);
  void WalkStep(const std::vector<Component*>& members, void (Component::*step)());
  void RunRoutineStep();
  void RunInvokeStep();
  void RunEndOfFrameRoutines();
  void ResumeRoutine(size_t index);
  void FlushDestroyed();
  void DestroyTreeNow(SceneObject& object);
  void RemoveComponentNow(Component& component);
  void Wake(Component& c);
  void Sleep(Component& c);
  bool PerformLoad(const SceneEntry& entry);
  void ReleaseObjectSlot(SceneObject& object);
  void Unlink(SceneObject& object);
  void ReleaseComponentSlot(const Component& component);

  friend class SceneObject;

  BuildList build_;
  ActiveScene active_;
  int nextSceneHandle_ = 2;
  std::optional<SceneEntry> pendingLoad_;
  std::optional<std::string> loadError_;
  uint64_t sceneLoads_ = 0;

  std::vector<ObjectSlot> objects_;
  std::vector<uint32_t> freeObjects_;
  std::vector<ComponentSlot> components_;
  std::vector<uint32_t> freeComponents_;
  std::vector<ObjectId> roots_;  // all scenes; order: creation order, filtered per scene
  size_t staleRoots_ = 0;        // entries of roots freed since the last sweep
  std::vector<ObjectId> pendingDestroyObjects_;
  std::vector<ComponentId> pendingDestroyComponents_;

  std::shared_ptr<std::vector<Component*>> ordered_ = std::make_shared<std::vector<Component*>>();
  std::vector<SceneObject*> orderedObjects_;  // every object, in the same order
  struct RootSpan {
    SceneObject* root;
    size_t firstComponent;  // where its tree starts in ordered_
    size_t firstObject;     // and in orderedObjects_
  };
  std::vector<RootSpan> rootSpans_;  // the roots of the order, in order
  size_t rootsSeen_ = 0;             // roots_.size() when the order was last brought up to date
  static constexpr size_t kNoGrowth = SIZE_MAX;
  bool orderDirty_ = true;               // to be rebuilt from scratch
  size_t orderGrewFrom_ = kNoGrowth;     // else to be taken again from this root span on
  uint64_t orderVersion_ = 0;            // raised every time the order is brought up to date
  uint64_t rebuildVersion_ = 0;          // the version of the last rebuild from scratch
  std::vector<OrderPrefix> extensions_;  // what each version since then kept of the one before
  bool quitRequested_ = false;
  // A list of the members of the order that match, with their places in it.
  template <class Item>
  struct KeptList {
    std::vector<Item*> items;
    std::vector<size_t> places;
    uint64_t version = 0;  // the order it was taken from

    // Those among the first `same` members of the order (unchanged since the list was taken)
    // stay; the rest of the order is looked through again.
    template <class Match>
    void Refresh(const std::vector<Item*>& order, size_t same, Match match) {
      while (!places.empty() && places.back() >= same) {
        places.pop_back();
        items.pop_back();
      }
      for (size_t i = same; i < order.size(); ++i)
        if (match(order[i], i)) {
          items.push_back(order[i]);
          places.push_back(i);
        }
    }
  };
  // The list of a type, with the order brought up to date.
  KeptList<Component>& TypeList(size_t slot);
  std::vector<KeptList<Component>> typeLists_;  // by ListSlot
  // The members of the order whose type has that step of its own.
  const std::vector<Component*>& StepMembers(KeptList<Component>& list, bool TypeInfo::*step);
  std::vector<uint32_t> orderKinds_;
  uint64_t orderKindsVersion_ = 0;
  std::vector<const TypeInfo*> kindTypes_;  // by kind, as met in the order
  KeptList<Component> framedList_;          // components with an every-frame step of their own
  KeptList<Component> afterFramedList_;     // and with an after-every-frame step
  // Components whose first run is due (firstRunDue_), so the step need not walk the whole order.
  std::vector<ComponentId> dueFirstRuns_;
  bool inFirstRunStep_ = false;
  bool dueDuringStep_ = false;  // a component already placed in the order became due in the step
  struct TagList : KeptList<SceneObject> {
    uint64_t tagChanges = 0;
  };
  std::map<std::string, TagList, std::less<>> tagLists_;
  // Every object given a tag other than the default one (some may have gone or lost it since): a
  // list of a tag is taken from these, not from the whole order.
  std::vector<ObjectId> taggedObjects_;
  size_t taggedKept_ = 0;  // its size when those gone were last taken out
  void TakeTaggedList(TagList& list, std::string_view tag);
  bool loading_ = false;  // the loader's first phase: components get their hooks from Awaken

  std::vector<RoutineSlot> routines_;
  std::coroutine_handle<> running_;  // the routine being resumed, if any
  std::vector<InvokeSlot> invokes_;

  float timeScale_ = 1;
  double dt_ = 0;
  double realTime_ = 0;
  double scaledTime_ = 0;
  uint64_t frame_ = 1;

  std::unique_ptr<Store> store_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  std::vector<EngineSystem*> systemSlots_;  // by SystemSlot
};

// Facilities and game subsystems add their engine systems from their own files:
//   static plat::SystemInstaller installer([](plat::Engine& e) { e.AddSystem(...); });
// The app runs every installer once its engine exists (settings are loaded by then).
struct SystemInstaller {
  explicit SystemInstaller(std::function<void(Engine&)> install);
};
void RunSystemInstallers(Engine& engine);

// The running engine. Aborts if none exists (a programmer's mistake).
Engine& engine();
bool HasEngine();

// engine().system<S>() for code that may run with no engine (hooks during an engine's teardown,
// calls from tests without one): nullptr then, as for an engine without that system.
template <class S>
S* SystemIfRunning() {
  return HasEngine() ? engine().system<S>() : nullptr;
}

namespace detail {
// Adding a type that was never registered is a programmer's mistake: it aborts with the type named.
[[noreturn]] void UnregisteredComponentType(const std::type_info& type);
}  // namespace detail

template <class T>
T& SceneObject::Add() {
  const TypeInfo* info = TypeRegistry::Global().Find<T>();
  if (!info) detail::UnregisteredComponentType(typeid(T));
  return static_cast<T&>(engine().AddComponent(*this, *info));
}

}  // namespace plat
