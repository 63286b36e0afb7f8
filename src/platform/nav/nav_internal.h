// What the navigation facility's own files share: the Detour objects behind NavSystem and the
// small conversions between them and ours. Not for use outside src/platform/nav.
#pragma once

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/workers.h"
#include "platform/nav/columns_internal.h"
#include "platform/nav/crowd_internal.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_shared_internal.h"

namespace plat::nav::detail {

constexpr float kMaxClimb = 0.4f;        // step height, units
constexpr float kArriveEpsilon = 0.05f;  // arrival when nearer than this even at stopping 0
inline const float kDestinationExtents[3] = {8, 8, 8};
constexpr int kMaxPath = 1024;
constexpr int kMaxStraight = 256;
constexpr unsigned short kWalkFlag = 1;

inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline void ToF(Vec3 v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
inline Vec3 FromF(const float* f) {
  return {f[0], f[1], f[2]};
}

inline void Halt(CrowdAgent* ag) {
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  ag->desiredSpeed = 0;
}

// What q.findNearestPoly gives, looked for first in a thin column around p (its full height, a
// hundredth of a unit across): a polygon that p stands over within a step's height, or whose edge
// p lies on, is the nearest by the search's own measure (distance 0), and the search keeps the
// first such polygon it meets, which the column meets in the same order. Anything else takes the
// full search.
// Given shapes of q's mesh, the column tests p against their copies instead of Detour's own;
// given its column index, the column's polygons are looked up there.
dtStatus NearestPolygon(const dtNavMeshQuery& q, const dtQueryFilter& filter, const float* p,
                        const float* extents, dtPolyRef* ref, float* nearest,
                        PolygonShapes* shapes = nullptr, const ColumnIndex* columns = nullptr);

inline float ArriveDistance(const NavAgent& a) {
  return std::max(a.arriveDistance, kArriveEpsilon);
}

}  // namespace plat::nav::detail

namespace plat::nav {

struct NavSystem::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  std::unique_ptr<detail::Crowd> crowd;
  dtQueryFilter filter;
  int crowdCapacity = 0;
  uint64_t version = 0;
  uint64_t meshBuilds = 0;  // identifies the mesh itself (the version also counts new crowds)
  std::vector<Ref<NavAgent>> agents;  // registered ones; emptied entries wait for the next step
  int registeredAgents = 0;
  detail::SharedSearches shared;  // of the current mesh
  detail::PolygonShapes shapes;   // of the current mesh, every polygon's: placing agents, crowds
  detail::ColumnIndex columns;    // of the current mesh, for placing agents
  // The crowd step's helper threads: the process's, or (for tests) a pool of other size.
  std::unique_ptr<WorkerPool> workers;
  int crowdHelpers = WorkerPool::DefaultHelpers();
  int crowdMinThreaded = detail::Crowd::kThreadedWalkers;
  uint64_t placedAheadFrame = 0;    // the engine frame + 1 of the last look for agents waiting
  std::vector<Vec3> waysToPrepare;  // at the next step
  std::vector<NavAgent*> waiting;   // scratch
  dtPolyRef path[detail::kMaxPath];

  Impl() {
    filter.setIncludeFlags(detail::kWalkFlag);
    filter.setExcludeFlags(0);
  }
  ~Impl() { Free(); }
  // The nearest mesh point to a destination and its polygon, as every GoTo there finds them.
  bool DestinationEnd(const float* target, dtPolyRef& ref, float* end) {
    return dtStatusSucceed(shared.FindNearest(*query, target, detail::kDestinationExtents, &ref,
                                              end, &shapes, &columns)) &&
           ref;
  }
  WorkerPool* CrowdWorkers() {
    if (crowdHelpers == WorkerPool::DefaultHelpers()) return &WorkerPool::Shared();
    if (!workers || workers->helpers() != crowdHelpers)
      workers = std::make_unique<WorkerPool>(crowdHelpers);
    return workers.get();
  }
  void Free() {
    crowd.reset();  // it reads the shapes
    shared.Reset(nullptr, nullptr);
    shapes.Reset(nullptr);
    columns.Reset(nullptr, nullptr);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
  }
};

}  // namespace plat::nav
