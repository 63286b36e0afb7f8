/*
 * Holds an agent's position, its target and the polygons between them, and keeps that path fitting
 * as the agent moves. The moves and both optimizations rewrite the front of path_ and leave the
 * rest of the way to the target in place. posInside_ becomes true only when a move is found to end
 * inside path_[0], and other changes of path or position clear it. init must succeed first, since
 * the other methods use its array.
 */
#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <new>

#include "platform/nav/corridor_internal.h"

namespace plat::nav::detail {

bool Corridor::init(int maxPath) {
  path_.reset(new (std::nothrow) dtPolyRef[static_cast<size_t>(maxPath)]);
  maxPath_ = path_ ? maxPath : 0;
  npath_ = 0;
  posInside_ = false;
  return path_ != nullptr;
}

void Corridor::reset(dtPolyRef ref, const float* pos) {
  dtVcopy(pos_, pos);
  dtVcopy(target_, pos);
  path_[0] = ref;
  npath_ = 1;
  posInside_ = false;
}

// npath must not exceed the size given to init, as the copy has no bound of its own. pos_ stays,
// so the path should begin at its polygon.
void Corridor::setCorridor(const float* target, const dtPolyRef* polys, int npath) {
  dtVcopy(target_, target);
  std::copy_n(polys, npath, path_.get());
  npath_ = npath;
  posInside_ = false;
}

bool Corridor::movePosition(const float* npos, dtNavMeshQuery* query, const dtQueryFilter* filter,
                            PolygonShapes& shapes) {
  const PolygonShapes::Shape* shape = npath_ ? shapes.Find(path_[0]) : nullptr;
  if (shape && dtVisfinite(pos_) && dtVisfinite(npos) && PolygonShapes::Inside(*shape, npos)) {
    // What the surface search finds when npos lies in the start polygon: npos itself, having
    // visited the start alone. The path then starts from the last place that polygon holds in it.
    int last = npath_ - 1;
    while (path_[last] != path_[0]) --last;
    // For a path A B A C the last A is at 2, so the path becomes A C and the detour through B is
    // gone.
    if (last > 0) {
      std::copy(path_.get() + last, path_.get() + npath_, path_.get());
      npath_ -= last;
    }
    // The old height stands in if neither lookup finds one.
    float h = pos_[1];
    if (!shapes.Height(*shape, npos, h)) query->getPolyHeight(path_[0], npos, &h);
    dtVcopy(pos_, npos);
    pos_[1] = h;
    posInside_ = true;
    return true;
  }
  posInside_ = false;
  constexpr int kMaxVisited = 16;
  dtPolyRef visited[kMaxVisited];
  int nvisited = 0;
  float result[3];
  // On failure position and path stay as they were.
  if (!npath_ || dtStatusFailed(query->moveAlongSurface(path_[0], pos_, npos, filter, result,
                                                        visited, &nvisited, kMaxVisited)))
    return false;
  // Puts the polygons crossed by the move at the front, so path_[0] is again the one holding the
  // position.
  npath_ = dtMergeCorridorStartMoved(path_.get(), npath_, maxPath_, visited, nvisited);
  float h = pos_[1];
  // moveAlongSurface does not put its result on the surface's height, so that is looked up here.
  query->getPolyHeight(path_[0], result, &h);
  result[1] = h;
  dtVcopy(pos_, result);
  return true;
}

void Corridor::optimizePathVisibility(const float* next, float range, dtNavMeshQuery* query,
                                      const dtQueryFilter* filter) {
  float goal[3];
  dtVcopy(goal, next);
  float dist = dtVdist2D(pos_, goal);
  if (dist < 0.01f) return;  // too near to gain anything
  // A little past it: helps across open fields of a tiled mesh.
  dist = std::min(dist + 0.01f, range);
  float delta[3];
  dtVsub(delta, goal, pos_);
  // With range 30, a corner 5 away gives 30 / 5.01 and a ray of about 29.94; one 40 away gives a
  // factor of 1, so the ray ends at the corner.
  dtVmad(goal, pos_, delta, range / dist);
  constexpr int kMaxRes = 32;
  dtPolyRef res[kMaxRes];
  float t = 0, norm[3];
  int nres = 0;
  query->raycast(path_[0], pos_, goal, filter, &t, norm, res, &nres, kMaxRes);
  // Only a ray that got practically all the way and crossed into another polygon offers a
  // shortcut.
  if (nres > 1 && t > 0.99f) {
    npath_ = dtMergeCorridorStartShortcut(path_.get(), npath_, maxPath_, res, nres);
    posInside_ = false;
  }
}

bool Corridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter) {
  // With fewer than three polygons there is nothing between start and end to replace.
  if (npath_ < 3) return false;
  constexpr int kMaxIterations = 32;
  constexpr int kMaxRes = 32;
  dtPolyRef res[kMaxRes];
  int nres = 0;
  // This replaces any sliced search still under way on the same query.
  query->initSlicedFindPath(path_[0], path_[npath_ - 1], pos_, target_, filter);
  query->updateSlicedFindPath(kMaxIterations, nullptr);
  // The partial form gives a way to the farthest polygon of the present path that was reached, so
  // a search cut off after 32 iterations can still help.
  const dtStatus status =
      query->finalizeSlicedFindPathPartial(path_.get(), npath_, res, &nres, kMaxRes);
  if (dtStatusFailed(status) || nres <= 0) return false;
  npath_ = dtMergeCorridorStartShortcut(path_.get(), npath_, maxPath_, res, nres);
  posInside_ = false;
  return true;
}

}  // namespace plat::nav::detail
