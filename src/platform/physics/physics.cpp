#include "platform/physics/physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/core/object.h"
#include "platform/log/log.h"

namespace plat::physics {

namespace {

btVector3 Bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 Pl(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Below this a capsule or sphere would vanish; scene data of 0 still gets a usable shape.
constexpr float kMinExtent = 1e-4f;

// What a collider looks like to the world at one moment; a change rebuilds the shape.
struct ShapeKey {
  Collider::Shape kind = Collider::Shape::Box;
  Vec3 dims;  // box: full size; sphere: radius in x; capsules: radius in x, height in y
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

}  // namespace

struct Body {
  uint64_t serial = 0;  // registration order; contact pairs and results are ordered by it
  ComponentId component;
  ObjectId object;
  bool trigger = false;
  bool character = false;
  // Pose or shape changed since the last trigger pass, so its trigger contacts are tested again;
  // a pair of unchanged bodies keeps its last result.
  bool moved = true;
  ShapeKey key;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> co;
  btTransform pose = btTransform::getIdentity();
  // What the pose and shape were made from: while the object has not moved (see
  // SceneObject::LastTransformEdit) and these fields are the same, the pose and shape stand.
  uint64_t syncedAt = 0;
  Vec3 center;
  Vec3 dims;
};

namespace {

// Queries hold one contact manifold and one algorithm at a time; Bullet's default pools (4,096
// of each, about 4 MB) would sit unused. Beyond a pool Bullet falls back to the heap.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}

}  // namespace

struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config{SmallPools()};
  btCollisionDispatcher dispatcher{&config};
  // Queries walk the broadphase trees directly; no pair list is kept.
  btNullPairCache pairs;
  btDbvtBroadphase broadphase{&pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  uint64_t nextSerial = 1;
  std::unordered_map<uint32_t, std::unique_ptr<Body>> bodies;  // by component slot index
  std::vector<Body*> ordered;                                  // by serial
  // Trigger contacts in progress, sorted: a frame rebuilds them, so a vector beats a tree.
  std::vector<std::pair<uint64_t, uint64_t>> touching;

  ~Impl() {
    for (Body* b : ordered) world.removeCollisionObject(b->co.get());
  }

  Body* Find(const Collider& c) {
    auto it = bodies.find(c.id().index);
    return it != bodies.end() && it->second->component == c.id() ? it->second.get() : nullptr;
  }

  static ShapeKey KeyOf(const Collider& c, Vec3 scale) {
    ShapeKey k;
    k.kind = c.shape();
    Vec3 s = Abs(scale);
    float side = std::max(s.x, s.z);
    switch (k.kind) {
      case Collider::Shape::Box:
        k.dims = Abs(Vec3::Scale(static_cast<const BoxVolume&>(c).size, s));
        break;
      case Collider::Shape::Sphere:
        k.dims.x = std::fabs(static_cast<const SphereVolume&>(c).radius) * std::max(side, s.y);
        break;
      case Collider::Shape::Capsule: {
        auto& cap = static_cast<const CapsuleVolume&>(c);
        k.dims = {std::fabs(cap.radius) * side, std::fabs(cap.height) * s.y, 0};
        break;
      }
      case Collider::Shape::Character: {
        auto& cc = static_cast<const CapsuleMover&>(c);
        k.dims = {std::fabs(cc.radius) * side, std::fabs(cc.height) * s.y, 0};
        break;
      }
    }
    return k;
  }

  static std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    switch (k.kind) {
      case Collider::Shape::Box: {
        Vec3 h = k.dims * 0.5f;
        return std::make_unique<btBoxShape>(btVector3(
            std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)));
      }
      case Collider::Shape::Sphere:
        return std::make_unique<btSphereShape>(std::max(k.dims.x, kMinExtent));
      case Collider::Shape::Capsule:
      case Collider::Shape::Character: {
        float r = std::max(k.dims.x, kMinExtent);
        float cylinder = std::max(k.dims.y - 2 * r, 0.0f);
        return std::make_unique<btCapsuleShape>(r, cylinder);
      }
    }
    return nullptr;
  }

  // The collider's own size fields, as written by scene data or code.
  static Vec3 DimsOf(const Collider& c) {
    switch (c.shape()) {
      case Collider::Shape::Box:
        return static_cast<const BoxVolume&>(c).size;
      case Collider::Shape::Sphere:
        return {static_cast<const SphereVolume&>(c).radius, 0, 0};
      case Collider::Shape::Capsule: {
        auto& cap = static_cast<const CapsuleVolume&>(c);
        return {cap.radius, cap.height, 0};
      }
      case Collider::Shape::Character: {
        auto& cc = static_cast<const CapsuleMover&>(c);
        return {cc.radius, cc.height, 0};
      }
    }
    return {};
  }

  static bool Unchanged(const Body& b, const Collider& c) {
    return b.shape && c.object().LastTransformEdit() <= b.syncedAt && c.center == b.center &&
           DimsOf(c) == b.dims;
  }

  // Pose and shape from the object; true when anything changed.
  static bool Sync(Body& b, const Collider& c) {
    if (Unchanged(b, c)) return false;
    b.syncedAt = SceneObject::TransformEdits();
    b.center = c.center;
    b.dims = DimsOf(c);
    const SceneObject& o = c.object();
    Vec3 scale = o.worldScale();
    Quat rot = o.rotation();
    Vec3 origin = o.position() + rot * Vec3::Scale(c.center, scale);
    btTransform pose(b.character ? btQuaternion::getIdentity() : Bt(rot), Bt(origin));
    ShapeKey k = KeyOf(c, scale);
    bool changed = false;
    if (!b.shape || !(k == b.key)) {
      b.key = k;
      b.shape = MakeShape(k);
      b.co->setCollisionShape(b.shape.get());
      changed = true;
    }
    if (!(pose == b.pose)) {
      b.pose = pose;
      b.co->setWorldTransform(pose);
      changed = true;
    }
    if (changed) b.moved = true;
    return changed;
  }

  void Add(Collider& c) {
    if (Find(c)) return;
    auto b = std::make_unique<Body>();
    b->serial = nextSerial++;
    b->component = c.id();
    b->object = c.object().id();
    b->character = c.shape() == Collider::Shape::Character;
    b->trigger = c.triggerOnly && !b->character;
    b->co = std::make_unique<btCollisionObject>();
    b->co->setUserPointer(b.get());
    if (b->trigger)
      b->co->setCollisionFlags(b->co->getCollisionFlags() |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    Sync(*b, c);
    world.addCollisionObject(b->co.get());
    Body* raw = b.get();
    bodies[c.id().index] = std::move(b);
    ordered.push_back(raw);  // serials only grow
  }

  void Remove(Body* b) {
    world.removeCollisionObject(b->co.get());
    std::erase(ordered, b);
    std::erase_if(touching,
                  [s = b->serial](const auto& p) { return p.first == s || p.second == s; });
    bodies.erase(b->component.index);
  }

  // Drops bodies whose collider vanished without its disable hook (a scene that failed to load).
  Collider* Live(Body& b) {
    Component* c = engine().Resolve(b.component);
    return c ? static_cast<Collider*>(c) : nullptr;
  }

  void SyncAll() {
    std::vector<Body*> stale;
    for (Body* b : ordered) {
      Collider* c = Live(*b);
      if (!c) {
        stale.push_back(b);
        continue;
      }
      // The trigger flag may be changed by code while the collider is on.
      bool trigger = c->triggerOnly && !b->character;
      if (trigger != b->trigger) {
        b->trigger = trigger;
        int flags = b->co->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        b->co->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                         : flags);
        b->moved = true;
      }
      if (Sync(*b, *c)) world.updateSingleAabb(b->co.get());
    }
    for (Body* b : stale) Remove(b);
  }

  int LayerOf(const Body& b) const {
    SceneObject* o = engine().Resolve(b.object);
    return o ? o->layer() : -1;
  }
};

namespace {

PhysicsSystem::Impl* World() {
  if (!HasEngine()) return nullptr;
  auto* s = engine().system<PhysicsSystem>();
  return s ? &s->impl() : nullptr;
}

Body* BodyOf(const btCollisionObject* co) {
  return static_cast<Body*>(co->getUserPointer());
}

// Collects the solid bodies on the mask's layers that touch a query shape.
struct SolidQuery : btCollisionWorld::ContactResultCallback {
  PhysicsSystem::Impl& impl;
  LayerBits mask;
  const btCollisionObject* self;
  std::set<uint64_t> found;
  std::vector<Body*> bodies;
  bool stopAtFirst = false;
  SolidQuery(PhysicsSystem::Impl& i, LayerBits m, const btCollisionObject* s)
      : impl(i), mask(m), self(s) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (stopAtFirst && !bodies.empty()) return false;
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (co == self) return false;
    Body* b = BodyOf(co);
    return b && !b->trigger && mask.Contains(impl.LayerOf(*b));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;  // near, not touching
    const btCollisionObject* other =
        a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
    Body* body = BodyOf(other);
    if (body && found.insert(body->serial).second) bodies.push_back(body);
    return 0;
  }
};

std::vector<Body*> QuerySphere(PhysicsSystem::Impl& impl, Vec3 center, float radius, LayerBits mask,
                               bool first) {
  btSphereShape sphere(std::max(std::fabs(radius), kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  SolidQuery q(impl, mask, &probe);
  q.stopAtFirst = first;
  impl.world.contactTest(&probe, q);
  std::sort(q.bodies.begin(), q.bodies.end(),
            [](Body* a, Body* b) { return a->serial < b->serial; });
  return q.bodies;
}

}  // namespace

// ---- Colliders
// ------------------------------------------------------------------------------------

void Collider::OnEnabled() {
  if (auto* w = World()) w->Add(*this);
}

void Collider::OnDisabled() {
  if (auto* w = World())
    if (Body* b = w->Find(*this)) w->Remove(b);
}

template <class T>
static void DescribeCommon(TypeBuilder<T>& t) {
  t.field(static_cast<Vec3 T::*>(&Collider::center), "center");
  t.field(static_cast<bool T::*>(&Collider::triggerOnly), "triggerOnly");
}

void BoxVolume::Describe(TypeBuilder<BoxVolume>& t) {
  DescribeCommon(t);
  t.field(&BoxVolume::size, "size");
}

void SphereVolume::Describe(TypeBuilder<SphereVolume>& t) {
  DescribeCommon(t);
  t.field(&SphereVolume::radius, "radius");
}

void CapsuleVolume::Describe(TypeBuilder<CapsuleVolume>& t) {
  DescribeCommon(t);
  t.field(&CapsuleVolume::radius, "radius");
  t.field(&CapsuleVolume::height, "height");
}

void CapsuleMover::Describe(TypeBuilder<CapsuleMover>& t) {
  t.field(static_cast<Vec3 CapsuleMover::*>(&Collider::center), "center");
  t.field(&CapsuleMover::radius, "radius");
  t.field(&CapsuleMover::height, "height");
  t.field(&CapsuleMover::slopeLimit, "slopeLimit");
  t.field(&CapsuleMover::stepOffset, "stepOffset");
  t.field(&CapsuleMover::skinWidth, "skinWidth");
  t.property("velocity", [](const CapsuleMover& c) { return c.velocity; });
  t.property("onGround", [](const CapsuleMover& c) { return c.onGround; });
}

static AutoRegister<BoxVolume> boxRegistered("BoxVolume");
static AutoRegister<SphereVolume> sphereRegistered("SphereVolume");
static AutoRegister<CapsuleVolume> capsuleRegistered("CapsuleVolume");
static AutoRegister<CapsuleMover> characterRegistered("CapsuleMover");

// ---- Character movement
// -----------------------------------------------------------------------------

namespace {

// The nearest solid surface the moving capsule runs into. Surfaces it only grazes or leaves are
// skipped, so a capsule resting on a floor or against a wall can still slide along it.
struct SweepQuery : btCollisionWorld::ClosestConvexResultCallback {
  PhysicsSystem::Impl& impl;
  const btCollisionObject* self;
  btVector3 motion;
  SweepQuery(PhysicsSystem::Impl& i, const btCollisionObject* s, const btVector3& from,
             const btVector3& to)
      : ClosestConvexResultCallback(from, to), impl(i), self(s), motion(to - from) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (co == self) return false;
    Body* b = BodyOf(co);
    return b && !b->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) >= -1e-6f * motion.length()) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Pushes out of solid colliders the capsule overlaps.
struct PenetrationQuery : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  btVector3 push{0, 0, 0};
  explicit PenetrationQuery(const btCollisionObject* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (co == self) return false;
    Body* b = BodyOf(co);
    return b && !b->trigger;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    btScalar depth = cp.getDistance();
    if (depth >= 0) return 0;
    // The normal points from the second object to the first.
    btVector3 n = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    btVector3 p = n * -depth;
    // Largest push per axis, so several contacts with one surface do not add up.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(p[i]) > std::fabs(push[i])) push[i] = p[i];
    return 0;
  }
};

void PlaceBody(PhysicsSystem::Impl& w, Body& b, const btVector3& p) {
  b.co->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
  w.world.updateSingleAabb(b.co.get());
  b.moved = true;
}

// Out of the solid colliders the capsule overlaps; a few rounds, as one push can reveal another.
void PushOut(PhysicsSystem::Impl& w, Body& b, btVector3& pos) {
  for (int i = 0; i < 4; ++i) {
    PenetrationQuery pen(b.co.get());
    w.world.contactTest(b.co.get(), pen);
    if (pen.push.length2() < 1e-10f) break;
    pos += pen.push;
    PlaceBody(w, b, pos);
  }
}

// What is left of a slide along surface n after the surfaces hit before: in a crease of two
// surfaces it runs along their common line, or stops in a corner.
btVector3 AlongCreases(const std::vector<btVector3>& planes, const btVector3& n, btVector3 left) {
  for (const btVector3& p : planes) {
    if (left.dot(p) < 0) {
      btVector3 crease = p.cross(n);
      if (crease.length2() < 1e-8f) {
        left.setZero();
      } else {
        crease.normalize();
        left = crease * left.dot(crease);
      }
      break;
    }
  }
  return left;
}

struct Slide {
  btVector3 moved{0, 0, 0};  // applied displacement (apart from push-outs), for the velocity
  bool grounded = false;
};

// Collide and slide: sweeps the capsule along the displacement and slides the rest along what it
// hits; surfaces steeper than the slope limit count as walls.
Slide SlideFrom(PhysicsSystem::Impl& w, Body& b, btVector3& pos, btVector3 remaining, float skin,
                float minUp) {
  auto* shape = static_cast<btConvexShape*>(b.shape.get());
  Slide out;
  std::vector<btVector3> planes;
  for (int iter = 0; iter < 5 && remaining.length2() > 1e-14f; ++iter) {
    btTransform from(btQuaternion::getIdentity(), pos),
        to(btQuaternion::getIdentity(), pos + remaining);
    SweepQuery q(w, b.co.get(), pos, pos + remaining);
    w.world.convexSweepTest(shape, from, to, q);
    if (!q.hasHit()) {
      pos += remaining;
      out.moved += remaining;
      break;
    }
    btVector3 n = q.m_hitNormalWorld.normalized();
    if (n.y() > 1e-3f) out.grounded = true;
    // Too steep to walk up: slide as on a wall.
    if (n.y() > 0 && n.y() < minUp) {
      btVector3 flat(n.x(), 0, n.z());
      if (flat.length2() > 1e-8f) n = flat.normalized();
    }
    btVector3 travel = remaining * q.m_closestHitFraction;
    pos += travel + q.m_hitNormalWorld.normalized() * skin * 0.5f;
    out.moved += travel;
    btVector3 left = remaining - travel;
    left -= n * left.dot(n);
    left = AlongCreases(planes, n, left);
    planes.push_back(n);
    if (planes.size() >= 3) left.setZero();
    remaining = left;
  }
  return out;
}

}  // namespace

void CapsuleMover::Move(Vec3 displacement) {
  if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) ||
      !std::isfinite(displacement.z)) {
    log::EngineError("CapsuleMover.Move: displacement is not a finite vector; not moved");
    return;
  }
  SceneObject& o = object();
  PhysicsSystem::Impl* w = IsEnabledInTree() ? World() : nullptr;
  Body* b = w ? w->Find(*this) : nullptr;
  float dt = engine().scaledFrameTime();
  if (!b) {
    // Not in a world: move freely.
    o.SetPosition(o.position() + displacement);
    if (dt > 0) velocity = displacement / dt;
    onGround = false;
    return;
  }
  // The object may have been placed since the last step.
  if (PhysicsSystem::Impl::Sync(*b, *this)) w->world.updateSingleAabb(b->co.get());
  btVector3 start = b->pose.getOrigin();
  btVector3 pos = start;
  PushOut(*w, *b, pos);
  Slide slide = SlideFrom(*w, *b, pos, Bt(displacement), std::max(skinWidth, 1e-4f),
                          std::cos(slopeLimit * kDegToRad));
  PlaceBody(*w, *b, pos);
  b->pose = btTransform(btQuaternion::getIdentity(), pos);

  o.SetPosition(o.position() + Pl(pos - start));
  // Re-read our own pose from the object so rounding of the object transform is what we store.
  PhysicsSystem::Impl::Sync(*b, *this);
  w->world.updateSingleAabb(b->co.get());
  if (dt > 0) velocity = Pl(slide.moved) / dt;
  onGround = slide.grounded;
}

// ---- Queries
// ----------------------------------------------------------------------------------------

bool AnyInSphere(Vec3 center, float radius, LayerBits mask) {
  auto* w = World();
  return w && !QuerySphere(*w, center, radius, mask, true).empty();
}

std::vector<Collider*> ObjectsInSphere(Vec3 center, float radius, LayerBits mask) {
  std::vector<Collider*> out;
  auto* w = World();
  if (!w) return out;
  for (Body* b : QuerySphere(*w, center, radius, mask, false))
    if (Collider* c = w->Live(*b)) out.push_back(c);
  return out;
}

// ---- The step
// -------------------------------------------------------------------------------------

namespace {

struct TriggerQuery : btCollisionWorld::ContactResultCallback {
  const Body* self;
  std::vector<const Body*> others;
  explicit TriggerQuery(const Body* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Body* b = BodyOf(co);
    // Two colliders of one object never report each other.
    return b && b != self && !(b->object == self->object);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() > 0) return 0;  // near, not touching
    const btCollisionObject* other =
        BodyOf(a->getCollisionObject()) == self ? b->getCollisionObject() : a->getCollisionObject();
    const Body* body = BodyOf(other);
    if (std::find(others.begin(), others.end(), body) == others.end()) others.push_back(body);
    return 0;
  }
};

void Deliver(ObjectId to, ObjectId from) {
  SceneObject* target = engine().Resolve(to);
  if (!target) return;
  std::vector<ComponentId> ids;
  for (const auto& c : target->components()) ids.push_back(c->id());
  for (ComponentId id : ids) {
    Component* c = engine().Resolve(id);
    SceneObject* other = engine().Resolve(from);
    if (!other) return;
    if (c && c->IsEnabledInTree()) c->OnTriggerEntered(*other);
  }
}

// Every collider whose bounds overlap a box, in the broadphase's order.
struct BoundsQuery : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>& found;
  explicit BoundsQuery(std::vector<const btCollisionObject*>& out) : found(out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

using Contacts = std::vector<std::pair<uint64_t, uint64_t>>;

bool Holds(const Contacts& sorted, const std::pair<uint64_t, uint64_t>& pair) {
  return std::binary_search(sorted.begin(), sorted.end(), pair);
}

// The trigger contacts now, sorted. The narrow test (GJK, and EPA for overlaps) runs only for
// pairs in which a side moved or changed since the last pass; a pair of unchanged bodies keeps its
// result.
Contacts TriggerContacts(PhysicsSystem::Impl& w) {
  Contacts now;
  std::set<std::pair<uint64_t, uint64_t>> bothTriggers;  // found so far between two triggers
  std::vector<const btCollisionObject*> near;
  for (Body* b : w.ordered) {
    if (!b->trigger) continue;
    near.clear();
    btVector3 lo, hi;
    b->co->getCollisionShape()->getAabb(b->co->getWorldTransform(), lo, hi);
    BoundsQuery bounds(near);
    w.world.getBroadphase()->aabbTest(lo, hi, bounds);
    for (const btCollisionObject* co : near) {
      const Body* o = BodyOf(co);
      // Two colliders of one object never report each other.
      if (!o || o == b || o->object == b->object) continue;
      const std::pair<uint64_t, uint64_t> pair = std::minmax(b->serial, o->serial);
      // Only a pair of triggers can have been found from the other side already.
      if (o->trigger && bothTriggers.contains(pair)) continue;
      bool touch = false;
      if (!b->moved && !o->moved) {
        touch = Holds(w.touching, pair);
      } else {
        TriggerQuery q(b);
        w.world.contactPairTest(b->co.get(), const_cast<btCollisionObject*>(co), q);
        touch = !q.others.empty();
      }
      if (!touch) continue;
      now.push_back(pair);
      if (o->trigger) bothTriggers.insert(pair);
    }
  }
  for (Body* b : w.ordered) b->moved = false;
  std::sort(now.begin(), now.end());
  return now;
}

}  // namespace

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::StepPhysics(float) {
  Impl& w = *impl_;
  w.SyncAll();

  Contacts now = TriggerContacts(w);
  Contacts began;
  for (const auto& p : now)
    if (!Holds(w.touching, p)) began.push_back(p);
  w.touching = std::move(now);

  // Reports may switch colliders off or destroy objects: each one checks that both sides still
  // take part.
  auto bySerial = [&](uint64_t s) -> Body* {
    auto it = std::lower_bound(w.ordered.begin(), w.ordered.end(), s,
                               [](Body* b, uint64_t v) { return b->serial < v; });
    return it != w.ordered.end() && (*it)->serial == s ? *it : nullptr;
  };
  for (const auto& [sa, sb] : began) {
    Body* a = bySerial(sa);
    Body* b = bySerial(sb);
    if (!a || !b) continue;
    ObjectId oa = a->object, ob = b->object;
    Deliver(oa, ob);
    // The first side's handlers may have switched the second collider (or its own) off.
    a = bySerial(sa);
    b = bySerial(sb);
    if (!a || !b) continue;
    Deliver(ob, oa);
  }
}

void PhysicsSystem::OnObjectRemoved(SceneObject& object) {
  std::vector<Body*> gone;
  for (Body* b : impl_->ordered)
    if (b->object == object.id()) gone.push_back(b);
  for (Body* b : gone) impl_->Remove(b);
}

static SystemInstaller installer([](Engine& e) { e.AddSystem(std::make_unique<PhysicsSystem>()); });

}  // namespace plat::physics

namespace plat {

bool FieldTraits<physics::LayerBits>::Read(const Value& v, physics::LayerBits& out, LoadContext&,
                                           std::string& e) {
  if (v.IsInt()) {
    int64_t bits = v.AsInt();
    if (bits < 0 || bits > 0xFFFFFFFFll) {
      e = "layer mask out of range";
      return false;
    }
    out.value = static_cast<uint32_t>(bits);
    return true;
  }
  if (v.IsArray()) {
    physics::LayerBits m;
    for (const Value& x : v.AsArray()) {
      if (!x.IsInt() || x.AsInt() < 0 || x.AsInt() > 31) {
        e = "layer numbers are integers 0 to 31";
        return false;
      }
      m.value |= 1u << x.AsInt();
    }
    out = m;
    return true;
  }
  e = ExpectedError("layer mask (integer or array of layers)", v);
  return false;
}

Value FieldTraits<physics::LayerBits>::Write(const physics::LayerBits& m) {
  return Value(static_cast<int64_t>(m.value));
}

}  // namespace plat
