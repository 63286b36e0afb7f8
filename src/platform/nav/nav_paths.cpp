// Path planning: destinations asked for with GoTo, the paths to them handed to the crowd, and the
// remaining distance along them.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/nav.h"
#include "platform/nav/nav_internal.h"

namespace plat::nav {

using namespace detail;

namespace {

float StraightLength(dtNavMeshQuery& q, const float* start, const float* end, const dtPolyRef* path,
                     int n) {
  float pts[kMaxStraight * 3];
  int count = 0;
  if (dtStatusFailed(
          q.findStraightPath(start, end, path, n, pts, nullptr, nullptr, &count, kMaxStraight)) ||
      count == 0)
    return dtVdist(start, end);
  float len = 0;
  for (int i = 1; i < count; ++i) len += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
  // Past the corner limit the rest is taken as a straight line.
  if (count == kMaxStraight) len += dtVdist(&pts[(count - 1) * 3], end);
  return len;
}

// The nearest mesh point to p when p stands over polygon ref within a step's height: the answer
// the nearest-polygon search gives there, without searching the tiles around it.
bool OverPolygon(dtNavMeshQuery& q, dtPolyRef ref, const float* p, float* nearest, dtPolyRef& out) {
  // Clearly outside the bounds of the polygon's corners (a chaser's quarry that left it) it
  // cannot stand over it: no closest point on its edges is needed to say so.
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (dtStatusFailed(q.getAttachedNavMesh()->getTileAndPolyByRef(ref, &tile, &poly))) return false;
  constexpr float kMargin = 0.01f;  // far above the rounding of the inside test's crossings
  const float* v0 = &tile->verts[poly->verts[0] * 3];
  float lo[2] = {v0[0], v0[2]}, hi[2] = {v0[0], v0[2]};
  for (int i = 1; i < poly->vertCount; ++i) {
    const float* v = &tile->verts[poly->verts[i] * 3];
    lo[0] = std::min(lo[0], v[0]);
    hi[0] = std::max(hi[0], v[0]);
    lo[1] = std::min(lo[1], v[2]);
    hi[1] = std::max(hi[1], v[2]);
  }
  if (p[0] < lo[0] - kMargin || p[0] > hi[0] + kMargin || p[2] < lo[1] - kMargin ||
      p[2] > hi[1] + kMargin)
    return false;
  bool over = false;
  if (dtStatusFailed(q.closestPointOnPoly(ref, p, nearest, &over)) || !over ||
      std::fabs(nearest[1] - p[1]) > kMaxClimb)
    return false;
  out = ref;
  return true;
}

}  // namespace

// A walking agent retargeted within the polygon it is already heading for (a chaser whose quarry
// moved a little): the walked path stays, only its end point moves. The remaining distance is
// left as a lower bound (the straight line) unless that is short enough to mean arrival; asking
// for it, or the next step, makes it exact.
bool NavSystem::MoveEnd(NavAgent& a, const float* end) {
  Impl& m = *impl_;
  CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  a.destination_ = FromF(end);
  a.remaining_ = dtVdist(ag->npos, end);
  a.remainingExact_ = false;
  if (a.remaining_ <= ArriveDistance(a)) {
    a.remaining_ = StraightLength(*m.query, ag->npos, end, ag->corridor.getPath(),
                                  ag->corridor.getPathCount());
    a.remainingExact_ = true;
    if (a.remaining_ <= ArriveDistance(a)) {
      a.arrived_ = true;
      a.moving_ = false;
      m.crowd->ClearTarget(a.crowdIndex_);
      Halt(ag);
      return true;
    }
  }
  const int count = ag->corridor.getPathCount();
  std::copy_n(ag->corridor.getPath(), count, m.path);
  ag->corridor.setCorridor(end, m.path, count);
  dtVcopy(ag->targetPos, end);
  return true;
}

bool NavSystem::ApplyPath(NavAgent& a, Vec3 target) {
  Impl& m = *impl_;
  if (!Placed(a)) return false;
  CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  float tgt[3], end[3];
  ToF(target, tgt);
  const bool walking = a.moving_ && !a.stopped_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                       ag->targetRef == ag->corridor.getLastPoly();
  dtPolyRef endRef = 0;
  if (!(walking && OverPolygon(*m.query, ag->targetRef, tgt, end, endRef)) &&
      !m.DestinationEnd(tgt, endRef, end))
    return false;
  dtPolyRef startRef = ag->corridor.getFirstPoly();
  if (!startRef) return false;
  if (walking && ag->targetRef == endRef) return MoveEnd(a, end);
  int n = 0;
  dtStatus st = m.shared.FindPath(*m.query, startRef, endRef, ag->npos, end, m.path, &n, kMaxPath);
  if (dtStatusFailed(st) || n == 0) return false;
  if (m.path[n - 1] != endRef) {
    // Unreachable: head for the nearest reachable point instead.
    endRef = m.path[n - 1];
    float clamped[3];
    m.query->closestPointOnPoly(endRef, end, clamped, nullptr);
    dtVcopy(end, clamped);
  }
  // The straight line is a lower bound; the exact length waits until someone asks for it (most
  // agents walk on without asking), unless the agent is stopped (the crowd is not handed the
  // path) or the line is short enough to mean arrival.
  float remaining = dtVdist(ag->npos, end);
  const bool exact = a.stopped_ || remaining <= ArriveDistance(a);
  if (exact) remaining = StraightLength(*m.query, ag->npos, end, m.path, n);

  a.destination_ = FromF(end);
  a.hasPath_ = true;
  a.remaining_ = remaining;
  a.remainingExact_ = exact;
  a.arrived_ = exact && remaining <= ArriveDistance(a);
  a.moving_ = !a.stopped_ && !a.arrived_;
  if (!a.moving_) {
    m.crowd->ClearTarget(a.crowdIndex_);
    if (a.arrived_) Halt(ag);
    return true;
  }
  // The path is already known: the crowd walks it as it is.
  if (!m.crowd->ReservePath(a.crowdIndex_, n)) return false;
  ag->ncorners = 0;
  ag->corridor.reset(startRef, ag->npos);
  ag->corridor.setCorridor(end, m.path, n);
  ag->walls.Reset();
  ag->partial = false;
  ag->targetRef = endRef;
  dtVcopy(ag->targetPos, end);
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  return true;
}

bool NavSystem::GoTo(NavAgent& a, Vec3 target) {
  if (!a.IsEnabledInTree() || !Finite(target) || !EnsureMesh()) return false;
  Register(a);
  if (!Sync(a)) return false;
  return ApplyPath(a, target);
}

void NavSystem::Stop(NavAgent& a) {
  if (a.stopped_) return;
  if (a.hasPath_) {
    a.remaining_ = RemainingDistance(a);
    a.remainingExact_ = true;
  }
  a.stopped_ = true;
  a.moving_ = false;
  a.velocity_ = {};
  if (Placed(a)) {
    impl_->crowd->ClearTarget(a.crowdIndex_);
    Halt(impl_->crowd->Agent(a.crowdIndex_));
  }
}

void NavSystem::Resume(NavAgent& a) {
  if (!a.stopped_) return;
  a.stopped_ = false;
  if (a.hasPath_ && !a.arrived_ && a.IsEnabledInTree() && EnsureMesh() && Sync(a))
    ApplyPath(a, a.destination_);
}

void NavSystem::ClearRoute(NavAgent& a) {
  if (Placed(a)) {
    impl_->crowd->ClearTarget(a.crowdIndex_);
    Halt(impl_->crowd->Agent(a.crowdIndex_));
  }
  a.hasPath_ = a.arrived_ = a.moving_ = false;
  a.remaining_ = 0;
  a.remainingExact_ = true;
  a.velocity_ = {};
}

bool NavSystem::RemainingBelow(const NavAgent& a, float limit) {
  if (!a.hasPath_ || a.remainingExact_ || !Placed(a)) return a.remaining_ < limit;
  // The way along the mesh is at least the straight line (with room for rounding in its sum).
  float end[3];
  ToF(a.destination_, end);
  const float line = dtVdist(impl_->crowd->Agent(a.crowdIndex_)->npos, end);
  if (line > limit * (1 + 1e-4f) + 1e-5f) return false;
  return RemainingDistance(a) < limit;
}

float NavSystem::RemainingDistance(const NavAgent& a) {
  if (!a.hasPath_) return 0;
  if (a.remainingExact_ || !Placed(a)) return a.remaining_;
  Impl& m = *impl_;
  const CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  float end[3];
  ToF(a.destination_, end);
  float len;
  const Corridor& c = ag->corridor;
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && c.getLastPoly() == ag->targetRef) {
    len = StraightLength(*m.query, c.getPos(), c.getTarget(), c.getPath(), c.getPathCount());
  } else {
    // The crowd is still searching (a very long path): search once here.
    int n = 0;
    dtPolyRef endRef = 0;
    float snapped[3];
    m.query->findNearestPoly(end, kDestinationExtents, &m.filter, &endRef, snapped);
    if (!endRef ||
        dtStatusFailed(m.query->findPath(c.getFirstPoly(), endRef, ag->npos, end, &m.filter, m.path,
                                         &n, kMaxPath)) ||
        n == 0)
      return a.remaining_;
    len = StraightLength(*m.query, ag->npos, end, m.path, n);
  }
  a.remaining_ = len;
  a.remainingExact_ = true;
  return len;
}

bool NavSystem::NearestPoint(Vec3 p, Vec3& out, Vec3 halfExtents) {
  if (!EnsureMesh() || !Finite(p)) return false;
  float c[3], e[3], r[3];
  ToF(p, c);
  ToF(halfExtents, e);
  dtPolyRef ref = 0;
  if (dtStatusFailed(impl_->query->findNearestPoly(c, e, &impl_->filter, &ref, r)) || !ref)
    return false;
  out = FromF(r);
  return true;
}

float NavSystem::PathLength(Vec3 a, Vec3 b) {
  if (!EnsureMesh() || !Finite(a) || !Finite(b)) return -1;
  Impl& m = *impl_;
  float pa[3], pb[3], sa[3], sb[3];
  ToF(a, pa);
  ToF(b, pb);
  dtPolyRef ra = 0, rb = 0;
  m.query->findNearestPoly(pa, kDestinationExtents, &m.filter, &ra, sa);
  m.query->findNearestPoly(pb, kDestinationExtents, &m.filter, &rb, sb);
  if (!ra || !rb) return -1;
  int n = 0;
  if (dtStatusFailed(m.query->findPath(ra, rb, sa, sb, &m.filter, m.path, &n, kMaxPath)) ||
      n == 0 || m.path[n - 1] != rb)
    return -1;
  return StraightLength(*m.query, sa, sb, m.path, n);
}

std::vector<uint64_t> NavSystem::RoutePolygons(const NavAgent& a) const {
  if (!Placed(a) || !a.hasPath_) return {};
  const Corridor& c = impl_->crowd->Agent(a.crowdIndex_)->corridor;
  return {c.getPath(), c.getPath() + c.getPathCount()};
}

std::vector<uint64_t> NavSystem::LoneSearchPolygons(const NavAgent& a, Vec3 target) {
  Impl& m = *impl_;
  if (!Placed(a) || !Finite(target)) return {};
  const CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  float tgt[3], end[3];
  ToF(target, tgt);
  dtPolyRef endRef = 0;
  int n = 0;
  if (dtStatusFailed(m.query->findNearestPoly(tgt, kDestinationExtents, &m.filter, &endRef, end)) ||
      !endRef ||
      dtStatusFailed(m.query->findPath(ag->corridor.getFirstPoly(), endRef, ag->npos, end,
                                       &m.filter, m.path, &n, kMaxPath)))
    return {};
  return {m.path, m.path + n};
}

float NavSystem::RouteSearchCost(const NavAgent& a, const std::vector<uint64_t>& polygons) {
  Impl& m = *impl_;
  const MeshLinks* links = m.shared.Links();
  if (!links || !Placed(a) || polygons.empty() || polygons.size() > kMaxPath) return -1;
  const CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  float end[3];
  ToF(a.destination_, end);
  std::copy(polygons.begin(), polygons.end(), m.path);
  return SearchCost(*links, m.path, static_cast<int>(polygons.size()), ag->npos, end);
}

int NavSystem::sharedSearches() const {
  return impl_->shared.treesGrown();
}

int NavSystem::preparedWays() const {
  return impl_->shared.treesPrepared();
}

void NavSystem::PrepareWaysTo(std::vector<Vec3> points) {
  std::vector<Vec3>& waiting = impl_->waysToPrepare;
  waiting.insert(waiting.end(), points.begin(), points.end());
}

// At the step, once the mesh stands.
void NavSystem::PrepareWays() {
  Impl& m = *impl_;
  if (!m.mesh) return;
  for (const Vec3& p : m.waysToPrepare) {
    if (!Finite(p)) continue;
    float tgt[3], end[3];
    ToF(p, tgt);
    dtPolyRef endRef = 0;
    if (m.DestinationEnd(tgt, endRef, end)) m.shared.Prepare(endRef, end);
  }
  m.waysToPrepare.clear();
}

}  // namespace plat::nav
