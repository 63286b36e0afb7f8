#include "platform/render/scene_render.h"

namespace plat {
namespace {
AutoRegister<MeshVisual> registerMesh("MeshVisual");
AutoRegister<Light> registerLight("Light");
AutoRegister<SceneLighting> registerLighting("SceneLighting");
}  // namespace

void MeshVisual::Describe(TypeBuilder<MeshVisual>& t) {
  t.field(&MeshVisual::mesh, "mesh");
  t.field(&MeshVisual::color, "color");
  t.field(&MeshVisual::emission, "emission");
}

void Light::Describe(TypeBuilder<Light>& t) {
  t.field(&Light::kind, "kind");
  t.field(&Light::color, "color");
  t.field(&Light::intensity, "intensity");
  t.field(&Light::range, "range");
  t.field(&Light::spotAngle, "spotAngle");
}

void SceneLighting::Describe(TypeBuilder<SceneLighting>& t) {
  t.field(&SceneLighting::ambient, "ambient");
  t.field(&SceneLighting::fog, "fog");
  t.field(&SceneLighting::fogColor, "fogColor");
  t.field(&SceneLighting::fogDensity, "fogDensity");
}

}  // namespace plat
