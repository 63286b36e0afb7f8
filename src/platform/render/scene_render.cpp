/*
 * Connects the world's visual components to scene data: it registers the types, names their fields
 * and converts surface kinds to and from text. The field names and surface names are what scene
 * files contain, so renaming one changes the data format.
 */
#include "platform/render/scene_render.h"

#include <iterator>

namespace plat {
namespace {
AutoRegister<MeshVisual> registerMesh("MeshVisual");
AutoRegister<Light> registerLight("Light");
AutoRegister<SceneLighting> registerLighting("SceneLighting");
}  // namespace

namespace {
// Position is the enum value, in both directions: "wood" at index 2 is Surface::Wood. A new
// surface needs its name here at the same position.
constexpr const char* kSurfaceNames[] = {"tiles", "plaster", "wood", "plain"};
}

bool FieldTraits<Surface>::Read(const Value& v, Surface& out, LoadContext&, std::string& e) {
  std::string name;
  // On failure `out` keeps its earlier value and the error text is set.
  if (!ReadString(v, name, e)) return false;
  for (size_t i = 0; i < std::size(kSurfaceNames); ++i)
    if (name == kSurfaceNames[i]) return out = static_cast<Surface>(i), true;
  e = "unknown surface \"" + name + "\" (tiles, plaster, wood or plain)";
  return false;
}

Value FieldTraits<Surface>::Write(Surface s) {
  return Value(kSurfaceNames[static_cast<int>(s)]);
}

void MeshVisual::Describe(TypeBuilder<MeshVisual>& t) {
  t.field(&MeshVisual::mesh, "mesh");
  t.field(&MeshVisual::color, "color");
  t.field(&MeshVisual::emission, "emission");
  t.field(&MeshVisual::surface, "surface");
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
