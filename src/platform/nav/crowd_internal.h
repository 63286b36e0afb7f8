// The crowd step: the agents placed on one mesh and the per-frame work that walks them. Each agent
// follows its corridor (the polygons of its path) towards the next corners, keeps apart from its
// nearest neighbours and picks a velocity that avoids them and the walls near it. Built from
// Detour's surface queries, our corridors, our wall search (as Detour's local boundary) and our
// velocity sampling. Private to src/platform/nav.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/avoidance_internal.h"
#include "platform/nav/boundary_internal.h"
#include "platform/nav/corners_internal.h"
#include "platform/nav/corridor_internal.h"
#include "platform/nav/shapes_internal.h"

namespace plat::nav::detail {

// One agent of the crowd: the fields of Detour's crowd agent, with our corridor. What the step
// reads of every agent sits first.
struct CrowdAgent {
  bool active = false;
  unsigned char state = DT_CROWDAGENT_STATE_INVALID;
  unsigned char targetState = DT_CROWDAGENT_TARGET_NONE;
  bool partial = false;
  float npos[3] = {}, vel[3] = {}, dvel[3] = {}, nvel[3] = {}, disp[3] = {};
  float desiredSpeed = 0;
  float topologyOptTime = 0;
  dtCrowdAgentParams params{};
  Corridor corridor;
  int ncorners = 0;
  float cornerVerts[DT_CROWDAGENT_MAX_CORNERS * 3] = {};
  unsigned char cornerFlags[DT_CROWDAGENT_MAX_CORNERS] = {};
  dtPolyRef cornerPolys[DT_CROWDAGENT_MAX_CORNERS] = {};
  int nneis = 0;
  dtPolyRef targetRef = 0;
  float targetPos[3] = {};
  dtPathQueueRef targetPathqRef = DT_PATHQ_INVALID;
  bool targetReplan = false;
  float targetReplanTime = 0;
  NearWalls walls;
};

class Crowd {
 public:
  static constexpr int kShortPath = 255;  // most paths: a corridor of 1 KB
  static constexpr int kMaxNeighbours = DT_CROWDAGENT_MAX_NEIGHBOURS;  // nearest ones steered round

  Crowd() = default;
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  // Room for `capacity` agents, whose corridors start with room for kShortPath polygons. The
  // filter outlives the crowd. `learnt`: what an earlier crowd learnt of the same mesh.
  bool Init(int capacity, const dtNavMesh* mesh, const dtQueryFilter* filter,
            WallSearch learnt = {});
  // What the crowd learnt of its mesh (the walls round its polygons), for the next crowd of it.
  WallSearch TakeLearnt() { return std::move(wallSearch_); }
  // Makes the agent's corridor hold `polygons` (its path is forgotten when it grows); false when
  // there is no memory for it.
  bool ReservePath(int idx, int polygons);
  int capacity() const { return capacity_; }
  // The agent stands at pos, a point of polygon ref; -1 when every slot is taken.
  int Add(const float* pos, dtPolyRef ref, const dtCrowdAgentParams& params);
  void Remove(int idx);
  CrowdAgent* Agent(int idx) { return &agents_[idx]; }
  const CrowdAgent* Agent(int idx) const { return &agents_[idx]; }
  void SetParams(int idx, const dtCrowdAgentParams& params) { agents_[idx].params = params; }
  // Forgets the target; the agent keeps its velocity until it is halted.
  void ClearTarget(int idx);
  void Update(float dt);

  // For tests: each step also asks Detour's own pieces (its path corridor's corners and move, its
  // obstacle avoidance query) and counts the agents whose answers differ from ours in any bit,
  // and those that differ by more than rounding.
  struct Differences {
    long steps = 0;  // agent steps compared
    long corners = 0, moves = 0, velocities = 0;
    long cornersApart = 0, movesApart = 0, velocitiesApart = 0;
  };
  void CompareWithDetour(bool on) { comparing_ = on; }
  const Differences& differences() const { return differences_; }

 private:
  // What the step reads of every walker many times, in grid order so neighbours sit close in
  // memory; copied in at the start of the step and back at its end.
  // Its first cache line holds what the neighbour search and the overlap passes read (of the
  // walker and of its neighbours), the second what only the walker's own steps read.
  struct alignas(64) Walker {
    float pos[3];
    float radius, height;
    int nneis;
    int neis[kMaxNeighbours];  // indices of walkers, nearest first
    float disp[3];
    int slot;
    float vel[3], dvel[3], nvel[3];
    float range, maxAcceleration;
  };

  void CollectWalkers();
  void OptimizeTopology(float dt);
  void FindNeighbours(Walker& w, int self);
  void Steer(Walker& w);
  void PlanVelocity(Walker& w);
  void Collide();
  void MoveOnMesh(Walker& w);
  // The comparisons with Detour (crowd_compare.cpp).
  void CompareCorners(const CrowdAgent& ag);
  void CompareVelocity(const Walker& w);
  void CompareMove(const CrowdAgent& ag, const float* from, const Corridor& before);

  int capacity_ = 0;
  int firstFree_ = 0;  // no free slot below it
  std::unique_ptr<CrowdAgent[]> agents_;
  std::vector<int> pathRoom_;  // polygons each agent's corridor holds
  dtNavMeshQuery* query_ = nullptr;
  VelocitySampler sampler_{AvoidanceSettings{}};
  PolygonShapes shapes_;
  CornerFinder corners_;
  std::vector<CornerFinder::End> ends_;  // per agent
  WallSearch wallSearch_;
  const dtQueryFilter* filter_ = nullptr;

  // The neighbour grid: walkers sorted by cell, cellStart_[c] .. cellStart_[c + 1] in cell c.
  std::vector<Walker> walkers_;
  std::vector<int> cellOf_;
  std::vector<int> cellStart_;
  std::vector<int> next_;    // scratch: the next free place in each cell
  std::vector<int> bySlot_;  // the walkers' places in slot order
  bool comparing_ = false;
  Differences differences_;
  float cellSize_ = 1, invCellSize_ = 1;
  int gridMinX_ = 0, gridMinZ_ = 0, gridW_ = 0, gridH_ = 0;
};

}  // namespace plat::nav::detail
