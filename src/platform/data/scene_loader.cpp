// Builds scene objects from scene data in two phases: every object and its values first, then the
// references between them, then the creation steps (Engine::Awaken). A bad file leaves the engine
// as it was and writes one error line naming the file, the object path, the component and the
// field.
#include <mutex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/scene_reader.h"
#include "platform/data/scene_file.h"

namespace plat {
namespace {

// Guards both the scene file cache and the template file cache. It is not recursive, so neither
// read function may call the other while holding it.
std::mutex gCacheMutex;
using FileCacheMap = std::unordered_map<std::string, std::shared_ptr<const SceneFile>>;

FileCacheMap& FileCache() {
  static FileCacheMap cache;
  return cache;
}

// Builds the trees of one read and is then dropped. Build comes first for each tree, then
// ResolveAll, then CheckAll; DiscardAll replaces the remaining steps after a failure. As the
// LoadContext handed to field readers, it lets them postpone work through Defer until every object
// exists.
class SceneBuilder final : public LoadContext {
 public:
  SceneBuilder(Engine& engine, std::string file, std::shared_ptr<const SceneFile> scene)
      : engine_(engine), file_(std::move(file)), scene_(std::move(scene)) {}

  // Builds one object tree. False with error_ set.
  SceneObject* Build(const Value& def, SceneObject* parent, int sceneHandle) {
    SceneObject* root = BuildObject(def, parent, sceneHandle, parent ? PathOf(*parent) : "");
    // A tree built under an existing parent is listed here too, so it is handed back for awakening
    // and its root name can start a path.
    if (root) roots_.push_back(root);
    return root;
  }

  bool ResolveAll() {
    // Deferred steps may defer more (nested records); run until none is left.
    for (size_t i = 0; i < deferred_.size(); ++i) {
      // Moved out before it runs, because the step may call Defer, and growing the vector would
      // invalidate a reference into it.
      Deferred d = std::move(deferred_[i]);
      std::string err;
      // Puts back the template copy the step was deferred in, so its paths resolve as they would
      // have at that point.
      currentScope_ = d.scope;
      bool ok = d.step(*this, err);
      currentScope_ = nullptr;
      if (!ok) {
        Fail(d.where, err);
        return false;
      }
    }
    deferred_.clear();
    return true;
  }

  // The types' own load checks, in engine order (the order the components were made in: each
  // object's own before its children's); false with error_ set at the first complaint. Only the
  // components of types with a check are kept for it, so the whole tree is not walked again.
  bool CheckAll() {
    for (Component* c : checked_) {
      const TypeInfo& type = c->type();
      std::string complaint = type.loadCheck(*c);
      if (!complaint.empty()) return Fail(PathOf(c->object()) + ": " + type.name, complaint), false;
    }
    return true;
  }

  void DiscardAll() {
    for (SceneObject* o : created_roots_)
      if (engine_.Resolve(o->id())) engine_.Discard(*o);
    roots_.clear();
    checked_.clear();
    rootsByName_.clear();
    childrenByName_.clear();
    indexedRoots_ = 0;
  }

  const std::vector<SceneObject*>& roots() const { return roots_; }
  const std::string& error() const { return error_; }

  // Records the current place for the error text and the current scope. The scope is shared rather
  // than copied: its object is still null now and is filled in once the copy is complete, before
  // any step runs.
  void Defer(std::function<bool(LoadContext&, std::string&)> step) override {
    deferred_.push_back(Deferred{where_, std::move(step), currentScope_});
  }

  SceneObject* ResolvePath(std::string_view path) override {
    return FollowPath(
        path,
        [this](std::string_view first) -> SceneObject* {
          // Inside a placed template, its own root name means that copy.
          for (const Scope* sc = currentScope_.get(); sc; sc = sc->outer.get())
            if (sc->object && sc->rootName == first) return engine_.Resolve(sc->object->id());
          return RootNamed(first);
        },
        [this](SceneObject& parent, std::string_view name) { return ChildNamed(parent, name); });
  }

  // The first root with that name. Roots only ever join at the end, so the index grows with
  // them; a root renamed since it was indexed is checked and found by a scan instead.
  SceneObject* RootNamed(std::string_view name) {
    rootsByName_.reserve(roots_.size());
    for (; indexedRoots_ < roots_.size(); ++indexedRoots_) {
      SceneObject* r = roots_[indexedRoots_];
      // emplace keeps the entry already there, so of two roots with the same name the earlier one
      // stays in the index.
      rootsByName_.emplace(r->name(), r);
    }
    // The key is the name at indexing time, so the object's present name is compared as well. With
    // roots A, B, A and the first A renamed, the hit is rejected and the scan returns the third.
    if (auto it = rootsByName_.find(std::string(name));
        it != rootsByName_.end() && it->second->name() == name) {
      return it->second;
    }
    for (SceneObject* r : roots_)
      if (r->name() == name) return r;
    return nullptr;
  }

  // The first child with that name. A parent of many children (a level's root holds hundreds) is
  // indexed once; the tree is complete by the time paths are resolved, and a child renamed or
  // moved since, or a name the index lacks, is left to the scan.
  SceneObject* ChildNamed(SceneObject& parent, std::string_view name) {
    // With fewer than 16 children a direct search is used and no index is made.
    if (parent.ChildCount() < kIndexedChildren) return parent.FindChild(name);
    auto [at, fresh] = childrenByName_.try_emplace(&parent);
    NameIndex& index = at->second;
    if (fresh) {
      index.reserve(parent.ChildCount());
      for (size_t i = 0; i < parent.ChildCount(); ++i)
        if (SceneObject* c = parent.Child(i)) index.emplace(c->name(), c);
    }
    // Checks both the present name and the present parent, since the index is filled once and not
    // updated when a child is renamed or moved.
    if (auto it = index.find(std::string(name));
        it != index.end() && it->second->name() == name && it->second->parent() == &parent) {
      return it->second;
    }
    return parent.FindChild(name);
  }

  // Looks first among the templates of the scene file being read, then, for a name ending in
  // ".json", for a template file under the asset folder. A scene template whose own name ends in
  // ".json" therefore hides the file.
  bool ResolveTemplate(std::string_view name, TemplateRef& out, std::string& error) override {
    if (scene_) {
      auto it = scene_->templates.find(std::string(name));
      if (it != scene_->templates.end()) {
        // Points at the template but shares ownership of the whole scene file. The template's link
        // back to its file is weak, so this is what keeps that link usable for as long as the
        // reference is held.
        out.data = std::shared_ptr<const TemplateData>(scene_, it->second.get());
        return true;
      }
    }
    if (name.ends_with(".json")) {
      // A test of the text alone: ".." is refused anywhere, even inside a name such as
      // "a..b.json".
      if (name.find("..") != std::string_view::npos || name.starts_with("/"))
        return error = "template path must be relative to the asset folder", false;
      out.data = ReadTemplateFile(AssetPath(std::string(name)), error);
      return out.data != nullptr;
    }
    error = "no template named \"" + std::string(name) + "\"";
    return false;
  }

 private:
  // A template placed in the scene: references inside it that start with its root's name mean
  // this copy.
  struct Scope {
    // The root name written in the template itself, not the name the placing entry may give the
    // copy.
    std::string rootName;
    SceneObject* object = nullptr;
    std::shared_ptr<Scope> outer;
  };
  struct Deferred {
    std::string where;
    std::function<bool(LoadContext&, std::string&)> step;
    std::shared_ptr<Scope> scope;
  };
  std::shared_ptr<Scope> currentScope_;
  // Placements now open inside one another. The 16th level is still accepted and the 17th fails,
  // which ends the recursion of a template that places itself.
  int placeDepth_ = 0;

  // {"template": NAME, "name": ..., "position": ...}: the template's tree, its top-level keys
  // overridden by the entry's own.
  SceneObject* PlaceTemplate(const Value& def, SceneObject* parent, int sceneHandle,
                             const std::string& parentPath) {
    const Value* nameV = def.Find("template");
    std::string where = parentPath.empty() ? "objects" : parentPath;
    // nameV is not null here: BuildObject calls this only after finding the "template" key.
    if (!nameV->IsString()) return Fail(where, "template: expected a template name"), nullptr;
    if (++placeDepth_ > 16)
      return Fail(where, "templates placed inside each other too deeply"), nullptr;
    TemplateRef tpl;
    std::string err;
    if (!ResolveTemplate(nameV->AsString(), tpl, err))
      return Fail(where, "template: " + err), nullptr;
    const Value& base = tpl.data->definition;
    const Value* baseName = base.Find("name");
    if (!base.IsObject() || !baseName || !baseName->IsString())
      return Fail(where, "template " + nameV->AsString() + " has no named root object"), nullptr;
    // A copy, because the definition belongs to a shared cached file and other placements need it
    // unchanged.
    Value merged = base;
    for (const auto& [key, v] : def.AsObject()) {
      // Carrying this key over would make BuildObject place the same template again, until the
      // depth limit stopped it.
      if (key == "template") continue;
      if (key == "components" || key == "children")
        return Fail(where,
                    "a placed template takes only name, tag, layer, active, position, rotation, "
                    "scale"),
               nullptr;
      // Replaces the whole value of a key the template has, or adds the key. A template at [1, 2,
      // 3] placed with position [0, 5, 0] ends up at [0, 5, 0]; the two are not summed.
      merged.Set(key, v);
    }
    auto scope = std::make_shared<Scope>();
    scope->rootName = baseName->AsString();
    scope->outer = currentScope_;
    std::shared_ptr<Scope> saved = currentScope_;
    // Must be current before the tree is built, so that each step deferred inside the copy
    // captures it. The previous scope comes back afterwards for the siblings that follow.
    currentScope_ = scope;
    SceneObject* o = BuildObject(merged, parent, sceneHandle, parentPath);
    scope->object = o;
    currentScope_ = saved;
    --placeDepth_;
    return o;
  }

  // Keeps only the first error, so callers further out cannot cover the precise cause. For file
  // "a.json", where "/Door" and message "tag: expected string", the text is "a.json: /Door: tag:
  // expected string".
  void Fail(const std::string& where, const std::string& message) {
    if (error_.empty()) error_ = file_ + ": " + where + (where.empty() ? "" : ": ") + message;
  }

  // Makes the object, sets its values, then adds its components and last its children, recursing
  // for each child. That order is what CheckAll relies on. A null result means error_ is set and
  // the partly built tree is left for the caller to deal with.
  SceneObject* BuildObject(const Value& def, SceneObject* parent, int sceneHandle,
                           const std::string& parentPath) {
    if (!def.IsObject()) {
      Fail(parentPath.empty() ? "objects" : parentPath, "an object entry must be a JSON object");
      return nullptr;
    }
    if (def.Find("template")) return PlaceTemplate(def, parent, sceneHandle, parentPath);
    const Value* nameV = def.Find("name");
    if (!nameV || !nameV->IsString()) {
      Fail(parentPath.empty() ? "objects" : parentPath, "an object needs a \"name\" string");
      return nullptr;
    }
    // Roots have an empty parent path, so a path starts with a slash: "/Level/Door" for Door under
    // the root Level.
    std::string path = parentPath + "/" + nameV->AsString();
    bool active = true;
    // Read ahead of the other keys because NewObject takes the active state as an argument.
    if (const Value* a = def.Find("active")) {
      if (!a->IsBool()) return Fail(path, "active: expected boolean"), nullptr;
      active = a->AsBool();
    }
    SceneObject& o = engine_.NewObject(nameV->AsString(), parent, sceneHandle, active);
    // Noted at once, before anything below can fail, so that DiscardAll also finds a root whose
    // tree was never finished.
    if (!parent) created_roots_.push_back(&o);
    where_ = path;
    std::string err;
    for (const auto& [key, v] : def.AsObject()) {
      // These keys are handled before or after this loop; without the skip they would end in the
      // unknown-key error.
      if (key == "name" || key == "active" || key == "components" || key == "children") continue;
      if (key == "tag") {
        if (!v.IsString()) return Fail(path, "tag: expected string"), nullptr;
        o.SetTag(v.AsString());
      } else if (key == "layer") {
        if (!v.IsInt()) return Fail(path, "layer: expected integer"), nullptr;
        o.SetLayer(static_cast<int>(v.AsInt()));
      } else if (key == "position") {
        Vec3 p;
        // Three floats are written starting at x, so Vec3 has to keep x, y and z next to each
        // other in that order.
        if (!ReadFloats(v, &p.x, 3, err)) return Fail(path, "position: " + err), nullptr;
        o.SetLocalPosition(p);
      } else if (key == "rotation") {
        Vec3 e;
        if (!ReadFloats(v, &e.x, 3, err)) return Fail(path, "rotation: " + err), nullptr;
        o.SetLocalEuler(e);
      } else if (key == "scale") {
        Vec3 s;
        if (!ReadFloats(v, &s.x, 3, err)) return Fail(path, "scale: " + err), nullptr;
        o.SetLocalScale(s);
      } else if (key == "persistent") {
        if (!v.IsBool()) return Fail(path, "persistent: expected boolean"), nullptr;
        // Only noted here; Finish hands the list to the caller once the whole read has succeeded.
        if (v.AsBool()) persistent_.push_back(&o);
      } else {
        // An unknown key fails the load rather than being skipped, so a misspelt "postion" is
        // reported with the object's path.
        return Fail(path, "unknown key \"" + key + "\""), nullptr;
      }
    }
    if (const Value* comps = def.Find("components")) {
      if (!comps->IsArray()) return Fail(path, "components: expected array"), nullptr;
      for (const Value& c : comps->AsArray())
        if (!BuildComponent(o, c, path)) return nullptr;
    }
    if (const Value* kids = def.Find("children")) {
      if (!kids->IsArray()) return Fail(path, "children: expected array"), nullptr;
      for (const Value& k : kids->AsArray())
        if (!BuildObject(k, &o, sceneHandle, path)) return nullptr;
    }
    return &o;
  }

  // Creates the component from its registered type and passes each remaining key to that field's
  // reader. Fields are set in the order the file lists them; a field the file leaves out is not
  // touched.
  bool BuildComponent(SceneObject& o, const Value& def, const std::string& path) {
    // Find returns null for anything but an object, so calling it before the IsObject test is
    // fine.
    const Value* typeV = def.Find("type");
    if (!def.IsObject() || !typeV || !typeV->IsString()) {
      Fail(path, "a component needs a \"type\" string");
      return false;
    }
    const std::string& typeName = typeV->AsString();
    const TypeInfo* info = TypeRegistry::Global().Find(typeName);
    if (!info || !info->create) {
      Fail(path + ": " + typeName, "unknown component type");
      return false;
    }
    Component& c = engine_.AddComponent(o, *info);
    if (info->loadCheck) checked_.push_back(&c);
    void* self = info->self(&c);
    for (const auto& [key, v] : def.AsObject()) {
      if (key == "type") continue;  // so no component may declare a field of that name
      // Set before the read, because a reader that calls Defer has this text stored with its step;
      // a reference that fails later is still reported with its component and field.
      where_ = path + ": " + typeName + ": " + key;
      if (key == "enabled") {
        if (!v.IsBool()) return Fail(where_, "expected boolean"), false;
        // Set before the creation steps, so no hook runs here.
        if (!v.AsBool()) c.SetEnabled(false);
        continue;
      }
      const FieldInfo* f = info->FindField(key);
      if (!f) return Fail(path + ": " + typeName + ": " + key, "unknown field"), false;
      // A field without a read function can be found by name but not set from a file.
      if (!f->read) return Fail(where_, "read-only property"), false;
      std::string err;
      if (!f->read(self, v, *this, err)) return Fail(where_, err), false;
    }
    where_ = path;
    return true;
  }

 public:
  const std::vector<SceneObject*>& persistent() const { return persistent_; }

 private:
  Engine& engine_;
  std::string file_;
  std::shared_ptr<const SceneFile> scene_;
  // Finished trees, in build order, including one placed under an existing parent. created_roots_
  // differs: it holds parentless objects, from the moment they are made.
  std::vector<SceneObject*> roots_;
  using NameIndex = std::unordered_map<std::string, SceneObject*>;
  NameIndex rootsByName_;
  // How many entries of roots_ are already in rootsByName_; RootNamed continues from here.
  size_t indexedRoots_ = 0;
  static constexpr size_t kIndexedChildren = 16;
  std::unordered_map<const SceneObject*, NameIndex> childrenByName_;
  std::vector<SceneObject*> created_roots_;
  std::vector<Component*> checked_;  // of types with a load check, in the order they were made
  std::vector<SceneObject*> persistent_;
  std::vector<Deferred> deferred_;
  std::string where_;
  std::string error_;
};

// Reads and checks the outer shape only; the object trees are checked when they are built. With
// singleObject the document is itself one tree, so the top-level keys of a scene are not required
// of it.
std::shared_ptr<SceneFile> ParseSceneFile(const std::string& path, bool singleObject,
                                          std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    error = path + ": cannot read the file";
    return nullptr;
  }
  auto file = std::make_shared<SceneFile>();
  file->path = path;
  std::string parseError;
  if (!Value::FromJson(text, file->document, parseError)) {
    error = path + ": malformed JSON: " + parseError;
    return nullptr;
  }
  if (!file->document.IsObject()) {
    error = path + ": a scene file must be a JSON object";
    return nullptr;
  }
  if (singleObject) return file;
  for (const auto& [key, v] : file->document.AsObject()) {
    if (key != "objects" && key != "templates" && key != "name") {
      error = path + ": unknown key \"" + key + "\"";
      return nullptr;
    }
  }
  const Value* objects = file->document.Find("objects");
  if (!objects || !objects->IsArray()) {
    error = path + ": a scene file needs an \"objects\" array";
    return nullptr;
  }
  if (const Value* templates = file->document.Find("templates")) {
    if (!templates->IsObject()) {
      error = path + ": templates: expected an object of named object trees";
      return nullptr;
    }
    for (const auto& [name, def] : templates->AsObject()) {
      auto t = std::make_shared<TemplateData>();
      // Templates are stored without inspection, so a mistake inside one shows up only when it is
      // placed or instantiated.
      t->name = name;
      t->definition = def;
      file->templates[name] = t;
    }
  }
  return file;
}

}  // namespace

std::shared_ptr<const SceneFile> ReadSceneFile(const std::string& path, std::string& error) {
  // Held through the parse, so two threads asking for the same path do not both read it. A failure
  // is not cached, and the next call tries the file again.
  std::lock_guard lock(gCacheMutex);
  auto it = FileCache().find(path);
  if (it != FileCache().end()) return it->second;
  std::shared_ptr<SceneFile> file = ParseSceneFile(path, false, error);
  if (!file) return nullptr;
  // A weak link back: the file owns its templates, and what holds a template holds the file.
  for (auto& [name, t] : file->templates) t->file = file;
  FileCache()[path] = file;
  return file;
}

std::shared_ptr<const TemplateData> ReadTemplateFile(const std::string& path, std::string& error) {
  static std::unordered_map<std::string, std::shared_ptr<const TemplateData>> cache;
  std::lock_guard lock(gCacheMutex);
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<SceneFile> file = ParseSceneFile(path, true, error);
  if (!file) return nullptr;
  // A template file gets a SceneFile with no named templates, which owns the tree through self.
  // Placements inside such a template can therefore name only ".json" files.
  auto holder = std::make_shared<SceneFile>();
  holder->path = path;
  auto t = std::make_shared<TemplateData>();
  t->name = path;
  t->definition = std::move(file->document);
  t->file = holder;
  holder->self = t;
  // Points at the template while owning the holder. Handing out t alone would let the holder die,
  // and the template's weak link to its file would then be empty.
  std::shared_ptr<const TemplateData> held(holder, t.get());
  cache[path] = held;
  return held;
}

void ClearSceneFileCache() {
  std::lock_guard lock(gCacheMutex);
  FileCache().clear();
}

namespace {

// Keeps no state between calls: each read makes its own SceneBuilder, so the indexes, deferred
// steps and error text of one read do not reach the next.
class FileSceneReader final : public SceneReader {
 public:
  bool ReadScene(Engine& engine, const std::string& file, int sceneHandle, ReadObjects& out,
                 std::string& error) override {
    std::shared_ptr<const SceneFile> scene = ReadSceneFile(file, error);
    if (!scene) return false;
    SceneBuilder builder(engine, file, scene);
    bool ok = true;
    // The Find result is used unchecked because ParseSceneFile refuses a scene without an
    // "objects" array. The loop stops at the first entry that fails.
    for (const Value& def : scene->document.Find("objects")->AsArray())
      if (!builder.Build(def, nullptr, sceneHandle)) {
        ok = false;
        break;
      }
    return Finish(builder, ok, out, error);
  }

  SceneObject* ReadTemplate(Engine& engine, const TemplateData& tpl, SceneObject* parent,
                            int sceneHandle, ReadObjects& out, std::string& error) override {
    // The label stands where a file name would in error lines. The lock gives null if the
    // template's file is gone, and ResolveTemplate then skips the scene's own templates.
    SceneBuilder builder(engine, "template " + tpl.name, tpl.file.lock());
    SceneObject* root = builder.Build(tpl.definition, parent, sceneHandle);
    return Finish(builder, root != nullptr, out, error) ? root : nullptr;
  }

 private:
  static bool Finish(SceneBuilder& builder, bool built, ReadObjects& out, std::string& error) {
    // References are resolved before the checks, so a type's check sees its component with the
    // references filled in. The first step to fail skips the rest.
    if (!built || !builder.ResolveAll() || !builder.CheckAll()) {
      builder.DiscardAll();
      // Still set at this point, since DiscardAll does not clear the error text.
      error = builder.error();
      return false;
    }
    // Written only on success; after a failure the caller's lists are as they were.
    out.roots = builder.roots();
    out.persistent = builder.persistent();
    return true;
  }
};

// Defined before gInstaller, whose constructor registers its address during static initialization;
// objects in one source file are constructed in the order they are defined.
FileSceneReader gReader;
struct Installer {
  Installer() { InstallSceneReader(&gReader); }
} gInstaller;

}  // namespace

}  // namespace plat
