// Navigation: a walkable mesh built from the scene's static boxes, and agents that walk it.
//
// Geometry (world space, from each object's transform at build time):
//  - NavSurface: a solid box whose upward faces are walkable (floors, ramps, steps).
//  - NavObstacle: a solid box that is never walkable, not even its top (walls, pillars).
// The mesh is built at the first navigation step (or the first GoTo) after the set of
// enabled surfaces and obstacles changed, which includes every scene load. Moving a box at run
// time does not rebuild; call NavSystem::MarkDirty.
//
// Agents (NavAgent) advance at frame step 7 by scaled dt, so they stand still at time scale 0.
// They write their object's world position (mesh point + footOffset up) and turn it about world
// up toward the direction of travel. Moving the object from outside (a teleport) is noticed at the
// next step or GoTo and the agent is re-placed at the nearest mesh point. See
// docs/navigation.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace plat::nav {

class NavSystem;

// A walkable box: `size` (local units, scaled by the object's scale) centred at `center` (local).
class NavSurface : public Component {
 public:
  Vec3 size{10, 0.2f, 10};
  Vec3 center;
  void OnEnabled() override;
  void OnDisabled() override;
  static void Describe(TypeBuilder<NavSurface>& t);
};

// A box that blocks walking.
class NavObstacle : public Component {
 public:
  Vec3 size{1, 2, 1};
  Vec3 center;
  void OnEnabled() override;
  void OnDisabled() override;
  static void Describe(TypeBuilder<NavObstacle>& t);
};

class NavAgent : public Component {
 public:
  // Settings from scene data. Units: world units and seconds.
  float speed = 3.5f;        // top speed, units/s
  float acceleration = 8;    // units/s^2
  float turnSpeed = 120;     // turning speed, degrees/s
  float arriveDistance = 0;  // arrival when the remaining path is this short (at least 0.05)
  float radius = 0.5f;
  float height = 2;
  float footOffset = 0;  // the object stands this far above the mesh

  // Heads for the nearest mesh point to `target` (within 8 units each way). False when the agent
  // is disabled, off the mesh, or no mesh point is near; the previous path is then kept.
  // The remaining distance is known on return. While stopped, the path is set but the agent only
  // walks it after Resume.
  bool GoTo(Vec3 target);
  // Halts at once; the path is kept (hasRoute, pathRemaining) until Resume or a new destination.
  void Stop();
  void Resume();
  // Forgets the path.
  void ClearRoute();

  // Path length from the agent to its destination; 0 without a path.
  float pathRemaining() const;
  // pathRemaining() < distance, without working out the length when the straight line to the
  // destination already settles it.
  bool remainingBelow(float distance) const;
  bool hasRoute() const { return hasPath_; }
  bool halted() const { return stopped_; }
  // Reached: the remaining distance fell to the stopping distance.
  bool arrived() const { return hasPath_ && arrived_; }
  Vec3 destination() const { return destination_; }
  Vec3 velocity() const { return velocity_; }
  // Placed on the mesh (enabled, a mesh exists and the object was near it).
  bool onMesh() const { return crowdIndex_ >= 0; }

  void OnEnabled() override;
  void OnDisabled() override;
  static void Describe(TypeBuilder<NavAgent>& t);

 private:
  friend class NavSystem;
  bool SetDestinationXYZ(float x, float y, float z) { return GoTo({x, y, z}); }

  int crowdIndex_ = -1;
  bool registered_ = false;
  size_t registryIndex_ = 0;  // its place in the system's list while registered
  uint64_t meshVersion_ = 0;  // mesh the crowd index belongs to
  Vec3 lastPosition_;         // what the agent last wrote to its object
  bool hasPath_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  bool moving_ = false;  // the crowd walks the path
  Vec3 destination_;
  Vec3 velocity_;
  mutable float remaining_ = 0;
  mutable bool remainingExact_ = true;  // else a lower bound; pathRemaining refines it
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  // The last place it could not be put on the mesh: the same search on the same mesh fails again.
  uint64_t unplacedMesh_ = 0;  // 0: none
  float unplacedFeet_[3] = {}, unplacedExtents_[3] = {};
  bool FoundNothingBefore(uint64_t mesh, const float* feet, const float* extents) const;
  // Its place on the mesh worked out ahead (with many others waiting to be placed), for the
  // search from these feet with these extents.
  struct PlaceAhead {
    uint64_t mesh = 0;  // 0: none
    float feet[3] = {}, extents[3] = {};
    uint64_t polygon = 0;
    float point[3] = {};
    unsigned status = 0;
  } ahead_;
};

struct NavBuildStats {
  bool ok = false;
  int polygons = 0;
  int cellsX = 0, cellsZ = 0;
  float cellSize = 0;
  double milliseconds = 0;
};

class NavSystem : public EngineSystem {
 public:
  NavSystem();
  ~NavSystem() override;

  void StepNavigation(float scaledDt) override;

  // The geometry changed; the mesh is rebuilt when next needed.
  void MarkDirty() { dirty_ = true; }
  // Builds the mesh if the geometry changed. False when there is no mesh (nothing walkable).
  bool EnsureMesh();
  bool HasMesh() const;
  const NavBuildStats& lastBuild() const { return stats_; }
  // The nearest mesh point within `halfExtents` of p.
  bool NearestPoint(Vec3 p, Vec3& out, Vec3 halfExtents = {8, 8, 8});
  // Length of the shortest path between two mesh points (nearest points of a and b); -1 if none.
  float PathLength(Vec3 a, Vec3 b);

  // Agents join while enabled.
  void Register(NavAgent& agent);
  void Unregister(NavAgent& agent);

  bool GoTo(NavAgent& agent, Vec3 target);
  // Points that agents will head for in numbers (a level's waypoints): at the next navigation
  // step the ways to them from the whole mesh are worked out at once, so that the paths of a crowd
  // sent there later cost a walk along them instead of a search each. The paths are the same as
  // without. Forgotten with the mesh.
  void PrepareWaysTo(std::vector<Vec3> points);
  void Stop(NavAgent& agent);
  void Resume(NavAgent& agent);
  void ClearRoute(NavAgent& agent);
  float RemainingDistance(const NavAgent& agent);
  bool RemainingBelow(const NavAgent& agent, float distance);

  // For tests: the polygons of the path the agent walks, its own first (empty without one), and
  // those of a search of its own from where it stands to the nearest mesh point to `target`, not
  // shared with other agents heading there.
  std::vector<uint64_t> RoutePolygons(const NavAgent& agent) const;
  std::vector<uint64_t> LoneSearchPolygons(const NavAgent& agent, Vec3 target);
  // What the path search counts for the way along `polygons` from where the agent stands to its
  // destination (lengths between the middles of the edges crossed); -1 where it cannot tell.
  float RouteSearchCost(const NavAgent& agent, const std::vector<uint64_t>& polygons);
  // Searches grown from a destination and shared by the agents heading there, since the mesh.
  int sharedSearches() const;
  // Of those, the ones worked out ahead (PrepareWaysTo), since the mesh.
  int preparedWays() const;
  // For tests: the walls (segments of 6 numbers, nearest first) an agent standing at the mesh
  // point nearest each of `points` steers by within `range`, as the crowd finds them (one search
  // for all the points, as a crowd keeps it) or, with `detours`, as Detour's local boundary does.
  std::vector<std::vector<float>> WallsNear(const std::vector<Vec3>& points, float range,
                                            bool detours);
  // For tests: while on, the crowd (the one standing now) also asks Detour's own pieces for each
  // agent step (its corridor's corners and move, its obstacle avoidance) and counts the steps
  // whose answers differ from the crowd's in any bit, and (the ...Apart counts) by more than
  // rounding: a different count, polygon or flag, or a number off by more than 0.001.
  struct CrowdComparison {
    long steps = 0;
    long corners = 0, moves = 0, velocities = 0;
    long cornersApart = 0, movesApart = 0, velocitiesApart = 0;
  };
  void CompareCrowdWithDetour(bool on);
  CrowdComparison crowdComparison() const;
  // For tests: of these points (an agent's feet, searched within halfExtents), how many placing
  // would put on another polygon or point than Detour's nearest-polygon search: a point apart in
  // any bit, or with `rounding`, farther apart than that.
  int PlacementsUnlikeDetours(const std::vector<Vec3>& points, Vec3 halfExtents,
                              float rounding = 0);
  // For tests and measurements: the crowd step runs on `helpers` threads beside the calling one
  // (0: on it alone) once at least `minWalkers` agents walk; by default a few helpers and a few
  // hundred walkers (docs/navigation.md). The agents move the same whatever the setting.
  void SetCrowdWorkers(int helpers, int minWalkers);
  // For tests: every agent's crowd state as bytes (place, velocities, corners, corridor, walls),
  // so that two crowds can be compared bit for bit.
  std::string CrowdSnapshot() const;

 private:
  struct Impl;
  bool Placed(const NavAgent& agent) const;
  bool Sync(NavAgent& agent);  // places or re-places after a teleport
  unsigned FindPlace(NavAgent& agent, const float* feet, const float* extents, uint64_t* polygon,
                     float* point);
  void PlaceWaitingAhead();
  void PrepareWays();
  bool ApplyPath(NavAgent& agent, Vec3 target);
  bool MoveEnd(NavAgent& agent, const float* end);
  bool MakeCrowd(int capacity);
  void AfterUpdate(NavAgent& agent, float dt);
  std::unique_ptr<Impl> impl_;
  bool dirty_ = true;
  NavBuildStats stats_;
};

}  // namespace plat::nav
