#include "platform/nav/nav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "nav_scenes.h"
#include "platform/anim/state_animation.h"
#include "platform/core/engine.h"

namespace {

using plat::Vec3;
using plat::anim::StateAnimation;
using plat::nav::NavAgent;
using plat::nav::NavSystem;

constexpr double kDt = 1.0 / 60;

// The fixture level: a 20 x 20 floor (top at y 0) cut by a wall along z = 0 from x = -10 to 6.
class NavScene : public ::testing::Test {
 protected:
  void SetUp() override {
    nav = &e.AddSystem(std::make_unique<NavSystem>());
    std::string error;
    ASSERT_TRUE(e.UseBuildList(std::string(TOYHUNT_FIXTURE_DIR) + "/nav/build.json", error))
        << error;
    ASSERT_TRUE(e.LoadSceneAtOnce(0));
    walkerObject = Root("Walker");
    ASSERT_NE(walkerObject, nullptr);
    walker = walkerObject->Get<NavAgent>();
    ASSERT_NE(walker, nullptr);
    e.RunFrame(kDt);  // first runs; the mesh is built
  }

  plat::SceneObject* Root(const std::string& name) {
    for (plat::SceneObject* o : e.Roots())
      if (o->name() == name) return o;
    return nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.RunFrame(kDt);
  }
  // Runs until the walker arrives; the frames it took, or -1.
  int WalkUntilArrived(int limit) {
    for (int i = 0; i < limit; ++i) {
      e.RunFrame(kDt);
      if (walker->arrived()) return i + 1;
    }
    return -1;
  }

  plat::Engine e;
  NavSystem* nav = nullptr;
  plat::SceneObject* walkerObject = nullptr;
  NavAgent* walker = nullptr;
};

TEST_F(NavScene, BuildsTheMeshAndPlacesAgentsOnIt) {
  ASSERT_TRUE(nav->HasMesh());
  EXPECT_TRUE(nav->lastBuild().ok);
  EXPECT_GT(nav->lastBuild().polygons, 1);
  EXPECT_TRUE(walker->onMesh());
  EXPECT_NEAR(walkerObject->position().y, 0, 0.15);
  // Inside the middle wall there is no floor: the nearest point lies beside it.
  Vec3 p;
  ASSERT_TRUE(nav->NearestPoint({-2, 0, 0}, p));
  EXPECT_GE(std::fabs(p.z), 0.25f + 0.35f);
}

TEST_F(NavScene, PathGoesAroundTheWallAndRemainingDistanceShrinksToArrival) {
  const float around = nav->PathLength({0, 0, -5}, {0, 0, 5});
  EXPECT_GT(around, 15);  // straight through would be 10; the way round passes x = 6.6
  EXPECT_LT(around, 18);

  ASSERT_TRUE(walker->GoTo({0, 0, 5}));
  EXPECT_TRUE(walker->hasRoute());
  EXPECT_FALSE(walker->arrived());
  // Known at once, from the path, before any step.
  EXPECT_NEAR(walker->pathRemaining(), around, 0.5);

  float last = walker->pathRemaining();
  bool passedTheEnd = false;
  int frames = 0;
  for (; frames < 60 * 15 && !walker->arrived(); ++frames) {
    e.RunFrame(kDt);
    Vec3 p = walkerObject->position();
    // Never through the wall (x up to 6, 0.25 thick).
    if (p.x < 6) {
      EXPECT_GT(std::fabs(p.z), 0.25f) << "frame " << frames << " at x " << p.x;
    }
    if (p.x > 6) passedTheEnd = true;
    float now = walker->pathRemaining();
    EXPECT_LE(now, last + 0.05f) << "frame " << frames;
    last = now;
  }
  EXPECT_TRUE(passedTheEnd);
  ASSERT_TRUE(walker->arrived()) << "remaining " << walker->pathRemaining();
  EXPECT_LE(walker->pathRemaining(), walker->arriveDistance);
  EXPECT_NEAR(Distance(walkerObject->position(), Vec3{0, 0, 5}), 0, 0.15);
  EXPECT_EQ(walker->velocity(), Vec3{});
  // Roughly path length / speed: it did not dawdle.
  EXPECT_LT(frames * kDt, around / walker->speed + 2.0);
  // And it stays there.
  Vec3 at = walkerObject->position();
  Frames(30);
  EXPECT_NEAR(Distance(walkerObject->position(), at), 0, 1e-3);
}

// remainingBelow answers pathRemaining() < d each time, whether the straight line settles it or
// the length must be worked out: near and far targets, one behind the wall (the way round is
// longer than the line), limits on both sides of the line and of the length.
TEST_F(NavScene, RemainingBelowAgreesWithTheRemainingDistance) {
  const Vec3 targets[] = {{0.05f, 0, -5}, {0.15f, 0, -5.1f}, {4, 0, -8}, {0, 0, 5}, {-8, 0, 8}};
  for (const Vec3& target : targets) {
    ASSERT_TRUE(walker->GoTo(target));
    const float length = walker->pathRemaining();
    const float line = Distance(walkerObject->position(), target);
    const float limits[] = {0.05f,          0.2f,           line - 0.01f, line + 0.01f,
                            length - 0.01f, length + 0.01f, 1000};
    for (float limit : limits) {
      ASSERT_TRUE(walker->GoTo(target));  // the length unknown again
      EXPECT_EQ(walker->remainingBelow(limit), length < limit)
          << "target " << target.x << ", " << target.z << " limit " << limit;
      EXPECT_NEAR(walker->pathRemaining(), length, 1e-4);
    }
  }
  walker->ClearRoute();
  EXPECT_TRUE(walker->remainingBelow(0.2f));  // no path: 0 left
  EXPECT_FALSE(walker->remainingBelow(0));
}

TEST_F(NavScene, FacesTheWayItWalks) {
  ASSERT_TRUE(walker->GoTo({3, 0, -5}));  // straight along +x, short of the turned wall
  Frames(60);
  Vec3 f = walkerObject->forward();
  EXPECT_GT(f.x, 0.95f) << f.x << " " << f.y << " " << f.z;
  EXPECT_NEAR(f.y, 0, 1e-3);
}

TEST_F(NavScene, DestinationsOffTheMeshTakeTheNearestPoint) {
  struct Case {
    Vec3 target;
    bool ok;
    Vec3 expected;  // where the agent heads
    float tolerance;
  };
  // The floor ends at x = 10; agents keep their radius (0.4, rounded up to cells) from its edge.
  const std::vector<Case> cases = {
      {{15, 0, -5}, true, {9.3f, 0, -5}, 0.35f},        // beside the floor
      {{3, 3, -3}, true, {3, 0, -3}, 0.05f},            // above it
      {{-2, 0, -0.15f}, true, {-2, 0, -0.75f}, 0.25f},  // inside the wall: its near side
      {{40, 0, -5}, false, {}, 0},                      // too far from anything walkable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target.x) + "," + std::to_string(c.target.y) + "," +
                 std::to_string(c.target.z));
    walker->ClearRoute();
    bool ok = walker->GoTo(c.target);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_FALSE(walker->hasRoute());
      continue;
    }
    EXPECT_NEAR(walker->destination().x, c.expected.x, c.tolerance);
    EXPECT_NEAR(walker->destination().y, c.expected.y, 0.15);
    EXPECT_NEAR(walker->destination().z, c.expected.z, c.tolerance);
  }
  // A refused destination keeps the path already being walked.
  ASSERT_TRUE(walker->GoTo({8, 0, -5}));
  EXPECT_FALSE(walker->GoTo({40, 0, 40}));
  EXPECT_TRUE(walker->hasRoute());
  EXPECT_NEAR(walker->destination().x, 8, 0.01);
}

TEST_F(NavScene, StopHaltsAndKeepsThePathResumeGoesOn) {
  ASSERT_TRUE(walker->GoTo({8, 0, -5}));
  Frames(20);
  walker->Stop();
  EXPECT_TRUE(walker->halted());
  Vec3 at = walkerObject->position();
  float remaining = walker->pathRemaining();
  Frames(30);
  EXPECT_NEAR(Distance(walkerObject->position(), at), 0, 1e-4);
  EXPECT_TRUE(walker->hasRoute());
  EXPECT_FLOAT_EQ(walker->pathRemaining(), remaining);
  EXPECT_EQ(walker->velocity(), Vec3{});
  // A destination set while stopped is planned but not walked.
  ASSERT_TRUE(walker->GoTo({8, 0, -8}));
  Frames(10);
  EXPECT_NEAR(Distance(walkerObject->position(), at), 0, 1e-4);
  walker->Resume();
  EXPECT_FALSE(walker->halted());
  EXPECT_GT(WalkUntilArrived(60 * 10), 0);
  EXPECT_NEAR(Distance(walkerObject->position(), Vec3{8, 0, -8}), 0, 0.15);
}

TEST_F(NavScene, DisabledAgentStandsStillAndRefusesDestinations) {
  ASSERT_TRUE(walker->GoTo({8, 0, -5}));
  Frames(10);
  walker->Stop();
  walker->SetEnabled(false);
  Vec3 at = walkerObject->position();
  EXPECT_FALSE(walker->GoTo({0, 0, 5}));
  EXPECT_FALSE(walker->hasRoute());
  EXPECT_FALSE(walker->onMesh());
  Frames(30);
  EXPECT_NEAR(Distance(walkerObject->position(), at), 0, 1e-4);
  // Enabled again it starts from where it stands.
  walker->SetEnabled(true);
  walker->Resume();
  ASSERT_TRUE(walker->GoTo({8, 0, -8}));
  EXPECT_GT(WalkUntilArrived(60 * 10), 0);
}

// Caught creatures leave the walk and come back within a frame, over and over: the agents around
// them keep walking, and each one that comes back walks its path again.
TEST_F(NavScene, AgentsLeavingAndRejoiningEveryFrameLeaveTheOthersWalking) {
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 6; ++i) {
    auto& o = e.CreateObject("rejoin" + std::to_string(i));
    o.SetPosition({-8.0f + 3.0f * static_cast<float>(i), 0, -8});
    agents.push_back(&o.Add<NavAgent>());
    // Neighbours 3 apart push each other off a goal closer than about 0.2 (separation).
    agents.back()->arriveDistance = 0.3f;
  }
  for (NavAgent* a : agents) ASSERT_TRUE(a->GoTo(a->object().position() + Vec3{0, 0, 5}));
  for (int frame = 0; frame < 180; ++frame) {
    NavAgent& leaving = *agents[static_cast<size_t>(frame % 3)];
    leaving.Stop();
    leaving.SetEnabled(false);
    leaving.SetEnabled(true);
    leaving.Resume();
    if (!leaving.hasRoute()) {
      ASSERT_TRUE(leaving.GoTo(leaving.object().position() + Vec3{0, 0, 1}));
    }
    e.RunFrame(kDt);
  }
  for (size_t i = 3; i < agents.size(); ++i)
    EXPECT_TRUE(agents[i]->arrived()) << "agent " << i << " left " << agents[i]->pathRemaining();
  for (NavAgent* a : agents) EXPECT_TRUE(a->onMesh());
  // The ones that kept leaving walk on once they stop doing so.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(agents[static_cast<size_t>(i)]->GoTo({-8.0f + 3.0f * i, 0, -2}));
  Frames(60 * 4);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(agents[static_cast<size_t>(i)]->arrived()) << "agent " << i;
}

TEST_F(NavScene, StandsStillAtTimeScaleZero) {
  ASSERT_TRUE(walker->GoTo({8, 0, -5}));
  Frames(10);
  e.SetTimeScale(0);
  Vec3 at = walkerObject->position();
  float remaining = walker->pathRemaining();
  Frames(60);
  EXPECT_EQ(walkerObject->position(), at);
  EXPECT_FLOAT_EQ(walker->pathRemaining(), remaining);
  e.SetTimeScale(1);
  Frames(10);
  EXPECT_GT(Distance(walkerObject->position(), at), 0.1f);
}

TEST_F(NavScene, TeleportMovesTheAgent) {
  ASSERT_TRUE(walker->GoTo({0, 0, 5}));  // the long way round
  Frames(10);
  walkerObject->SetPosition({3, 0, 8});  // past the wall, as the driver's teleport does
  Frames(1);
  EXPECT_NEAR(Distance(walkerObject->position(), Vec3{3, 0, 8}), 0, 0.2);
  // The path is planned again from there: a short straight walk.
  EXPECT_NEAR(walker->pathRemaining(), Distance(Vec3{3, 0, 8}, Vec3{0, 0, 5}), 0.3);
  EXPECT_GT(WalkUntilArrived(60 * 3), 0);

  // A teleport right before GoTo counts too.
  walkerObject->SetPosition({-8, 0, 8});
  ASSERT_TRUE(walker->GoTo({-8, 0, 5}));
  EXPECT_NEAR(walker->pathRemaining(), 3, 0.2);
}

TEST_F(NavScene, LoadingASceneWithoutFloorsLeavesAgentsOffTheMesh) {
  e.RequestSceneLoad("empty");
  Frames(2);
  plat::SceneObject* lost = Root("Lost");
  ASSERT_NE(lost, nullptr);
  NavAgent* agent = lost->Get<NavAgent>();
  EXPECT_FALSE(nav->HasMesh());
  EXPECT_FALSE(agent->GoTo({0, 0, 0}));
  EXPECT_FALSE(agent->onMesh());
  EXPECT_EQ(agent->pathRemaining(), 0);
  // Back to the walls: built again.
  e.RequestSceneLoad(0);
  Frames(2);
  EXPECT_TRUE(nav->HasMesh());
  ASSERT_NE(Root("Walker"), nullptr);
  EXPECT_TRUE(Root("Walker")->Get<NavAgent>()->GoTo({0, 0, 5}));
}

TEST_F(NavScene, ManyAgentsShareTheCrowd) {
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 80; ++i) {
    auto& o = e.CreateObject("extra" + std::to_string(i));
    o.SetPosition({-9.0f + static_cast<float>(i % 10) * 2, 0, -9.0f + static_cast<float>(i / 10)});
    agents.push_back(&o.Add<NavAgent>());
  }
  for (NavAgent* a : agents) EXPECT_TRUE(a->GoTo({0, 0, 8}));
  Frames(60);
  for (NavAgent* a : agents) EXPECT_TRUE(a->onMesh());
  EXPECT_TRUE(walker->GoTo({8, 0, -5}));
}

// Many agents heading for one point: each keeps clear of its nearest neighbours, so they pack
// round the point instead of piling onto it, and none is pushed through the wall.
TEST_F(NavScene, ACrowdHeadingForOnePointPacksRoundIt) {
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 48; ++i) {
    auto& o = e.CreateObject("packed" + std::to_string(i));
    o.SetPosition(
        {-9.0f + static_cast<float>(i % 12) * 1.5f, 0, -9.0f + static_cast<float>(i / 12)});
    agents.push_back(&o.Add<NavAgent>());
  }
  const Vec3 goal{-4, 0, -4};
  for (NavAgent* a : agents) ASSERT_TRUE(a->GoTo(goal));
  float closest = 1e9f, farthest = 0;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    e.RunFrame(kDt);
    if (frame < 60 * 5) continue;
    for (size_t i = 0; i < agents.size(); ++i) {
      const Vec3 p = agents[i]->object().position();
      EXPECT_LT(p.z, -0.25f) << "through the wall";
      farthest = std::max(farthest, Distance(p, goal));
      for (size_t j = 0; j < i; ++j)
        closest = std::min(closest, Distance(p, agents[j]->object().position()));
    }
  }
  EXPECT_GT(closest, 0.6f);  // radii 0.5: they touch at 1
  EXPECT_LT(farthest, 10);
}

// ---- Animation states ---------------------------------------------------------------------------

TEST_F(NavScene, AnimationStatePlayedByNameDrivesTheLocalTransform) {
  plat::SceneObject* body = walkerObject->FindChild("Body");
  ASSERT_NE(body, nullptr);
  auto* anim = body->Get<StateAnimation>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->currentState(), "idle");

  // By name, as scene bindings and the driver call it.
  const plat::OpInfo* play = anim->type().FindOp("Play", 1);
  ASSERT_NE(play, nullptr);
  std::vector<plat::Value> args = {plat::Value(std::string("scream"))};
  EXPECT_TRUE(play->call(anim->type().self(anim), args).ok);
  EXPECT_EQ(anim->currentState(), "scream");

  Frames(15);  // 0.25 s: half way up the lunge
  EXPECT_GT(body->localPosition().z, 0.2f);
  EXPECT_LT(body->localPosition().z, 0.5f);
  Frames(30);  // past 0.5 s: the last key holds
  EXPECT_NEAR(body->localPosition().z, 0.6, 1e-4);
  EXPECT_NEAR(std::remainder(body->localEuler().x, 360.0f), -20, 1e-2);
  Frames(60);
  EXPECT_TRUE(anim->finished());
  EXPECT_NEAR(body->localPosition().z, 0.6, 1e-4);

  // Unknown names change nothing.
  EXPECT_FALSE(anim->Play("roar"));
  args = {plat::Value(std::string("roar"))};
  EXPECT_TRUE(play->call(anim->type().self(anim), args).ok);
  EXPECT_EQ(anim->currentState(), "scream");
  EXPECT_NEAR(body->localPosition().z, 0.6, 1e-4);
}

TEST_F(NavScene, AnimationHoldsAtTimeScaleZeroAndLoops) {
  plat::SceneObject* body = walkerObject->FindChild("Body");
  auto* anim = body->Get<StateAnimation>();
  ASSERT_TRUE(anim->Play("scream"));
  e.SetTimeScale(0);
  Frames(30);
  EXPECT_FLOAT_EQ(anim->stateTime(), 0);
  EXPECT_NEAR(body->localPosition().z, 0, 1e-5);
  e.SetTimeScale(1);
  ASSERT_TRUE(anim->Play("idle"));
  Frames(150);  // 2.5 s of a 2 s loop
  EXPECT_NEAR(anim->stateTime(), 0.5, 0.02);
  EXPECT_FALSE(anim->finished());
}

}  // namespace

namespace {

TEST_F(NavScene, TeleportWhileStoppedStaysStoppedAndOffTheMeshRefuses) {
  ASSERT_TRUE(walker->GoTo({8, 0, -5}));
  Frames(5);
  walker->Stop();
  walkerObject->SetPosition({8, 0, -8});
  Frames(5);
  EXPECT_NEAR(Distance(walkerObject->position(), Vec3{8, 0, -8}), 0, 0.05);
  EXPECT_TRUE(walker->halted());
  EXPECT_NEAR(walker->pathRemaining(), 3, 0.2);  // measured from the new place

  walkerObject->SetPosition({30, 0, 30});  // far off any floor
  EXPECT_FALSE(walker->GoTo({0, 0, -5}));
  Frames(5);
  EXPECT_FALSE(walker->onMesh());
  EXPECT_EQ(walkerObject->position(), (Vec3{30, 0, 30}));
}

// An agent is placed at the nearest mesh point to its feet: on floors, a deck above the floor, a
// ramp and a step, just off an edge, and a little above a floor.
TEST(NavPlace, AgentsStandAtTheNearestMeshPoint) {
  plat::Engine e;
  auto& nav = e.AddSystem(std::make_unique<NavSystem>());
  navtest::AddDeckAndRamp(e);
  navtest::AddSurface(e, {-12, 0.1f, -12}, {4, 0.2f, 4});  // a step, top at 0.2
  e.RunFrame(kDt);
  const Vec3 feet[] = {
      {5, 0, -5},       {5, 0.3f, -5},     {0, 3, 0},     {0, 0, 0},    {0, 1.5f, 8},
      {-12, 0.2f, -12}, {-10.1f, 0, -12},  {20.5f, 0, 3}, {0, 2.6f, 1}, {0, 1.9f, 8},
      {4.2f, 1.9f, 0},  {4.4f, 1.8f, 0.5f}};  // over the floor, nearer the deck
  for (const Vec3& at : feet) {
    Vec3 expected;
    ASSERT_TRUE(nav.NearestPoint(at, expected, {2, 2, 2})) << at.x << ", " << at.y << ", " << at.z;
    auto& o = e.CreateObject("Walker");
    o.SetPosition(at);
    NavAgent& agent = o.Add<NavAgent>();
    e.RunFrame(kDt);
    ASSERT_TRUE(agent.onMesh());
    EXPECT_NEAR(Distance(o.position(), expected), 0, 1e-3)
        << at.x << ", " << at.y << ", " << at.z << " stands at " << o.position().x << ", "
        << o.position().y << ", " << o.position().z;
    e.Destroy(o);
    e.RunFrame(kDt);
  }
}

// The scenes placement is checked on.
struct PlacementScene {
  const char* name;
  void (*build)(plat::Engine&);
};
const PlacementScene kPlacementScenes[] = {{"floor", navtest::Floor},
                                           {"wall", navtest::Wall},
                                           {"pillars", navtest::Pillars},
                                           {"deck and ramp", navtest::AddDeckAndRamp}};

// Placing an agent answers exactly what the full nearest-point search does, at points over flat
// floor, next to walls and pillars, on a deck, a ramp and between them, on and beside the seams of
// the mesh's tiles, at several heights, and at the mesh points those searches found (on an edge
// where the point was inside a wall).
TEST(NavPlace, PlacementEqualsTheFullSearchOnEachScene) {
  const float heights[] = {0, 0.3f, 1.9f, 2.95f};
  // A grid, and the lines where the mesh's tiles meet (x = 0, z = 0) and just beside them.
  std::vector<float> xs, zs;
  for (float x = -13.3f; x < 14; x += 2.9f) xs.push_back(x);
  for (float z = -12.7f; z < 14; z += 2.3f) zs.push_back(z);
  for (float seam : {-0.004f, 0.0f, 0.006f}) {
    xs.push_back(seam);
    zs.push_back(seam);
  }
  for (const PlacementScene& scene : kPlacementScenes) {
    SCOPED_TRACE(scene.name);
    plat::Engine e;
    auto& nav = e.AddSystem(std::make_unique<NavSystem>());
    scene.build(e);
    e.RunFrame(kDt);
    auto& o = e.CreateObject("Walker");
    NavAgent& agent = o.Add<NavAgent>();
    agent.speed = 0;
    for (float y : heights)
      for (float x : xs)
        for (float z : zs) {
          Vec3 at{x, y, z};
          for (int snapped = 0; snapped < 2; ++snapped) {
            Vec3 expected;
            const bool found = nav.NearestPoint(at, expected, {2, 2, 2});
            o.SetPosition(at);
            if (snapped) {  // too near where it stands to count as a teleport: placed afresh
              agent.SetEnabled(false);
              agent.SetEnabled(true);
            }
            e.RunFrame(kDt);
            ASSERT_EQ(agent.onMesh(), found) << at.x << ", " << at.y << ", " << at.z;
            if (!found) break;
            // The step after the placement moves the agent by a few ulps (the ramp's height
            // settled again, a pillar's edge).
            EXPECT_NEAR(Distance(o.position(), expected), 0, 1e-5)
                << at.x << ", " << at.y << ", " << at.z;
            at = expected;
          }
        }
  }
}

// Placing answers Detour's nearest-polygon search to the bit, polygon and point, over a grid of
// points on each scene, on and beside the tiles' seams, at several heights, and at the mesh points
// found there (on edges where a point was inside a wall or pillar).
TEST(NavPlace, PlacementIsDetoursNearestPolygonToTheBit) {
  for (const PlacementScene& scene : kPlacementScenes) {
    SCOPED_TRACE(scene.name);
    plat::Engine e;
    auto& nav = e.AddSystem(std::make_unique<NavSystem>());
    scene.build(e);
    std::vector<Vec3> points;
    for (float y : {0.0f, 0.02f, 0.3f, 1.9f, 2.95f, 3.3f})
      for (float x = -14.1f; x < 15; x += 0.73f)
        for (float z = -13.9f; z < 15; z += 0.69f) points.push_back({x, y, z});
    for (float along = -14.1f; along < 15; along += 0.37f)
      for (float seam : {-0.01f, -0.004f, 0.0f, 0.006f, 0.01f}) {
        points.push_back({seam, 0, along});
        points.push_back({along, 0, seam});
      }
    const size_t sampled = points.size();
    for (size_t i = 0; i < sampled; ++i) {
      Vec3 snapped;
      if (nav.NearestPoint(points[i], snapped, {2, 2, 2})) points.push_back(snapped);
    }
#if defined(__aarch64__)
    // The compiler fuses multiply-adds in our copies' height test and in the library at different
    // places: the same polygon, the point to rounding.
    constexpr float kRounding = 0.001f;
#else
    constexpr float kRounding = 0;
#endif
    for (Vec3 extents : {Vec3{2, 2, 2}, Vec3{8, 8, 8}})
      EXPECT_EQ(nav.PlacementsUnlikeDetours(points, extents, kRounding), 0)
          << points.size() << " points, extents " << extents.x;
  }
}

// An agent too far from the mesh to be placed is placed as soon as anything its search depends on
// changes: where it stands, how high its feet are, how wide it searches, or the mesh itself.
TEST(NavPlace, AnAgentOffTheMeshIsPlacedOnceItsSearchCanFindTheMesh) {
  struct Case {
    const char* name;
    Vec3 at;  // more than 2 units from the walkable floor (x up to 9.5)
    void (*change)(plat::Engine&, NavAgent&);
  };
  const Case cases[] = {
      {"moves near",
       {14, 0, 0},
       [](plat::Engine&, NavAgent& a) {
         a.object().SetPosition({11, 0, 0});
       }},
      {"feet lowered", {8, 5, 0}, [](plat::Engine&, NavAgent& a) { a.footOffset = 4.5f; }},
      {"wider search", {14, 0, 0}, [](plat::Engine&, NavAgent& a) { a.radius = 2.5f; }},
      {"floor built under it",
       {14, 0, 0},
       [](plat::Engine& e, NavAgent&) {
         navtest::AddSurface(e, {14, -0.1f, 0}, {4, 0.2f, 4});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Engine e;
    e.AddSystem(std::make_unique<NavSystem>());
    navtest::AddSurface(e, {0, -0.1f, 0}, {20, 0.2f, 20});
    auto& o = e.CreateObject("Walker");
    o.SetPosition(c.at);
    NavAgent& agent = o.Add<NavAgent>();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(agent.GoTo({0, 0, 0}));
      e.RunFrame(kDt);
    }
    EXPECT_FALSE(agent.onMesh());
    c.change(e, agent);
    e.RunFrame(kDt);
    EXPECT_TRUE(agent.onMesh());
    EXPECT_TRUE(agent.GoTo({0, 0, 0}));
  }
}

TEST(NavBuild, BoxesThatAreNotNumbersAreLeftOut) {
  plat::Engine e;
  NavSystem& nav = e.AddSystem(std::make_unique<NavSystem>());
  auto& floor = e.CreateObject("Floor");
  floor.Add<plat::nav::NavSurface>().size = {10, 0.2f, 10};
  auto& bad = e.CreateObject("Bad");
  bad.Add<plat::nav::NavObstacle>().size = {std::nanf(""), 1, 1};
  auto& worse = e.CreateObject("Worse");
  worse.SetPosition({std::nanf(""), 0, 0});
  worse.Add<plat::nav::NavSurface>();
  ASSERT_TRUE(nav.EnsureMesh());
  Vec3 p;
  EXPECT_TRUE(nav.NearestPoint({0, 0, 0}, p));
  EXPECT_NEAR(nav.PathLength({-3, 0, 0}, {3, 0, 0}), 6, 0.05);
}

// A floor large enough to be built as several tiles, with a wall across the seams between
// them: paths cross the seams where the floor is open and go round the wall, and a rebuild
// gives the same mesh whichever tiles finish first.
TEST(NavBuild, TiledFloorJoinsAcrossTileSeams) {
  plat::Engine e;
  NavSystem& nav = e.AddSystem(std::make_unique<NavSystem>());
  auto& floor = e.CreateObject("Floor");
  floor.SetPosition({0, -0.1f, 0});
  floor.Add<plat::nav::NavSurface>().size = {100, 0.2f, 100};
  auto& wall = e.CreateObject("Wall");
  wall.SetPosition({0, 1.5f, 0});
  wall.Add<plat::nav::NavObstacle>().size = {60, 3, 1};
  ASSERT_TRUE(nav.EnsureMesh());
  ASSERT_GT(nav.lastBuild().cellsX, 128) << "the floor should span several tiles";

  struct Case {
    Vec3 from, to;
    float least, most;
  };
  const std::vector<Case> cases = {
      {{-45, 0, 20}, {45, 0, 20}, 90, 90.5f},  // open floor, across the seams in x
      {{40, 0, -45}, {40, 0, 45}, 90, 90.5f},  // open floor, across the seams in z
      {{0, 0, -10}, {0, 0, 10}, 61, 66},       // round the wall's end at x = 30
      {{-45, 0, -45}, {45, 0, 45}, 134, 137},  // the diagonal, round the wall's end
  };
  std::vector<float> lengths;
  for (const Case& c : cases) {
    const float length = nav.PathLength(c.from, c.to);
    EXPECT_GE(length, c.least) << c.from.x << "," << c.from.z;
    EXPECT_LE(length, c.most) << c.from.x << "," << c.from.z;
    lengths.push_back(length);
  }
  const int polygons = nav.lastBuild().polygons;
  for (int round = 0; round < 3; ++round) {
    nav.MarkDirty();
    ASSERT_TRUE(nav.EnsureMesh());
    EXPECT_EQ(nav.lastBuild().polygons, polygons);
    for (size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(nav.PathLength(cases[i].from, cases[i].to), lengths[i]) << i;
  }
  // Walked, the paths take about their length at the agent's speed: the corners lead across the
  // seams and round the wall's end without detours or stalls.
  for (size_t i = 0; i < cases.size(); ++i) {
    auto& o = e.CreateObject("walker" + std::to_string(i));
    o.SetPosition(cases[i].from);
    NavAgent& agent = o.Add<NavAgent>();
    agent.arriveDistance = 0.1f;
    e.RunFrame(kDt);
    ASSERT_TRUE(agent.GoTo(cases[i].to)) << i;
    int frames = 0;
    for (; frames < 60 * 60 && !agent.arrived(); ++frames) e.RunFrame(kDt);
    EXPECT_TRUE(agent.arrived()) << i;
    EXPECT_LT(frames * kDt, lengths[i] / agent.speed + 1.5) << i;
    EXPECT_LT(Distance(o.position(), cases[i].to), 0.2f) << i;
    e.Destroy(o);
  }
}

}  // namespace
