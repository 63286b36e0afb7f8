// For tests: the crowd's own corners, moves and velocity sampling compared with Detour's pieces
// they stand in for, agent step by agent step.
#include <DetourCommon.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/nav/crowd_internal.h"
#include "platform/nav/nav_internal.h"

namespace plat::nav::detail {

namespace {

// Detour's corridor holding what ours holds.
bool Mirror(const Corridor& ours, dtPathCorridor& theirs) {
  if (!theirs.init(ours.getPathCount() + 1)) return false;
  theirs.reset(ours.getFirstPoly(), ours.getPos());
  theirs.setCorridor(ours.getTarget(), ours.getPath(), ours.getPathCount());
  return true;
}

// Where the compiler fuses multiply-adds differently in our code and in the library (arm64),
// the same operations can round apart in the last bits; more than this is a different answer.
constexpr float kRounding = 1e-3f;

float Apart(const float* a, const float* b, size_t n) {
  float most = 0;
  for (size_t i = 0; i < n; ++i) most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}

// Counts one step into `any` when the answers differ in any bit, and into `apartCount` as well
// when they differ by more than rounding.
void Count(bool same, float apart, long& any, long& apartCount) {
  if (same) return;
  ++any;
  if (!(apart <= kRounding)) ++apartCount;
}

bool SamePath(const Corridor& ours, const dtPathCorridor& theirs) {
  return ours.getPathCount() == theirs.getPathCount() &&
         std::memcmp(ours.getPath(), theirs.getPath(),
                     sizeof(dtPolyRef) * static_cast<size_t>(ours.getPathCount())) == 0;
}

}  // namespace

void Crowd::CompareCorners(const CrowdAgent& ag) {
  dtPathCorridor theirs;
  if (!Mirror(ag.corridor, theirs)) return;
  float verts[DT_CROWDAGENT_MAX_CORNERS * 3];
  unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
  dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
  const int n = theirs.findCorners(verts, flags, polys, DT_CROWDAGENT_MAX_CORNERS, query_, filter_);
  ++differences_.steps;
  const size_t count = static_cast<size_t>(n);
  const bool sameShape = n == ag.ncorners && std::memcmp(flags, ag.cornerFlags, count) == 0 &&
                         std::memcmp(polys, ag.cornerPolys, sizeof(dtPolyRef) * count) == 0;
  const bool same = sameShape && std::memcmp(verts, ag.cornerVerts, sizeof(float) * 3 * count) == 0;
  const float apart = sameShape ? Apart(verts, ag.cornerVerts, 3 * count) : INFINITY;
  Count(same, apart, differences_.corners, differences_.cornersApart);
}

void Crowd::CompareVelocity(const Walker& w) {
  const CrowdAgent& ag = agents_[w.slot];
  const AvoidanceSettings k{};
  dtObstacleAvoidanceQuery* query = dtAllocObstacleAvoidanceQuery();
  if (!query || !query->init(VelocitySampler::kMaxCircles, VelocitySampler::kMaxSegments)) {
    dtFreeObstacleAvoidanceQuery(query);
    return;
  }
  for (int j = 0; j < w.nneis; ++j) {
    const Walker& o = walkers_[static_cast<size_t>(w.neis[j])];
    // A neighbour on the very same point: Detour divides by the distance to it, every score
    // comes out NaN and the agent keeps a zero velocity; ours passes it on one side.
    if (std::memcmp(o.pos, w.pos, sizeof o.pos) == 0) {
      dtFreeObstacleAvoidanceQuery(query);
      return;
    }
    query->addCircle(o.pos, o.radius, o.vel, o.dvel);
  }
  for (int j = 0; j < ag.walls.count; ++j) {
    const float* s = ag.walls.segments[j];
    if (dtTriArea2D(w.pos, s, s + 3) >= 0.0f) query->addSegment(s, s + 3);
  }
  dtObstacleAvoidanceParams params;
  params.velBias = k.velBias;
  params.weightDesVel = k.weightDesVel;
  params.weightCurVel = k.weightCurVel;
  params.weightSide = k.weightSide;
  params.weightToi = k.weightToi;
  params.horizTime = k.horizTime;
  params.gridSize = 33;
  params.adaptiveDivs = static_cast<unsigned char>(k.divs);
  params.adaptiveRings = static_cast<unsigned char>(k.rings);
  params.adaptiveDepth = static_cast<unsigned char>(k.depth);
  float theirs[3];
  query->sampleVelocityAdaptive(w.pos, w.radius, ag.desiredSpeed, w.vel, w.dvel, theirs, &params,
                                nullptr);
  dtFreeObstacleAvoidanceQuery(query);
  Count(std::memcmp(theirs, w.nvel, sizeof theirs) == 0, Apart(theirs, w.nvel, 3),
        differences_.velocities, differences_.velocitiesApart);
}

void Crowd::CompareMove(const CrowdAgent& ag, const float* to, const Corridor& before) {
  dtPathCorridor theirs;
  if (!Mirror(before, theirs)) return;
  theirs.movePosition(to, query_, filter_);
  const bool samePath = SamePath(ag.corridor, theirs);
  const bool same =
      samePath && std::memcmp(ag.corridor.getPos(), theirs.getPos(), sizeof(float) * 3) == 0;
  const float apart = samePath ? Apart(ag.corridor.getPos(), theirs.getPos(), 3) : INFINITY;
  Count(same, apart, differences_.moves, differences_.movesApart);
}

}  // namespace plat::nav::detail

namespace plat::nav {

void NavSystem::CompareCrowdWithDetour(bool on) {
  if (impl_->crowd) impl_->crowd->CompareWithDetour(on);
}

std::string NavSystem::CrowdSnapshot() const {
  std::string out;
  const detail::Crowd* crowd = impl_->crowd.get();
  auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  for (int i = 0; crowd && i < crowd->capacity(); ++i) {
    const detail::CrowdAgent& ag = *crowd->Agent(i);
    if (!ag.active) continue;
    put(&i, sizeof i);
    put(&ag.state, sizeof ag.state);
    put(ag.npos, sizeof ag.npos);
    put(ag.vel, sizeof ag.vel);
    put(ag.dvel, sizeof ag.dvel);
    put(ag.nvel, sizeof ag.nvel);
    put(&ag.desiredSpeed, sizeof ag.desiredSpeed);
    put(&ag.nneis, sizeof ag.nneis);
    put(&ag.ncorners, sizeof ag.ncorners);
    const size_t corners = static_cast<size_t>(std::max(ag.ncorners, 0));
    put(ag.cornerVerts, sizeof(float) * 3 * corners);
    put(ag.cornerFlags, corners);
    put(ag.cornerPolys, sizeof(dtPolyRef) * corners);
    const int n = ag.corridor.getPathCount();
    put(&n, sizeof n);
    put(ag.corridor.getPath(), sizeof(dtPolyRef) * static_cast<size_t>(n));
    put(ag.corridor.getPos(), sizeof(float) * 3);
    put(ag.corridor.getTarget(), sizeof(float) * 3);
    put(ag.walls.center, sizeof ag.walls.center);
    put(&ag.walls.count, sizeof ag.walls.count);
    put(ag.walls.segments, sizeof ag.walls.segments[0] * static_cast<size_t>(ag.walls.count));
  }
  return out;
}

NavSystem::CrowdComparison NavSystem::crowdComparison() const {
  return impl_->crowd ? impl_->crowd->differences() : CrowdComparison{};
}

}  // namespace plat::nav
