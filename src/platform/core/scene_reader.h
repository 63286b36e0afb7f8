// How the engine turns scene data into objects. The data facility provides the reader; the engine
// keeps the scene lifecycle (which scene is active, what persists, when the hooks run), so the
// engine core never depends on the scene format.
#pragma once

#include <string>
#include <vector>

namespace plat {

class Engine;
class SceneObject;
struct TemplateData;

struct ReadObjects {
  std::vector<SceneObject*> roots;       // trees to awaken
  std::vector<SceneObject*> persistent;  // objects the data marks as surviving scene loads
};

class SceneReader {
 public:
  virtual ~SceneReader() = default;
  // Builds every object of a scene file into scene `sceneHandle`, without hooks. On failure
  // nothing is left behind and the error names the file, the object path and the field.
  virtual bool ReadScene(Engine& engine, const std::string& file, int sceneHandle, ReadObjects& out,
                         std::string& error) = 0;
  // Builds one copy of a template under `parent` (or as a root of scene `sceneHandle`), without
  // hooks; nullptr on failure, with nothing left behind.
  virtual SceneObject* ReadTemplate(Engine& engine, const TemplateData& tpl, SceneObject* parent,
                                    int sceneHandle, ReadObjects& out, std::string& error) = 0;
};

// The reader lives as long as the process; the data facility installs it at start-up.
void InstallSceneReader(SceneReader* reader);
SceneReader* InstalledSceneReader();

}  // namespace plat
