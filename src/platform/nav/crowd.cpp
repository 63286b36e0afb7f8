#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/nav/crowd_internal.h"
#include "platform/nav/nav_internal.h"

namespace plat::nav::detail {

namespace {

constexpr int kQueryNodes = 512;  // local searches only: surface moves, shortcuts, boundaries
constexpr float kTopologyInterval = 0.5f;  // seconds between corridor re-searches of an agent
constexpr int kCollisionPasses = 4;
constexpr float kCollisionResolve = 0.7f;
// Grid cells as wide as the widest neighbour search: a search looks at up to 3 x 3 cells, its own
// first, and skips those farther than the nearest neighbours already found. (Half as wide cells
// cost more: crowds in the benchmark are mostly sparse, about one agent per cell visited.)
constexpr float kCellsPerRange = 1;
constexpr int kMaxCellsPerWalker = 16;  // wider cells when the walkers spread over a huge area
constexpr int kWalkersPerChunk = 32;    // a worker's share of a threaded pass at a time

bool Walking(const CrowdAgent& ag) {
  return ag.targetState != DT_CROWDAGENT_TARGET_NONE &&
         ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

// Steers through the next corner towards the one after it, so turns are taken early.
void SmoothSteerDirection(const CrowdAgent& ag, const float* pos, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  const float* p0 = &ag.cornerVerts[0];
  const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
  float dir0[3], dir1[3];
  dtVsub(dir0, p0, pos);
  dtVsub(dir1, p1, pos);
  dir0[1] = dir1[1] = 0;
  const float len0 = dtVlen(dir0);
  const float len1 = dtVlen(dir1);
  if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
  dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
  dir[1] = 0;
  dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
  dtVnormalize(dir);
}

void StraightSteerDirection(const CrowdAgent& ag, const float* pos, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  dtVsub(dir, &ag.cornerVerts[0], pos);
  dir[1] = 0;
  dtVnormalize(dir);
}

// Distance left to the path's end when the end is among the corners, else `range`.
float DistanceToGoal(const CrowdAgent& ag, const float* pos, float range) {
  if (!ag.ncorners || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return range;
  return std::min(dtVdist2D(pos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
}

void Integrate(float* pos, float* vel, const float* nvel, float maxAcceleration, float dt) {
  const float maxDelta = maxAcceleration * dt;
  float dv[3];
  dtVsub(dv, nvel, vel);
  const float ds = dtVlen(dv);
  if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
  dtVadd(vel, vel, dv);
  if (dtVlen(vel) > 0.0001f)
    dtVmad(pos, pos, vel, dt);
  else
    dtVset(vel, 0, 0, 0);
}

}  // namespace

Crowd::~Crowd() {
  dtFreeNavMeshQuery(query_);
}

bool Crowd::Init(int capacity, const dtNavMesh* mesh, const dtQueryFilter* filter,
                 WallSearch learnt, const PolygonShapes* meshShapes) {
  filter_ = filter;
  agents_.reset(new (std::nothrow) CrowdAgent[static_cast<size_t>(capacity)]);
  if (!agents_) return false;
  pathRoom_.assign(static_cast<size_t>(capacity), kShortPath);
  for (int i = 0; i < capacity; ++i) {
    agents_[i].active = false;
    // A corridor's buffer holds one polygon more than its paths.
    if (!agents_[i].corridor.init(kShortPath + 1)) return false;
  }
  capacity_ = capacity;
  query_ = dtAllocNavMeshQuery();
  if (!query_ || dtStatusFailed(query_->init(mesh, kQueryNodes))) return false;
  mesh_ = mesh;
  meshShapes_ = meshShapes;
  shapes_.Reset(mesh, meshShapes);
  corners_.Reset(query_, &shapes_);
  wallSearch_.Adopt(std::move(learnt), query_, filter);
  // The walls depend on the mesh alone: learnt with the first crowd of a mesh (as the level
  // starts), not polygon by polygon as agents first reach them or all at once when a crowd first
  // grows big enough for threads, in the middle of play.
  wallSearch_.LearnAll();
  ends_.assign(static_cast<size_t>(capacity), CornerFinder::End{});
  walkers_.reserve(static_cast<size_t>(capacity));
  return true;
}

int Crowd::Add(const float* pos, dtPolyRef ref, const dtCrowdAgentParams& params) {
  // The lowest free slot; every slot below firstFree_ is taken.
  int idx = -1;
  for (int i = firstFree_; i < capacity_ && idx < 0; ++i)
    if (!agents_[i].active) idx = i;
  if (idx < 0) return -1;
  firstFree_ = idx + 1;
  CrowdAgent& ag = agents_[idx];
  ag.params = params;
  ag.corridor.reset(ref, pos);
  ag.walls.Reset();
  ag.partial = false;
  ag.topologyOptTime = 0;
  ag.targetReplanTime = 0;
  ag.nneis = 0;
  ag.ncorners = 0;
  ends_[static_cast<size_t>(idx)] = {};
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  dtVset(ag.disp, 0, 0, 0);
  dtVcopy(ag.npos, pos);
  ag.desiredSpeed = 0;
  ag.state = ref ? DT_CROWDAGENT_STATE_WALKING : DT_CROWDAGENT_STATE_INVALID;
  ag.targetState = DT_CROWDAGENT_TARGET_NONE;
  ag.targetRef = 0;
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.active = true;
  return idx;
}

bool Crowd::ReservePath(int idx, int polygons) {
  int& room = pathRoom_[static_cast<size_t>(idx)];
  if (polygons <= room) return true;
  // A corridor's buffer is sized once: a long path gets a new corridor.
  Corridor& corridor = agents_[idx].corridor;
  if (corridor.init(polygons + 1)) {
    room = polygons;
    return true;
  }
  // No memory for it: the agent keeps a short corridor, or leaves the walk without one.
  if (!corridor.init(kShortPath + 1)) Remove(idx);
  return false;
}

void Crowd::Remove(int idx) {
  if (idx < 0 || idx >= capacity_) return;
  agents_[idx].active = false;
  firstFree_ = std::min(firstFree_, idx);
}

void Crowd::ClearTarget(int idx) {
  CrowdAgent& ag = agents_[idx];
  ag.targetRef = 0;
  dtVset(ag.targetPos, 0, 0, 0);
  dtVset(ag.dvel, 0, 0, 0);
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.targetState = DT_CROWDAGENT_TARGET_NONE;
}

// The walkers (active agents on the mesh) sorted into the neighbour grid, with their hot data.
void Crowd::CollectWalkers() {
  walkers_.clear();
  float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX, range = 0;
  int count = 0;
  for (int i = 0; i < capacity_; ++i) {
    const CrowdAgent& ag = agents_[i];
    if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    minX = std::min(minX, ag.npos[0]);
    maxX = std::max(maxX, ag.npos[0]);
    minZ = std::min(minZ, ag.npos[2]);
    maxZ = std::max(maxZ, ag.npos[2]);
    range = std::max(range, ag.params.collisionQueryRange);
    ++count;
  }
  if (!count) return;
  cellSize_ = std::max(range / kCellsPerRange, 0.01f);
  const double cells = double(maxX - minX) * double(maxZ - minZ) / (cellSize_ * cellSize_);
  const double most = double(count) * kMaxCellsPerWalker + 64;
  if (cells > most) cellSize_ *= static_cast<float>(std::sqrt(cells / most));
  invCellSize_ = 1.0f / cellSize_;
  gridMinX_ = static_cast<int>(std::floor(minX * invCellSize_));
  gridMinZ_ = static_cast<int>(std::floor(minZ * invCellSize_));
  gridW_ = static_cast<int>(std::floor(maxX * invCellSize_)) - gridMinX_ + 1;
  gridH_ = static_cast<int>(std::floor(maxZ * invCellSize_)) - gridMinZ_ + 1;
  cellStart_.assign(static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_) + 1, 0);
  cellOf_.resize(static_cast<size_t>(capacity_));
  for (int i = 0; i < capacity_; ++i) {
    const CrowdAgent& ag = agents_[i];
    if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    const int cx = static_cast<int>(std::floor(ag.npos[0] * invCellSize_)) - gridMinX_;
    const int cz = static_cast<int>(std::floor(ag.npos[2] * invCellSize_)) - gridMinZ_;
    const int c = std::clamp(cz, 0, gridH_ - 1) * gridW_ + std::clamp(cx, 0, gridW_ - 1);
    cellOf_[static_cast<size_t>(i)] = c;
    ++cellStart_[static_cast<size_t>(c) + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  walkers_.resize(static_cast<size_t>(count));
  next_.assign(cellStart_.begin(), cellStart_.end() - 1);
  bySlot_.clear();
  for (int i = 0; i < capacity_; ++i) {
    const CrowdAgent& ag = agents_[i];
    if (!ag.active || ag.state != DT_CROWDAGENT_STATE_WALKING) continue;
    const int at = next_[static_cast<size_t>(cellOf_[i])]++;
    bySlot_.push_back(at);
    Walker& w = walkers_[static_cast<size_t>(at)];
    dtVcopy(w.pos, ag.npos);
    dtVcopy(w.vel, ag.vel);
    dtVcopy(w.dvel, ag.dvel);
    dtVcopy(w.nvel, ag.nvel);
    dtVset(w.disp, 0, 0, 0);
    w.radius = ag.params.radius;
    w.height = ag.params.height;
    w.range = ag.params.collisionQueryRange;
    w.maxAcceleration = ag.params.maxAcceleration;
    w.slot = i;
    w.nneis = 0;
  }
}

// One corridor re-search per step, for the walker that has waited longest (at least 0.5 s).
void Crowd::OptimizeTopology(float dt) {
  CrowdAgent* chosen = nullptr;
  for (int at : bySlot_) {
    CrowdAgent& ag = agents_[walkers_[static_cast<size_t>(at)].slot];
    if (!Walking(ag) || !(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
    ag.topologyOptTime += dt;
    if (ag.topologyOptTime < kTopologyInterval) continue;
    if (!chosen || ag.topologyOptTime > chosen->topologyOptTime) chosen = &ag;  // ties: lower slot
  }
  if (!chosen) return;
  chosen->corridor.optimizePathTopology(query_, filter_);
  chosen->topologyOptTime = 0;
}

// The nearest neighbours within the walker's search range whose heights overlap its own.
// Cells are visited nearest first from the walker's own, and a cell farther than the farthest
// of a full set of neighbours is skipped.
void Crowd::FindNeighbours(Walker& w, int self) {
  const float r = w.range;
  const int x0 =
      std::max(static_cast<int>(std::floor((w.pos[0] - r) * invCellSize_)) - gridMinX_, 0);
  const int x1 =
      std::min(static_cast<int>(std::floor((w.pos[0] + r) * invCellSize_)) - gridMinX_, gridW_ - 1);
  const int z0 =
      std::max(static_cast<int>(std::floor((w.pos[2] - r) * invCellSize_)) - gridMinZ_, 0);
  const int z1 =
      std::min(static_cast<int>(std::floor((w.pos[2] + r) * invCellSize_)) - gridMinZ_, gridH_ - 1);
  float dist[kMaxNeighbours];
  int n = 0;
  auto visit = [&](int cx, int cz) {
    const int c = cz * gridW_ + cx;
    const int first = cellStart_[static_cast<size_t>(c)];
    const int last = cellStart_[static_cast<size_t>(c) + 1];
    if (first == last) return;
    const float nearX =
        std::clamp(w.pos[0], (gridMinX_ + cx) * cellSize_, (gridMinX_ + cx + 1) * cellSize_) -
        w.pos[0];
    const float nearZ =
        std::clamp(w.pos[2], (gridMinZ_ + cz) * cellSize_, (gridMinZ_ + cz + 1) * cellSize_) -
        w.pos[2];
    const float limit = n == kMaxNeighbours ? dist[n - 1] : r * r;
    if (nearX * nearX + nearZ * nearZ > limit) return;
    for (int j = first; j < last; ++j) {
      if (j == self) continue;
      const Walker& o = walkers_[static_cast<size_t>(j)];
      if (std::fabs(w.pos[1] - o.pos[1]) >= (w.height + o.height) / 2.0f) continue;
      const float dx = w.pos[0] - o.pos[0], dz = w.pos[2] - o.pos[2];
      const float d = dx * dx + dz * dz;
      if (d > r * r) continue;
      if (n == kMaxNeighbours && d >= dist[n - 1]) continue;
      int k = std::min(n, kMaxNeighbours - 1);
      for (; k > 0 && dist[k - 1] > d; --k) {
        dist[k] = dist[k - 1];
        w.neis[k] = w.neis[k - 1];
      }
      dist[k] = d;
      w.neis[k] = j;
      n = std::min(n + 1, kMaxNeighbours);
    }
  };
  const int ox =
      std::clamp(static_cast<int>(std::floor(w.pos[0] * invCellSize_)) - gridMinX_, x0, x1);
  const int oz =
      std::clamp(static_cast<int>(std::floor(w.pos[2] * invCellSize_)) - gridMinZ_, z0, z1);
  // How far the walker stands inside its own cell: ring k of cells is at least k - 1 cells
  // and this much away.
  const float inX = w.pos[0] - (gridMinX_ + ox) * cellSize_;
  const float inZ = w.pos[2] - (gridMinZ_ + oz) * cellSize_;
  const float inside = std::max(0.0f, std::min({inX, cellSize_ - inX, inZ, cellSize_ - inZ}));
  const int rings = std::max({ox - x0, x1 - ox, oz - z0, z1 - oz});
  visit(ox, oz);
  for (int ring = 1; ring <= rings; ++ring) {
    const float nearest = (static_cast<float>(ring) - 1) * cellSize_ + inside;
    if (nearest * nearest > (n == kMaxNeighbours ? dist[n - 1] : r * r)) break;
    for (int cx = std::max(ox - ring, x0); cx <= std::min(ox + ring, x1); ++cx) {
      if (oz - ring >= z0) visit(cx, oz - ring);
      if (oz + ring <= z1) visit(cx, oz + ring);
    }
    for (int cz = std::max(oz - ring + 1, z0); cz <= std::min(oz + ring - 1, z1); ++cz) {
      if (ox - ring >= x0) visit(ox - ring, cz);
      if (ox + ring <= x1) visit(ox + ring, cz);
    }
  }
  w.nneis = n;
}

// Corners, shortcuts and the desired velocity: along the path, slowing for its end, pushed
// apart from the neighbours.
void Crowd::Steer(Walker& w, Lane& lane) {
  CrowdAgent& ag = agents_[w.slot];
  const float queryRange = ag.params.collisionQueryRange;
  NearWalls& walls = ag.walls;
  if (dtVdist2DSqr(w.pos, walls.center) > dtSqr(queryRange * 0.25f)) {
    const dtPolyRef start = ag.corridor.getFirstPoly();
    if (!threadedStep_)
      wallSearch_.Find(start, w.pos, queryRange, walls);
    else if (!wallSearch_.FindLearnt(start, w.pos, queryRange, walls, lane.walls))
      lane.wallsLeft.emplace_back(static_cast<int>(&w - walkers_.data()), start);
  }
  if (!Walking(ag)) return;  // no target: the desired velocity stays as it was cleared
  CornerFinder& corners = threadedStep_ ? lane.corners : corners_;
  dtNavMeshQuery* query = threadedStep_ ? lane.query.get() : query_;
  ag.ncorners = corners.Find(ag.corridor, ends_[static_cast<size_t>(w.slot)], ag.cornerVerts,
                             ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS);
  if (comparing_) CompareCorners(ag);
  // A shortcut search only while the path bends: with the end as the one corner left the agent
  // already walks the straight line to it.
  const bool straight = ag.ncorners == 1 && (ag.cornerFlags[0] & DT_STRAIGHTPATH_END);
  if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0 && !straight) {
    const float* target = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
    ag.corridor.optimizePathVisibility(target, ag.params.pathOptimizationRange, query, filter_);
  }
  float dvel[3];
  if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
    SmoothSteerDirection(ag, w.pos, dvel);
  else
    StraightSteerDirection(ag, w.pos, dvel);
  // Slows down over the last two radii of the path.
  const float slowDown = ag.params.radius * 2;
  const float speedScale = DistanceToGoal(ag, w.pos, slowDown) / slowDown;
  ag.desiredSpeed = ag.params.maxSpeed;
  dtVscale(dvel, dvel, ag.desiredSpeed * speedScale);
  if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
    const float separation = queryRange;
    const float invSeparation = 1.0f / separation;
    float weight = 0, disp[3] = {0, 0, 0};
    for (int j = 0; j < w.nneis; ++j) {
      const Walker& o = walkers_[static_cast<size_t>(w.neis[j])];
      float diff[3];
      dtVsub(diff, w.pos, o.pos);
      diff[1] = 0;
      const float distSqr = dtVlenSqr(diff);
      if (distSqr < 0.00001f || distSqr > dtSqr(separation)) continue;
      const float dist = std::sqrt(distSqr);
      const float push = ag.params.separationWeight * (1.0f - dtSqr(dist * invSeparation));
      dtVmad(disp, disp, diff, push / dist);
      weight += 1.0f;
    }
    if (weight > 0.0001f) {
      dtVmad(dvel, dvel, disp, 1.0f / weight);
      const float speedSqr = dtVlenSqr(dvel);
      const float desiredSqr = dtSqr(ag.desiredSpeed);
      if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
    }
  }
  dtVcopy(w.dvel, dvel);
}

// The velocity to take: sampled round the desired one against the neighbours and near walls.
// One standing without a target and halted would only sample zeros, so it takes zero at once.
void Crowd::PlanVelocity(Walker& w, VelocitySampler& sampler) {
  const CrowdAgent& ag = agents_[w.slot];
  const bool still =
      ag.targetState == DT_CROWDAGENT_TARGET_NONE && ag.desiredSpeed == 0 && dtVlenSqr(w.dvel) == 0;
  if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) || still) {
    dtVcopy(w.nvel, w.dvel);
    return;
  }
  sampler.Begin(w.pos, w.radius, w.vel, w.dvel);
  for (int j = 0; j < w.nneis; ++j) {
    const Walker& o = walkers_[static_cast<size_t>(w.neis[j])];
    sampler.AddCircle(o.pos, o.radius, o.vel, o.dvel);
  }
  const NearWalls& walls = ag.walls;
  for (int j = 0; j < walls.count; ++j) {
    const float* s = walls.segments[j];
    if (dtTriArea2D(w.pos, s, s + 3) < 0.0f) continue;
    sampler.AddSegment(s, s + 3);
  }
  sampler.Choose(ag.desiredSpeed, w.nvel);
  if (comparing_) CompareVelocity(w);
}

// How far an overlapping walker is pushed from its neighbours (half the overlap, averaged), the
// positions read from `from` (3 floats a walker); its moved position goes to `to`.
void Crowd::Overlap(int i, const float* from, float* to) {
  Walker& w = walkers_[static_cast<size_t>(i)];
  const float* pos = &from[static_cast<size_t>(i) * 3];
  dtVset(w.disp, 0, 0, 0);
  float weight = 0;
  for (int j = 0; j < w.nneis; ++j) {
    const Walker& o = walkers_[static_cast<size_t>(w.neis[j])];
    const float* opos = &from[static_cast<size_t>(w.neis[j]) * 3];
    float diff[3];
    dtVsub(diff, pos, opos);
    diff[1] = 0;
    float dist = dtVlenSqr(diff);
    if (dist > dtSqr(w.radius + o.radius)) continue;
    dist = std::sqrt(dist);
    float pen = (w.radius + o.radius) - dist;
    if (dist < 0.0001f) {
      // On top of each other: part in opposite directions across the desired velocity.
      if (w.slot > o.slot)
        dtVset(diff, -w.dvel[2], 0, w.dvel[0]);
      else
        dtVset(diff, w.dvel[2], 0, -w.dvel[0]);
      pen = 0.01f;
    } else {
      pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolve;
    }
    dtVmad(w.disp, w.disp, diff, pen);
    weight += 1.0f;
  }
  if (weight > 0.0001f) dtVscale(w.disp, w.disp, 1.0f / weight);
  dtVadd(&to[static_cast<size_t>(i) * 3], pos, w.disp);
}

// Overlapping walkers pushed apart, a few passes; each pass works out every push from the
// positions before it (the positions go back and forth between two lists, one pass each way).
void Crowd::Collide(bool threaded) {
  const int count = static_cast<int>(walkers_.size());
  static_assert(kCollisionPasses % 2 == 0, "the last pass writes the first list");
  positions_[0].resize(static_cast<size_t>(count) * 3);
  positions_[1].resize(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i)
    dtVcopy(&positions_[0][static_cast<size_t>(i) * 3], walkers_[static_cast<size_t>(i)].pos);
  for (int pass = 0; pass < kCollisionPasses; ++pass) {
    const float* from = positions_[pass % 2].data();
    float* to = positions_[(pass + 1) % 2].data();
    ForEach(threaded, count, [&](int i, Lane&) { Overlap(i, from, to); });
  }
  for (int i = 0; i < count; ++i)
    dtVcopy(walkers_[static_cast<size_t>(i)].pos, &positions_[0][static_cast<size_t>(i) * 3]);
}

// The walker's new place constrained to the mesh surface, and its state handed back.
void Crowd::MoveOnMesh(Walker& w, Lane& lane) {
  CrowdAgent& ag = agents_[w.slot];
  if (threadedStep_) {
    ag.corridor.movePosition(w.pos, lane.query.get(), filter_, lane.shapes);
  } else if (comparing_) {
    Corridor before;
    before.init(ag.corridor.getPathCount() + 1);
    before.reset(ag.corridor.getFirstPoly(), ag.corridor.getPos());
    before.setCorridor(ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount());
    ag.corridor.movePosition(w.pos, query_, filter_, shapes_);
    CompareMove(ag, w.pos, before);
  } else {
    ag.corridor.movePosition(w.pos, query_, filter_, shapes_);
  }
  dtVcopy(ag.npos, ag.corridor.getPos());
  if (!Walking(ag)) {
    ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
    ag.partial = false;
  }
  dtVcopy(ag.vel, w.vel);
  dtVcopy(ag.dvel, w.dvel);
  dtVcopy(ag.nvel, w.nvel);
  dtVcopy(ag.disp, w.disp);
  ag.nneis = w.nneis;
}

void Crowd::UseWorkers(WorkerPool* pool, int minWalkers) {
  pool_ = pool && pool->helpers() > 0 ? pool : nullptr;
  minThreaded_ = static_cast<size_t>(std::max(minWalkers, 0));
  lanes_.clear();
}

// One lane per worker, each with its own query and its copies over the crowd's.
bool Crowd::ReadyLanes() {
  const size_t wanted = static_cast<size_t>(pool_ ? pool_->helpers() + 1 : 1);
  bool ready = true;
  for (size_t i = 0; i < wanted; ++i) {
    if (i == lanes_.size()) lanes_.push_back(std::make_unique<Lane>());
    Lane& lane = *lanes_[i];
    if (!pool_ || lane.query) continue;
    lane.query.reset(dtAllocNavMeshQuery());
    if (!lane.query || dtStatusFailed(lane.query->init(mesh_, kQueryNodes))) {
      lane.query.reset();
      ready = false;
      continue;
    }
    lane.shapes.Reset(mesh_, meshShapes_ ? meshShapes_ : &shapes_);
    lane.corners.Reset(lane.query.get(), &lane.shapes, &corners_);
  }
  return ready && pool_;
}

template <class Fn>
void Crowd::ForEach(bool threaded, int count, Fn fn) {
  if (!threaded) {
    for (int i = 0; i < count; ++i) fn(i, *lanes_[0]);
    return;
  }
  pool_->Run(count, kWalkersPerChunk, [&](int begin, int end, int worker) {
    Lane& lane = *lanes_[static_cast<size_t>(worker)];
    for (int i = begin; i < end; ++i) fn(i, lane);
  });
}

// Steers every walker; on a threaded step the walls a lane could not find from what is learnt
// are searched for here after the pass, and what the lanes copied goes to the crowd's copies.
void Crowd::SteerAll(bool threaded) {
  ForEach(threaded, static_cast<int>(walkers_.size()), [&](int i, Lane& lane) {
    Steer(walkers_[static_cast<size_t>(bySlot_[static_cast<size_t>(i)])], lane);
  });
  if (!threaded) return;
  for (auto& lane : lanes_) {
    for (const auto& [at, start] : lane->wallsLeft) {
      const Walker& w = walkers_[static_cast<size_t>(at)];
      CrowdAgent& ag = agents_[w.slot];
      wallSearch_.Find(start, w.pos, ag.params.collisionQueryRange, ag.walls);
    }
    lane->wallsLeft.clear();
    lane->corners.HandOn(corners_);
    lane->shapes.HandOn(shapes_);
  }
}

void Crowd::Update(float dt) {
  CollectWalkers();
  if (walkers_.empty()) return;
  // The comparison with Detour asks its pieces one agent at a time.
  // Without memory for a lane's query the step stays on the calling thread.
  const bool threaded = ReadyLanes() && !comparing_ && walkers_.size() >= minThreaded_;
  threadedStep_ = threaded;
  const int count = static_cast<int>(walkers_.size());
  OptimizeTopology(dt);
  ForEach(threaded, count,
          [&](int i, Lane&) { FindNeighbours(walkers_[static_cast<size_t>(i)], i); });
  // Passes that read the agents themselves take them in slot order, through memory.
  SteerAll(threaded);
  ForEach(threaded, count, [&](int i, Lane& lane) {
    PlanVelocity(walkers_[static_cast<size_t>(bySlot_[static_cast<size_t>(i)])], lane.sampler);
  });
  ForEach(threaded, count, [&](int i, Lane&) {
    Walker& w = walkers_[static_cast<size_t>(i)];
    Integrate(w.pos, w.vel, w.nvel, w.maxAcceleration, dt);
  });
  Collide(threaded);
  ForEach(threaded, count, [&](int i, Lane& lane) {
    MoveOnMesh(walkers_[static_cast<size_t>(bySlot_[static_cast<size_t>(i)])], lane);
  });
  if (threaded)
    for (auto& lane : lanes_) lane->shapes.HandOn(shapes_);
}

}  // namespace plat::nav::detail

namespace plat::nav {

void NavSystem::SetCrowdWorkers(int helpers, int minWalkers) {
  Impl& m = *impl_;
  m.crowdHelpers = std::max(helpers, 0);
  m.crowdMinThreaded = std::max(minWalkers, 0);
  if (m.crowd) m.crowd->UseWorkers(m.CrowdWorkers(), m.crowdMinThreaded);
}

}  // namespace plat::nav
