/*
 * Asks the engine to load the scene named in its field when the Open operation is called.
 */
#include "platform/ui/scene_link.h"

#include "platform/core/engine.h"

namespace plat {
namespace {
AutoRegister<SceneLink> registered("SceneLink");
}  // namespace

void SceneLink::Open() {
  engine().RequestSceneLoad(scene);
}

void SceneLink::Describe(TypeBuilder<SceneLink>& t) {
  t.field(&SceneLink::scene, "scene");
  t.op(&SceneLink::Open, "Open");
}

}  // namespace plat
