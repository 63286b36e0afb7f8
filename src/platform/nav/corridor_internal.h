// An agent's corridor: the polygons of its path from the one it stands in to its target's, its
// position and its target. Detour's path corridor with the same operations and results; a step
// that stays inside the agent's polygon (most steps) is answered from the polygon's copied
// outline instead of a surface search. The accessors keep Detour's names, so code written for
// its corridor reads this one. Private to src/platform/nav.
#pragma once

#include <DetourNavMeshQuery.h>

#include <memory>

#include "platform/nav/shapes_internal.h"

namespace plat::nav::detail {

class Corridor {
 public:
  // Room for maxPath polygons; the path is forgotten. False when there is no memory for it.
  bool init(int maxPath);
  void reset(dtPolyRef ref, const float* pos);
  // The path (npath polygons, the agent's own first) and its target; npath < the room.
  void setCorridor(const float* target, const dtPolyRef* polys, int npath);
  // The position moved towards npos along the mesh surface (the path's start follows it), as
  // dtPathCorridor::movePosition. False when the position or npos is not usable.
  bool movePosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter,
                    PolygonShapes& shapes);
  // A shortcut towards `next` when the straight line to it (up to `range` long) crosses the mesh.
  void optimizePathVisibility(const float* next, float range, dtNavMeshQuery* query,
                              const dtQueryFilter* filter);
  // A short search from the start for a cheaper way into the path.
  bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);

  const float* getPos() const { return pos_; }
  const float* getTarget() const { return target_; }
  dtPolyRef getFirstPoly() const { return npath_ ? path_[0] : 0; }
  dtPolyRef getLastPoly() const { return npath_ ? path_[npath_ - 1] : 0; }
  const dtPolyRef* getPath() const { return path_.get(); }
  int getPathCount() const { return npath_; }
  // The position is known to lie inside the first polygon by Detour's inside test (the last move
  // ended there, and the path's start has not changed since).
  bool posInsideFirst() const { return posInside_; }

 private:
  float pos_[3] = {}, target_[3] = {};
  bool posInside_ = false;
  std::unique_ptr<dtPolyRef[]> path_;
  int npath_ = 0, maxPath_ = 0;
};

}  // namespace plat::nav::detail
