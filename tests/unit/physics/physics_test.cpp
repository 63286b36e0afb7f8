/*
 * Builds small scenes, runs frames and checks what the collision code reports: trigger contacts,
 * sphere queries, capsule movement and layer masks read from JSON. The fixture's boxes carry a
 * logging component, so trigger reports land as text in one global list, which tests compare with
 * exact lines in exact order. A test changes the scene, runs a frame and then reads the list,
 * because a contact shows up only once a frame has run. Sphere queries and capsule moves answer
 * directly.
 */
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace {

using plat::Vec3;
using plat::physics::BoxVolume;
using plat::physics::CapsuleMover;
using plat::physics::LayerBits;
using plat::physics::SphereVolume;

// Writes "<object> <- <other>" for each trigger report it gets.
std::vector<std::string> gReports;
// In the expected pairs the object created first is told first, so the order of creation in a test
// matters.
class TriggerLog : public plat::Component {
 public:
  void OnTriggerEntered(plat::SceneObject& other) override {
    gReports.push_back(object().name() + " <- " + other.name());
  }
  static void Describe(plat::TypeBuilder<TriggerLog>&) {}
};
plat::AutoRegister<TriggerLog> registered("TestTriggerLog");

class PhysicsTest : public ::testing::Test {
 protected:
  // The list is global and outlives each test, so lines left by an earlier test would break the
  // exact comparisons.
  void SetUp() override {
    gReports.clear();
    plat::RunSystemInstallers(e);
  }
  // Solid boxes get the logger too, since both sides of a contact are told, not just the trigger.
  // Callers keep the returned reference while they create further objects.
  plat::SceneObject& Box(const char* name, Vec3 at, Vec3 size, bool trigger, int layer = 0) {
    auto& o = e.CreateObject(name);
    o.SetLayer(layer);
    o.SetPosition(at);
    auto& c = o.Add<BoxVolume>();
    c.size = size;
    c.triggerOnly = trigger;
    o.Add<TriggerLog>();
    return o;
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) e.RunFrame(1.0 / 60);
  }
  plat::Engine e;
};

TEST_F(PhysicsTest, TriggerEnterIsReportedOncePerContactToBothObjects) {
  Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
  auto& mover = Box("Mover", {5, 0, 0}, {1, 1, 1}, false);
  // The boxes span x -0.5 to 0.5 and 4.5 to 5.5, so nothing touches yet.
  Frame();
  EXPECT_TRUE(gReports.empty());

  // The mover now spans x 0 to 1 and overlaps the volume by half a unit.
  mover.SetPosition({0.5f, 0, 0});
  Frame();
  EXPECT_EQ(gReports, (std::vector<std::string>{"Volume <- Mover", "Mover <- Volume"}));
  Frame(5);  // still inside: no new report
  EXPECT_EQ(gReports.size(), 2u);

  // A frame has to run while the boxes are apart. Two position changes without one between them
  // would look like an unbroken overlap.
  mover.SetPosition({5, 0, 0});
  Frame();
  mover.SetPosition({0, 0.2f, 0});
  Frame();
  EXPECT_EQ(gReports.size(), 4u) << "leaving and entering again begins a new contact";
}

TEST_F(PhysicsTest, DisabledOrInactiveCollidersReportNothing) {
  Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
  auto& off = Box("Off", {0, 0, 0}, {1, 1, 1}, false);
  // All three boxes share one place, so only the disabled collider and the inactive object keep
  // the list empty.
  off.Get<BoxVolume>()->SetEnabled(false);
  auto& sleeping = Box("Sleeping", {0, 0, 0}, {1, 1, 1}, false);
  sleeping.SetActiveFlag(false);
  Frame(2);
  EXPECT_TRUE(gReports.empty());

  // Switching back on while overlapping begins a contact.
  off.Get<BoxVolume>()->SetEnabled(true);
  // "Sleeping" is still inactive, so the only new pair is the one with "Off".
  Frame();
  EXPECT_EQ(gReports, (std::vector<std::string>{"Volume <- Off", "Off <- Volume"}));
}

TEST_F(PhysicsTest, DisablingDuringTheReportStopsTheOtherSide) {
  // A pickup switches the volume's collider off in its handler: the volume's object gets nothing.
  struct Disabler : plat::Component {
    void OnTriggerEntered(plat::SceneObject& other) override {
      other.Get<BoxVolume>()->SetEnabled(false);
      gReports.push_back("picked " + other.name());
    }
    static void Describe(plat::TypeBuilder<Disabler>&) {}
  };
  static plat::AutoRegister<Disabler> reg("TestDisabler");
  // The player is created before the toy so that its handler runs first. If the toy were told
  // first, its logger would add "Toy <- Player" before the collider was off.
  auto& player = e.CreateObject("Player");
  player.Add<SphereVolume>();
  player.Add<Disabler>();
  Box("Toy", {0, 0, 0}, {1, 1, 1}, true);
  Frame(3);
  EXPECT_EQ(gReports, (std::vector<std::string>{"picked Toy"}));
}

TEST_F(PhysicsTest, NoContactsBeginAtTimeScaleZero) {
  Box("Volume", {0, 0, 0}, {1, 1, 1}, true);
  auto& mover = Box("Mover", {5, 0, 0}, {1, 1, 1}, false);
  Frame();
  // An overlap that starts while time stands still is held back, not lost: ten stopped frames give
  // nothing, and the first running frame gives both reports.
  e.SetTimeScale(0);
  mover.SetPosition({0, 0, 0});
  Frame(10);
  EXPECT_TRUE(gReports.empty());
  e.SetTimeScale(1);
  Frame();
  EXPECT_EQ(gReports.size(), 2u);
}

TEST_F(PhysicsTest, SphereOverlapHonoursLayersAndIgnoresTriggers) {
  // The ground spans y -1 to 0. A sphere at y 0.14 with radius 0.5 reaches down to -0.36 and hits
  // it, while radius 0.1 stops at 0.04, just above.
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false, 3);
  Box("Zone", {0, 5, 0}, {4, 4, 4}, true, 3);
  Box("Crate", {5, 0.5f, 5}, {1, 1, 1}, false, 4);
  Frame();
  struct Case {
    Vec3 at;
    float radius;
    LayerBits mask;
    bool hit;
  } cases[] = {
      {{0, 0.14f, 0}, 0.5f, LayerBits::Of({3}), true},     // ground under the sphere
      {{0, 0.14f, 0}, 0.5f, LayerBits::Of({4}), false},    // ground not in the mask
      {{0, 0.14f, 0}, 0.1f, LayerBits::Of({3}), false},    // too small to reach it
      {{0, 5, 0}, 0.5f, LayerBits::Of({3}), false},        // only a trigger there
      {{5, 0.5f, 5}, 0.2f, LayerBits::Of({3, 4}), true},   // the crate
      {{5, 0.5f, 5}, 0.2f, LayerBits{}, false},            // empty mask
      {{5, 0.5f, 5}, 0.2f, LayerBits{0xFFFFFFFFu}, true},  // every layer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::physics::AnyInSphere(c.at, c.radius, c.mask), c.hit)
        << c.at.x << "," << c.at.y << "," << c.at.z << " r=" << c.radius
        << " mask=" << c.mask.value;
  }
  // Radius 100 covers all three boxes, but the trigger "Zone" is left out, which leaves the ground
  // and the crate.
  auto all = plat::physics::ObjectsInSphere({0, 0, 0}, 100, LayerBits{0xFFFFFFFFu});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->object().name(), "Ground");
  // A layer change counts at once.
  all[1]->object().SetLayer(9);
  // The crate has gone from layer 4 to 9, so the mask misses it although no frame ran in between.
  EXPECT_FALSE(plat::physics::AnyInSphere({5, 0.5f, 5}, 0.2f, LayerBits::Of({3, 4})));
}

TEST_F(PhysicsTest, CharacterSlidesAlongWallsAndRestsOnTheFloor) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false, 3);
  Box("Wall", {3, 1, 0}, {1, 2, 40}, false, 3);
  auto& p = e.CreateObject("Player");
  auto& cc = p.Add<CapsuleMover>();
  cc.center = {0, 1, 0};
  Frame();
  // Diagonally into the wall at x = 2.5: x stops at the capsule's radius from it, z goes on.
  for (int i = 0; i < 120; ++i) {
    // 120 steps of 0.05 ask for 6 units on both x and z. The wall stops x at 2.5 - 0.5 = 2, and z
    // gets its full 6. The small downward part presses the capsule on the floor, which keeps
    // onGround true.
    cc.Move(Vec3{1, -0.5f, 1} * 0.05f);
    e.RunFrame(1.0 / 60);
  }
  EXPECT_NEAR(p.position().x, 2.0f, 0.02f);
  EXPECT_NEAR(p.position().z, 6.0f, 0.02f);
  EXPECT_NEAR(p.position().y, 0.0f, 0.02f);
  EXPECT_TRUE(cc.onGround);

  // A teleported character is simply where it was put.
  p.SetPosition({-5, 0, -5});
  // No frame runs between the teleport and this move, so the move must start from the new place:
  // -5 + 0.1 = -4.9. It has no downward part, so onGround turns false even at floor height.
  cc.Move({0.1f, 0, 0});
  EXPECT_NEAR(p.position().x, -4.9f, 1e-4f);
  EXPECT_NEAR(p.position().z, -5.0f, 1e-4f);
  EXPECT_FALSE(cc.onGround);
}

TEST_F(PhysicsTest, CharacterPassesThroughTriggersAndReportsThem) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false, 3);
  Box("Toy", {0, 1, 2}, {1, 1, 1}, true);
  auto& p = e.CreateObject("Player");
  auto& cc = p.Add<CapsuleMover>();
  cc.center = {0, 1, 0};
  p.Add<TriggerLog>();
  for (int i = 0; i < 60; ++i) {
    // 60 steps of 0.1 carry the capsule to z 6, straight through the toy at z 1.5 to 2.5. A solid
    // toy would have stopped it.
    cc.Move({0, -0.01f, 0.1f});
    Frame();
  }
  EXPECT_NEAR(p.position().z, 6.0f, 1e-3f);
  EXPECT_EQ(gReports, (std::vector<std::string>{"Toy <- Player", "Player <- Toy"}));
}

// Contacts of colliders that stay still are not tested again, so every other way a collider can
// come into a trigger (or leave it) must be noticed: through its parents, its own fields, being
// re-parented, the trigger's fields, or a solid box becoming a trigger.
TEST_F(PhysicsTest, ContactsFollowEveryChangeOfPoseOrShape) {
  struct Scene {
    plat::SceneObject& zone;
    plat::SceneObject& holder;  // at x 5; the box is its child at local x 5, so at x 10
    plat::SceneObject& other;   // at x -5
    plat::SceneObject& box;
  };
  // prepare sets the case up before the list is cleared. apply brings box and zone together for
  // true and parts them for false, so one loop can test entering, leaving and entering again.
  struct Case {
    const char* what;
    std::function<void(Scene&)> prepare;
    std::function<void(Scene&, bool in)> apply;
  };
  auto nothing = [](Scene&) {};
  const Case cases[] = {
      {"parent moved", nothing,
       [](Scene& s, bool in) {
         // The zone spans x -1 to 1. With the holder at -5, the box at local 5 lands at x 0.
         s.holder.SetPosition({in ? -5.0f : 5.0f, 0, s.holder.position().z});
       }},
      {"parent turned", nothing,
       [](Scene& s, bool in) {
         // Half a turn about y points the local offset of 5 the other way: 5 - 5 = 0.
         s.holder.SetLocalEuler({0, in ? 180.0f : 0.0f, 0});
       }},
      {"parent mirrored", nothing,
       [](Scene& s, bool in) {
         s.holder.SetLocalScale({in ? -1.0f : 1.0f, 1, 1});
       }},
      {"box grown", nothing,
       [](Scene& s, bool in) {
         // The box stays centred at x 10, but a width of 21 makes it reach down to -0.5, inside
         // the zone.
         s.box.Get<BoxVolume>()->size = {in ? 21.0f : 1.0f, 1, 1};
       }},
      {"box centre moved", nothing,
       [](Scene& s, bool in) {
         s.box.Get<BoxVolume>()->center = {in ? -10.0f : 0.0f, 0, 0};
       }},
      {"box re-parented in place", nothing,
       [](Scene& s, bool in) { s.box.SetParent(in ? &s.other : &s.holder, false); }},
      {"zone centre moved", nothing,
       [](Scene& s, bool in) {
         // Here the zone's shape goes to the box at x 10 while neither object moves.
         s.zone.Get<BoxVolume>()->center = {in ? 10.0f : 0.0f, 0, 0};
       }},
      {"solid zone becomes a trigger",
       [](Scene& s) {
         // The box already lies inside the solid zone, so the flag is the only thing that changes
         // later.
         s.zone.Get<BoxVolume>()->triggerOnly = false;
         s.holder.SetPosition({-5, 0, s.holder.position().z});
       },
       [](Scene& s, bool in) { s.zone.Get<BoxVolume>()->triggerOnly = in; }},
  };
  float z = 0;
  for (const Case& c : cases) {
    z += 100;  // each case far from the others
    auto& holder = e.CreateObject("Holder");
    holder.SetPosition({5, 0, z});
    auto& other = e.CreateObject("Other");
    other.SetPosition({-5, 0, z});
    // Braced initialisers run from left to right, so the zone is created before the box, as the
    // expected order of reports needs.
    Scene s{Box("Zone", {0, 0, z}, {2, 2, 2}, true), holder, other,
            Box("Box", {10, 0, z}, {1, 1, 1}, false)};
    // This call keeps the world position, giving the box local x 5. The re-parenting case passes
    // false to keep the local offset instead, which puts the box at -5 + 5 = 0.
    s.box.SetParent(&holder);
    c.prepare(s);
    gReports.clear();
    Frame(2);
    EXPECT_TRUE(gReports.empty()) << c.what;
    c.apply(s, true);
    Frame();
    EXPECT_EQ(gReports, (std::vector<std::string>{"Zone <- Box", "Box <- Zone"})) << c.what;
    // Frames without a change come before each apply, so that every change has to be noticed from
    // rest.
    Frame(2);
    c.apply(s, false);
    Frame(2);
    c.apply(s, true);
    Frame();
    // Had the leaving been missed, the second entry would add nothing and the count would stay at
    // 2.
    EXPECT_EQ(gReports.size(), 4u) << c.what << ": leaving was missed";
  }
}

TEST(LayerMaskField, ReadsBitsOrLayerLists) {
  // Read demands a context, but a mask refers to no objects or templates, so this one resolves
  // nothing.
  struct NoContext : plat::LoadContext {
    void Defer(std::function<bool(plat::LoadContext&, std::string&)>) override {}
    plat::SceneObject* ResolvePath(std::string_view) override { return nullptr; }
    bool ResolveTemplate(std::string_view, plat::TemplateRef&, std::string&) override {
      return false;
    }
  } ctx;
  // A number is taken as the bits themselves and a list as layer indices from 0 to 31: [3] gives 1
  // << 3 = 8, and [0, 31] gives 1 + 0x80000000. Layer 32, negative numbers, names and fractions
  // are refused.
  struct Case {
    const char* json;
    bool ok;
    uint32_t bits;
  } cases[] = {{"8", true, 8},           {"[3]", true, 8},   {"[0, 31]", true, 0x80000001u},
               {"[]", true, 0},          {"[32]", false, 0}, {"-1", false, 0},
               {"\"Ground\"", false, 0}, {"1.5", false, 0}};
  for (const Case& c : cases) {
    plat::Value v;
    std::string error;
    // Every text here is valid JSON, so a refusal can come only from Read.
    ASSERT_TRUE(plat::Value::FromJson(c.json, v, error)) << c.json;
    LayerBits m;
    EXPECT_EQ(plat::FieldTraits<LayerBits>::Read(v, m, ctx, error), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(m.value, c.bits) << c.json;
    }
  }
}

}  // namespace
