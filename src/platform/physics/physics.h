// Physics: colliders (box, sphere, capsule; solid or trigger), the character capsule, layer masks,
// trigger-enter reports and sphere overlap queries, on a collision-only world.
//
// A collider takes part while it is enabled on an object that is active in the hierarchy. Collider
// poses follow their objects at every physics step (and when a collider is switched on), so moving
// or teleporting an object needs no call into physics. Trigger contacts are reported in the
// physics step only, so none begin while the time scale is 0.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat::physics {

// A set of object layers (SceneObject::layer, 0..31).
struct LayerBits {
  uint32_t value = 0;
  static LayerBits Of(std::initializer_list<int> layers) {
    LayerBits m;
    for (int l : layers)
      if (l >= 0 && l < 32) m.value |= 1u << l;
    return m;
  }
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  friend bool operator==(LayerBits, LayerBits) = default;
};

class Collider : public Component {
 public:
  Vec3 center;  // in the object's local frame
  bool triggerOnly = false;

  void OnEnabled() override;
  void OnDisabled() override;

  enum class Shape { Box, Sphere, Capsule, Character };
  virtual Shape shape() const = 0;
};

class BoxVolume : public Collider {
 public:
  Vec3 size{1, 1, 1};
  Shape shape() const override { return Shape::Box; }
  static void Describe(TypeBuilder<BoxVolume>& t);
};

class SphereVolume : public Collider {
 public:
  float radius = 0.5f;
  Shape shape() const override { return Shape::Sphere; }
  static void Describe(TypeBuilder<SphereVolume>& t);
};

// Upright along the object's local y axis; height includes both caps.
class CapsuleVolume : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  Shape shape() const override { return Shape::Capsule; }
  static void Describe(TypeBuilder<CapsuleVolume>& t);
};

// A capsule that stays upright in the world and moves only through Move: collide-and-slide
// against solid colliders (triggers are passed through and reported). It is never a trigger.
class CapsuleMover : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  float slopeLimit = 45;    // degrees: steeper surfaces act as walls
  float stepOffset = 0.3f;  // kept for scene data; steps are climbed only as slopes
  float skinWidth = 0.01f;  // gap kept to surfaces after a hit

  // Moves the object by `displacement`, stopping at and sliding along solid colliders.
  void Move(Vec3 displacement);
  // Displacement of the last move over the scaled frame time (kept when that time is 0).
  Vec3 velocity;
  // The last move touched something below the capsule.
  bool onGround = false;

  Shape shape() const override { return Shape::Character; }
  static void Describe(TypeBuilder<CapsuleMover>& t);
};

// Any enabled solid collider on a layer of `mask` inside the sphere (trigger volumes ignored).
bool AnyInSphere(Vec3 center, float radius, LayerBits mask);
// The solid colliders on those layers inside the sphere, in registration order.
std::vector<Collider*> ObjectsInSphere(Vec3 center, float radius, LayerBits mask);

class PhysicsSystem : public EngineSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  void StepPhysics(float scaledDt) override;
  void OnObjectRemoved(SceneObject& object) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::physics

namespace plat {
// Layer masks in scene data: an integer bit mask (bit k = layer k) or an array of layer numbers.
template <>
struct FieldTraits<physics::LayerBits> {
  static const char* Name() { return "layer mask"; }
  static bool Read(const Value& v, physics::LayerBits& out, LoadContext&, std::string& e);
  static Value Write(const physics::LayerBits& m);
};
}  // namespace plat
