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
#include <utility>
#include <vector>

#include "platform/core/workers.h"
#include "platform/nav/avoidance_internal.h"
#include "platform/nav/boundary_internal.h"
#include "platform/nav/corners_internal.h"
#include "platform/nav/corridor_internal.h"
#include "platform/nav/nav.h"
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
  // Fewer walkers than this step on the calling thread: waking the helpers costs microseconds.
  static constexpr int kThreadedWalkers = 200;

  Crowd() = default;
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  // Room for `capacity` agents, whose corridors start with room for kShortPath polygons. The
  // filter outlives the crowd. `learnt`: what an earlier crowd learnt of the same mesh.
  // `meshShapes`: copies of the mesh's polygon shapes made with the mesh (it outlives the crowd),
  // read instead of copying them again.
  bool Init(int capacity, const dtNavMesh* mesh, const dtQueryFilter* filter,
            WallSearch learnt = {}, const PolygonShapes* meshShapes = nullptr);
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
  // Steps walk crowds of at least `minWalkers` walkers on the pool's workers (nullptr: never);
  // the results are the same in every bit whatever the workers. The pool outlives the crowd.
  void UseWorkers(WorkerPool* pool, int minWalkers);
  void Update(float dt);

  // For tests: each step also asks Detour's own pieces (its path corridor's corners and move, its
  // obstacle avoidance query) and counts the agents whose answers differ from ours in any bit,
  // and those that differ by more than rounding.
  using Differences = NavSystem::CrowdComparison;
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

  // What each worker of a step has of its own; lane 0 is the calling thread's.
  // On a threaded step every lane (the calling thread's too) searches with its own query (its
  // node pools change), and looks polygons, portals and walls up in the crowd's copies, which stay
  // unchanged during the pass: what they lack a lane copies for itself (shapes, portals), or leaves
  // for the calling thread after the pass (a wall search meeting a polygon not learnt; the crowd
  // learns the whole mesh when it is made, so that is only a safeguard).
  struct FreeQuery {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  };
  struct Lane {
    VelocitySampler sampler{AvoidanceSettings{}};
    std::unique_ptr<dtNavMeshQuery, FreeQuery> query;  // made for the first threaded step
    PolygonShapes shapes;
    CornerFinder corners;  // with these shapes
    WallSearch::Scratch walls;
    std::vector<std::pair<int, dtPolyRef>> wallsLeft;  // walker, start polygon
  };

  // Calls fn(i, lane) for every i in [0, count), on the workers when `threaded`.
  template <class Fn>
  void ForEach(bool threaded, int count, Fn fn);
  void CollectWalkers();
  void OptimizeTopology(float dt);
  void FindNeighbours(Walker& w, int self);
  bool ReadyLanes();
  void Steer(Walker& w, Lane& lane);
  void SteerAll(bool threaded);
  void PlanVelocity(Walker& w, VelocitySampler& sampler);
  void Collide(bool threaded);
  void Overlap(int i, const float* from, float* to);
  void MoveOnMesh(Walker& w, Lane& lane);
  // The comparisons with Detour (crowd_compare.cpp).
  void CompareCorners(const CrowdAgent& ag);
  void CompareVelocity(const Walker& w);
  void CompareMove(const CrowdAgent& ag, const float* from, const Corridor& before);

  int capacity_ = 0;
  int firstFree_ = 0;  // no free slot below it
  std::unique_ptr<CrowdAgent[]> agents_;
  std::vector<int> pathRoom_;  // polygons each agent's corridor holds
  dtNavMeshQuery* query_ = nullptr;
  std::vector<std::unique_ptr<Lane>> lanes_;  // lane i for worker i, made with the first step
  WorkerPool* pool_ = nullptr;
  size_t minThreaded_ = 0;
  bool threadedStep_ = false;  // the step runs on the lanes' own query and copies
  const dtNavMesh* mesh_ = nullptr;
  const PolygonShapes* meshShapes_ = nullptr;
  PolygonShapes shapes_;  // over meshShapes_ when given
  CornerFinder corners_;
  std::vector<CornerFinder::End> ends_;  // per agent
  WallSearch wallSearch_;
  const dtQueryFilter* filter_ = nullptr;

  // The neighbour grid: walkers sorted by cell, cellStart_[c] .. cellStart_[c + 1] in cell c.
  std::vector<Walker> walkers_;
  std::vector<int> cellOf_;
  std::vector<int> cellStart_;
  std::vector<int> next_;            // scratch: the next free place in each cell
  std::vector<int> bySlot_;          // the walkers' places in slot order
  std::vector<float> positions_[2];  // the overlap passes' positions, 3 floats a walker
  bool comparing_ = false;
  Differences differences_;
  float cellSize_ = 1, invCellSize_ = 1;
  int gridMinX_ = 0, gridMinZ_ = 0, gridW_ = 0, gridH_ = 0;
};

}  // namespace plat::nav::detail
