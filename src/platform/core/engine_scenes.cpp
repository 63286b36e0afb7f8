// The engine's side of scene loading: the build list, swapping the active scene, and template
// copies. Reading scene data into objects is the installed SceneReader's job.
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/scene_reader.h"
#include "platform/log/log.h"

namespace plat {

namespace {
// Not owned here and null until a reader is installed; both load paths below test it and fail with
// an error line instead of calling through null.
SceneReader* gSceneReader = nullptr;
}  // namespace

void InstallSceneReader(SceneReader* reader) {
  gSceneReader = reader;
}
SceneReader* InstalledSceneReader() {
  return gSceneReader;
}

bool Engine::PerformLoad(const SceneEntry& entry) {
  // This default text survives only if no reader is installed or the reader fails without setting
  // its own message.
  std::string error = "load scene: no scene reader in this build";
  ReadObjects read;
  int handle = NewSceneHandle();
  loading_ = true;
  bool ok = gSceneReader && gSceneReader->ReadScene(*this, entry.file, handle, read, error);
  loading_ = false;
  if (!ok) {
    loadError_ = error;
    log::EngineError(error);
    return false;
  }
  // The old scene goes (its components see their hooks), then the new one wakes up.
  std::vector<ObjectId> old;
  // Ids are gathered first because destroying trees can change roots_ during the walk. Roots
  // carrying another handle, such as the new scene's, are left alone, and handle 0 means there is
  // no active scene to remove.
  for (ObjectId id : roots_)
    if (SceneObject* o = Resolve(id))
      if (o->sceneHandle_ == active_.handle && active_.handle != 0) old.push_back(id);
  // Each id is resolved again because destroying one tree can run hooks that destroy another root
  // on the list.
  for (ObjectId id : old)
    if (SceneObject* o = Resolve(id)) DestroyTreeNow(*o);
  FlushDestroyed();
  // The switch comes after the old scene is torn down and before the new one wakes, so hooks on
  // either side see their own scene as the active one.
  active_ = ActiveScene{handle, entry.buildIndex, entry.name};
  ++sceneLoads_;
  orderDirty_ = true;
  for (SceneObject* p : read.persistent) MarkPersistent(*p);
  Awaken(read.roots);
  return true;
}

SceneObject* Engine::CopyTemplate(const TemplateRef& tpl, Vec3 position, Quat rotation,
                                  SceneObject* parent) {
  if (!tpl.data) {
    log::EngineError("instantiate: empty template");
    return nullptr;
  }
  std::string error = "instantiate: no scene reader in this build";
  ReadObjects read;
  // A copy can be made while a scene is still being read, so the earlier value is put back; plain
  // false would end the outer load's flag too soon.
  bool wasLoading = loading_;
  loading_ = true;
  SceneObject* root =
      gSceneReader
          ? gSceneReader->ReadTemplate(*this, *tpl.data, parent,
                                       parent ? parent->sceneHandle_ : active_.handle, read, error)
          : nullptr;
  loading_ = wasLoading;
  if (!root) {
    log::EngineError(error);
    return nullptr;
  }
  // The pose is in world space even under a parent, and it is set before Awaken so that waking
  // components already see it.
  root->SetPosition(position);
  root->SetRotation(rotation);
  for (SceneObject* p : read.persistent) MarkPersistent(*p);
  Awaken(read.roots);
  return root;
}

// ---- Build list ---------------------------------------------------------------------------------

bool BuildList::Load(const std::string& path, BuildList& out, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) return error = path + ": cannot read the build list", false;
  Value doc;
  std::string parseError;
  if (!Value::FromJson(text, doc, parseError))
    return error = path + ": malformed JSON: " + parseError, false;
  const Value* scenes = doc.Find("scenes");
  if (!scenes || !scenes->IsArray() || scenes->AsArray().empty())
    return error = path + ": a build list needs a non-empty \"scenes\" array", false;
  std::filesystem::path base = std::filesystem::path(path).parent_path();
  // Failures up to here leave the caller's list as it was; a later one leaves it reset and holding
  // the entries read so far.
  out = BuildList();
  out.file = path;
  auto readEntries = [&](const Value& list, const char* key, std::vector<SceneEntry>& into,
                         bool indexed) {
    for (size_t i = 0; i < list.AsArray().size(); ++i) {
      const Value& e = list.AsArray()[i];
      const Value* name = e.Find("name");
      const Value* file = e.Find("file");
      if (!name || !name->IsString() || !file || !file->IsString()) {
        error =
            path + ": " + key + "[" + std::to_string(i) + "]: needs \"name\" and \"file\" strings";
        return false;
      }
      // File paths are relative to the list's own folder: "a.scene" in "data/build.json" becomes
      // "data/a.scene". A bad entry stops the whole read, so an indexed entry's number always
      // equals its position in the vector; named ones get -1.
      into.push_back(SceneEntry{name->AsString(), (base / file->AsString()).string(),
                                indexed ? static_cast<int>(i) : -1});
    }
    return true;
  };
  if (!readEntries(*scenes, "scenes", out.indexed, true)) return false;
  if (const Value* named = doc.Find("named")) {
    if (!named->IsArray()) return error = path + ": named: expected array", false;
    if (!readEntries(*named, "named", out.named, false)) return false;
  }
  return true;
}

const SceneEntry* BuildList::ByIndex(int index) const {
  return index >= 0 && index < static_cast<int>(indexed.size())
             ? &indexed[static_cast<size_t>(index)]
             : nullptr;
}

// Indexed scenes are searched first, so a name in both lists gives the indexed entry, and among
// duplicates the first one wins.
const SceneEntry* BuildList::ByName(std::string_view name) const {
  for (const auto& e : indexed)
    if (e.name == name) return &e;
  for (const auto& e : named)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace plat
