#include "platform/render/scene_render.h"

#include "platform/render/camera.h"

namespace plat {
namespace {
AutoRegister<MeshVisual> registerMesh("MeshVisual");
AutoRegister<Light> registerLight("Light");
AutoRegister<SceneLighting> registerLighting("SceneLighting");
AutoRegister<UiCanvas> registerCanvas("UiCanvas");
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

float UiCanvas::ScaleFactor() const {
  return referenceSize.y > 0 ? static_cast<float>(screen::Height()) / referenceSize.y : 1.0f;
}

void UiCanvas::Describe(TypeBuilder<UiCanvas>& t) {
  t.field(&UiCanvas::referenceSize, "referenceSize");
}

}  // namespace plat
