// What the renderer draws in the world: meshes, lights, the scene's ambient light and fog.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat {

// A primitive ("cube", "plane", "sphere", "capsule", "cylinder") drawn lit, with the object's
// world transform; a primitive is one unit across at scale 1 (a plane lies flat, 1 x 1). A name
// ending in ".glb" is a model file under the asset folder ("models/chair.glb"), drawn at its own
// size with its own materials (render/model.h); one that cannot be read is reported once and
// drawn as a cube.
// How an untextured, non-emissive surface is patterned in world space, so large plain boxes read
// as what they are in the flashlight: worn one-metre tiles, stained plaster, wooden boards, or
// flat colour. Scene data names them: "tiles", "plaster", "wood", "plain".
enum class Surface { Tiles, Plaster, Wood, Plain };

template <>
struct FieldTraits<Surface> {
  static const char* Name() { return "surface"; }
  static bool Read(const Value& v, Surface& out, LoadContext&, std::string& e);
  static Value Write(Surface s);
};

class MeshVisual : public Component {
 public:
  std::string mesh = "cube";
  Color color{0.6f, 0.6f, 0.6f, 1};
  float emission = 0;  // 0..1: how much of the colour shows without light
  Surface surface = Surface::Tiles;

  static void Describe(TypeBuilder<MeshVisual>& t);
};

// A light at the object's position; a spot points along the object's forward axis.
class Light : public Component {
 public:
  int kind = 0;  // 0 point, 1 spot
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 40;  // full cone, degrees

  static void Describe(TypeBuilder<Light>& t);
};

// The scene's ambient light and fog (the first active one counts).
class SceneLighting : public Component {
 public:
  Color ambient{0.08f, 0.08f, 0.1f, 1};
  bool fog = true;
  Color fogColor{0.02f, 0.02f, 0.03f, 1};
  float fogDensity = 0.04f;  // exponential-squared fog

  static void Describe(TypeBuilder<SceneLighting>& t);
};

}  // namespace plat
