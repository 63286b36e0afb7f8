#include "platform/nav/nav.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/nav/nav_internal.h"

namespace plat::nav {

using namespace detail;

namespace {

// Build settings. Cells of 0.25 x 0.02 units keep doorways of one agent width open; very large
// levels get coarser cells so the grid stays within kMaxCells.
constexpr float kCellSize = 0.25f;
constexpr float kCellHeight = 0.02f;
constexpr double kMaxCells = 4.0e6;
constexpr float kMaxSlope = 45;  // degrees
constexpr float kDefaultRadius = 0.5f;
constexpr float kDefaultHeight = 2;

constexpr float kTeleportTolerance = 1e-3f;  // object moved by someone else
constexpr int kQueryNodes = 8192;
constexpr float kNeighbourRangeRadii = 8;  // agents look for neighbours this many radii away

struct Box {
  std::array<Vec3, 8> corners;  // index bits: 1 = +x, 2 = +y, 4 = +z (local)
  std::array<Vec3, 6> outward;  // face normals, faces in kFaces order
};

// Each face as a cycle of corners, with its local axis.
constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
const Vec3 kFaceAxis[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

Box MakeBox(const SceneObject& o, Vec3 center, Vec3 size) {
  Box b;
  Vec3 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2, std::fabs(size.z) / 2};
  for (int i = 0; i < 8; ++i) {
    Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
               center.z + ((i & 4) ? h.z : -h.z)};
    b.corners[static_cast<size_t>(i)] = o.LocalToWorld(local);
  }
  Vec3 origin = o.LocalToWorld(center);
  Quat rot = o.rotation();
  for (int f = 0; f < 6; ++f) {
    Vec3 dir = o.LocalToWorld(center + kFaceAxis[f]) - origin;
    // A flattened axis (scale 0) still has a side: take the unscaled direction.
    if (dir.LengthSquared() < 1e-12f) dir = rot * kFaceAxis[f];
    b.outward[static_cast<size_t>(f)] = dir;
  }
  return b;
}

// Triangles of all boxes, each wound so that its normal points out of its box.
struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  int surfaceTris = 0;

  void Add(const Box& b) {
    int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& c : b.corners) verts.insert(verts.end(), {c.x, c.y, c.z});
    for (int f = 0; f < 6; ++f) {
      const int* q = kFaces[f];
      for (int t = 0; t < 2; ++t) {
        int a = q[0], bb = q[1 + t], cc = q[2 + t];
        Vec3 pa = b.corners[static_cast<size_t>(a)], pb = b.corners[static_cast<size_t>(bb)],
             pc = b.corners[static_cast<size_t>(cc)];
        if (Dot(Cross(pb - pa, pc - pa), b.outward[static_cast<size_t>(f)]) < 0) std::swap(bb, cc);
        tris.insert(tris.end(), {base + a, base + bb, base + cc});
      }
    }
  }
};

// False (and nothing added) for a box whose corners are not all numbers.
bool AddBox(Soup& soup, const SceneObject& o, Vec3 center, Vec3 size) {
  if (!Finite(size) || !Finite(center)) return false;
  Box b = MakeBox(o, center, size);
  for (const Vec3& c : b.corners)
    if (!Finite(c)) return false;
  soup.Add(b);
  return true;
}

dtCrowdAgentParams ParamsOf(const NavAgent& a) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = std::max(0.01f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = p.radius * kNeighbourRangeRadii;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

}  // namespace

namespace {

// The column's polygons in the order the nearest-polygon search takes them, stopped at the first
// one whose distance by that search's measure is 0 (the search keeps the first such): the answer.
// p stands over it within a step: p's height on it; not over it (p exactly on its edge): its
// closest point, which is p. Polygons p does not stand over need their closest point only before
// that one.
class ColumnQuery : public dtPolyQuery {
 public:
  ColumnQuery(const dtNavMeshQuery& q, const float* p, PolygonShapes* shapes)
      : q_(q), p_(p), shapes_(dtVisfinite(p) ? shapes : nullptr) {}
  void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count && !done_; ++i) {
      float h = 0;
      if (polys[i]->getType() != DT_POLYTYPE_OFFMESH_CONNECTION && Over(refs[i], h)) {
        // Over it; the tiles' step height is kMaxClimb.
        if (std::fabs(p_[1] - h) <= kMaxClimb) {
          found_ = refs[i];
          dtVset(nearest_, p_[0], h, p_[2]);
          done_ = true;
        }
        continue;
      }
      if (AwayFromOutline(*tile, *polys[i])) continue;
      float closest[3], diff[3];
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], p_, closest, nullptr))) continue;
      dtVsub(diff, p_, closest);
      if (dtVlenSqr(diff) == 0) {
        found_ = refs[i];
        dtVcopy(nearest_, closest);
        done_ = true;
      }
    }
  }
  dtPolyRef found() const { return found_; }
  // The answer's point.
  const float* nearest() const { return nearest_; }

 private:
  // The closest point to p on a polygon p is not over lies on the edges of its surface mesh,
  // which keep within a thousandth of a unit of its outline: p farther than a hundredth from the
  // outline is not on them, and its distance cannot be 0.
  bool AwayFromOutline(const dtMeshTile& tile, const dtPoly& poly) const {
    for (int i = 0, j = poly.vertCount - 1; i < poly.vertCount; j = i++) {
      float t = 0;
      if (dtDistancePtSegSqr2D(p_, &tile.verts[poly.verts[j] * 3], &tile.verts[poly.verts[i] * 3],
                               t) < 1e-4f)
        return false;
    }
    return true;
  }

  // As q_.getPolyHeight, on the polygon's copied outline and surface triangles. No triangle
  // holding p (p on one's edge): Detour settles the height from the surface edges.
  bool Over(dtPolyRef ref, float& h) const {
    const PolygonShapes::Shape* s = shapes_ ? shapes_->Find(ref) : nullptr;
    if (!s) return dtStatusSucceed(q_.getPolyHeight(ref, p_, &h));
    if (!PolygonShapes::Inside(*s, p_)) return false;
    return shapes_->Height(*s, p_, h) || dtStatusSucceed(q_.getPolyHeight(ref, p_, &h));
  }

  const dtNavMeshQuery& q_;
  const float* p_;
  PolygonShapes* shapes_;
  bool done_ = false;
  dtPolyRef found_ = 0;
  float nearest_[3] = {};
};

}  // namespace

dtStatus detail::NearestPolygon(const dtNavMeshQuery& q, const dtQueryFilter& filter,
                                const float* p, const float* extents, dtPolyRef* ref,
                                float* nearest, PolygonShapes* shapes, const ColumnIndex* columns) {
  const float column[3] = {std::min(extents[0], 0.01f), extents[1], std::min(extents[2], 0.01f)};
  ColumnQuery query(q, p, shapes);
  const bool asked = (columns && columns->Query(p, column, &filter, query)) ||
                     dtStatusSucceed(q.queryPolygons(p, column, &filter, &query));
  if (asked && query.found()) {
    *ref = query.found();
    dtVcopy(nearest, query.nearest());
    return DT_SUCCESS;
  }
  return q.findNearestPoly(p, extents, &filter, ref, nearest);
}

// ---- Components ---------------------------------------------------------------------------------

void NavSurface::OnEnabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->MarkDirty();
}
void NavSurface::OnDisabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->MarkDirty();
}
void NavSurface::Describe(TypeBuilder<NavSurface>& t) {
  t.field(&NavSurface::size, "size");
  t.field(&NavSurface::center, "center");
}

void NavObstacle::OnEnabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->MarkDirty();
}
void NavObstacle::OnDisabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->MarkDirty();
}
void NavObstacle::Describe(TypeBuilder<NavObstacle>& t) {
  t.field(&NavObstacle::size, "size");
  t.field(&NavObstacle::center, "center");
}

bool NavAgent::GoTo(Vec3 target) {
  NavSystem* s = SystemIfRunning<NavSystem>();
  return s && s->GoTo(*this, target);
}
void NavAgent::Stop() {
  if (NavSystem* s = SystemIfRunning<NavSystem>())
    s->Stop(*this);
  else
    stopped_ = true;
}
void NavAgent::Resume() {
  if (NavSystem* s = SystemIfRunning<NavSystem>())
    s->Resume(*this);
  else
    stopped_ = false;
}
void NavAgent::ClearRoute() {
  if (NavSystem* s = SystemIfRunning<NavSystem>()) s->ClearRoute(*this);
  hasPath_ = arrived_ = moving_ = false;
  remaining_ = 0;
}
bool NavAgent::remainingBelow(float distance) const {
  if (!hasPath_) return 0 < distance;
  if (remainingExact_) return remaining_ < distance;
  NavSystem* s = SystemIfRunning<NavSystem>();
  return s ? s->RemainingBelow(*this, distance) : remaining_ < distance;
}
float NavAgent::pathRemaining() const {
  if (!hasPath_) return 0;
  if (remainingExact_) return remaining_;
  NavSystem* s = SystemIfRunning<NavSystem>();
  return s ? s->RemainingDistance(*this) : remaining_;
}
void NavAgent::OnEnabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->Register(*this);
}
void NavAgent::OnDisabled() {
  if (auto* s = SystemIfRunning<NavSystem>()) s->Unregister(*this);
  crowdIndex_ = -1;
  hasPath_ = arrived_ = moving_ = false;
  remaining_ = 0;
  remainingExact_ = true;
  velocity_ = {};
}

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
  t.field(&NavAgent::speed, "speed");
  t.field(&NavAgent::acceleration, "acceleration");
  t.field(&NavAgent::turnSpeed, "turnSpeed");
  t.field(&NavAgent::arriveDistance, "arriveDistance");
  t.field(&NavAgent::radius, "radius");
  t.field(&NavAgent::height, "height");
  t.field(&NavAgent::footOffset, "footOffset");
  t.property("pathRemaining", [](const NavAgent& a) { return a.pathRemaining(); });
  t.property("hasRoute", [](const NavAgent& a) { return a.hasRoute(); });
  t.property("halted", [](const NavAgent& a) { return a.halted(); });
  t.property("arrived", [](const NavAgent& a) { return a.arrived(); });
  t.property("destination", [](const NavAgent& a) { return a.destination(); });
  t.property("velocity", [](const NavAgent& a) { return a.velocity(); });
  t.property("onMesh", [](const NavAgent& a) { return a.onMesh(); });
  t.op(&NavAgent::SetDestinationXYZ, "GoTo");
  t.op(&NavAgent::Stop, "Stop");
  t.op(&NavAgent::Resume, "Resume");
  t.op(&NavAgent::ClearRoute, "ClearRoute");
}

// ---- System -------------------------------------------------------------------------------------

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) {}
NavSystem::~NavSystem() = default;

bool NavSystem::HasMesh() const {
  return impl_->mesh != nullptr;
}

void NavSystem::Register(NavAgent& agent) {
  if (agent.registered_) return;
  agent.registered_ = true;
  ++impl_->registeredAgents;
  agent.registryIndex_ = impl_->agents.size();
  impl_->agents.emplace_back(agent);
}

void NavSystem::Unregister(NavAgent& agent) {
  if (Placed(agent)) impl_->crowd->Remove(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
  if (agent.registered_) --impl_->registeredAgents;
  agent.registered_ = false;
  // Emptied in place (a caught creature leaves every frame); the next step drops empty entries.
  auto& v = impl_->agents;
  if (agent.registryIndex_ < v.size() && v[agent.registryIndex_].get() == &agent)
    v[agent.registryIndex_] = Ref<NavAgent>();
}

namespace {

struct RecastBuild {
  rcContext ctx{false};
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastBuild() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Tiles of at most this many cells a side are built independently, several at once, so a large
// level builds in a fraction of the time one grid over all of it takes.
constexpr int kTileCells = 128;
constexpr unsigned kMaxBuildThreads = 8;

struct MeshPlan {
  rcConfig cfg;  // of the whole level; tiles take theirs from it
  float agentRadius = 0, agentHeight = 0;
  int tilesX = 0, tilesZ = 0;
  int tileCellsX = 0, tileCellsZ = 0;  // the level split evenly, so no tile is mostly outside it
};

// One tile's finished mesh data (owned until handed to the mesh) or the step that failed.
struct TileResult {
  unsigned char* data = nullptr;
  int size = 0;
  int polygons = 0;
  const char* failed = nullptr;
};

// Cells, heights and agent sizes for the level's bounds; false when the bounds are unusable.
bool PlanMesh(const Soup& soup, float agentRadius, float agentHeight, MeshPlan& plan) {
  float bmin[3], bmax[3];
  rcCalcBounds(soup.verts.data(), static_cast<int>(soup.verts.size() / 3), bmin, bmax);
  bmax[1] += agentHeight;  // room above the highest floor
  float cs = kCellSize;
  double area = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
  if (area / (cs * cs) > kMaxCells) cs = static_cast<float>(std::sqrt(area / kMaxCells));
  // Heights are rounded up to whole cells, so fine cells keep agents close to the true floor;
  // very tall levels get coarser ones to stay within the span height limit.
  float ch = std::max(kCellHeight, (bmax[1] - bmin[1]) / (RC_SPAN_MAX_HEIGHT - 16));
  if (!std::isfinite(ch)) return false;
  rcConfig& cfg = plan.cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.walkableSlopeAngle = kMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(agentHeight / ch));
  cfg.walkableClimb = static_cast<int>(std::floor(kMaxClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(agentRadius / cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cs * 6;
  cfg.detailSampleMaxError = ch;
  // Tiles see this far past their edges, so erosion and regions agree across the seams.
  cfg.borderSize = cfg.walkableRadius + 3;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  plan.tilesX = std::max(1, (cfg.width + kTileCells - 1) / kTileCells);
  plan.tilesZ = std::max(1, (cfg.height + kTileCells - 1) / kTileCells);
  plan.tileCellsX = std::max(1, (cfg.width + plan.tilesX - 1) / plan.tilesX);
  plan.tileCellsZ = std::max(1, (cfg.height + plan.tilesZ - 1) / plan.tilesZ);
  plan.agentRadius = agentRadius;
  plan.agentHeight = agentHeight;
  return true;
}

// The Recast steps for one tile's grid, up to the polygon and detail meshes in b.
const char* RasterizeAndPartition(const Soup& soup, const rcConfig& cfg, RecastBuild& b) {
  b.hf = rcAllocHeightfield();
  if (!b.hf || !rcCreateHeightfield(&b.ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                    cfg.cs, cfg.ch))
    return "heightfield";
  // Surfaces first: where an obstacle's span covers a floor's, the obstacle's top then decides.
  if (!rcRasterizeTriangles(&b.ctx, soup.verts.data(), static_cast<int>(soup.verts.size() / 3),
                            soup.tris.data(), soup.areas.data(),
                            static_cast<int>(soup.tris.size() / 3), *b.hf, cfg.walkableClimb))
    return "rasterize";
  rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.hf);
  rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
  rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.hf);
  b.chf = rcAllocCompactHeightfield();
  if (!b.chf ||
      !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf))
    return "compact heightfield";
  rcFreeHeightField(b.hf);
  b.hf = nullptr;
  if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf)) return "erode";
  // Layer regions: made for tiles, and without the distance field the watershed needs.
  if (!rcBuildLayerRegions(&b.ctx, *b.chf, cfg.borderSize, cfg.minRegionArea)) return "regions";
  b.cset = rcAllocContourSet();
  if (!b.cset ||
      !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
    return "contours";
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh))
    return "polygons";
  b.dmesh = rcAllocPolyMeshDetail();
  if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *b.dmesh))
    return "detail";
  return nullptr;
}

TileResult BuildTile(const Soup& soup, const MeshPlan& plan, int tx, int tz) {
  rcConfig cfg = plan.cfg;
  const float tileX = static_cast<float>(plan.tileCellsX) * cfg.cs;
  const float tileZ = static_cast<float>(plan.tileCellsZ) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = plan.cfg.bmin[0] + static_cast<float>(tx) * tileX - pad;
  cfg.bmin[2] = plan.cfg.bmin[2] + static_cast<float>(tz) * tileZ - pad;
  cfg.bmax[0] = plan.cfg.bmin[0] + static_cast<float>(tx + 1) * tileX + pad;
  cfg.bmax[2] = plan.cfg.bmin[2] + static_cast<float>(tz + 1) * tileZ + pad;
  cfg.width = plan.tileCellsX + 2 * cfg.borderSize;
  cfg.height = plan.tileCellsZ + 2 * cfg.borderSize;
  RecastBuild b;
  TileResult result;
  if ((result.failed = RasterizeAndPartition(soup, cfg, b))) return result;
  if (b.pmesh->npolys == 0) return result;  // nothing wide or tall enough to walk here
  for (int i = 0; i < b.pmesh->npolys; ++i)
    b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = b.pmesh->verts;
  p.vertCount = b.pmesh->nverts;
  p.polys = b.pmesh->polys;
  p.polyAreas = b.pmesh->areas;
  p.polyFlags = b.pmesh->flags;
  p.polyCount = b.pmesh->npolys;
  p.nvp = b.pmesh->nvp;
  p.detailMeshes = b.dmesh->meshes;
  p.detailVerts = b.dmesh->verts;
  p.detailVertsCount = b.dmesh->nverts;
  p.detailTris = b.dmesh->tris;
  p.detailTriCount = b.dmesh->ntris;
  p.walkableHeight = plan.agentHeight;
  p.walkableRadius = plan.agentRadius;
  p.walkableClimb = kMaxClimb;
  p.tileX = tx;
  p.tileY = tz;
  rcVcopy(p.bmin, b.pmesh->bmin);
  rcVcopy(p.bmax, b.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &result.data, &result.size))
    result.failed = "mesh data; too many vertices?";
  result.polygons = b.pmesh->npolys;
  return result;
}

// Builds every tile, on up to kMaxBuildThreads threads; the results do not depend on how many.
std::vector<TileResult> BuildTiles(const Soup& soup, const MeshPlan& plan) {
  const int count = plan.tilesX * plan.tilesZ;
  std::vector<TileResult> tiles(static_cast<size_t>(count));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next.fetch_add(1)) < count;)
      tiles[static_cast<size_t>(i)] = BuildTile(soup, plan, i % plan.tilesX, i / plan.tilesX);
  };
  const unsigned helpers = std::min({std::max(1u, std::thread::hardware_concurrency()),
                                     kMaxBuildThreads, static_cast<unsigned>(count)}) -
                           1;
  std::vector<std::thread> threads;
  try {
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers only make the build slower; this thread builds whatever is left.
  }
  work();
  for (std::thread& t : threads) t.join();
  return tiles;
}

// Hands the tiles to a new mesh (which then owns their data) and makes its query.
const char* AssembleMesh(std::vector<TileResult>& tiles, const MeshPlan& plan, dtNavMesh** out) {
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  rcVcopy(params.orig, plan.cfg.bmin);
  params.tileWidth = static_cast<float>(plan.tileCellsX) * plan.cfg.cs;
  params.tileHeight = static_cast<float>(plan.tileCellsZ) * plan.cfg.cs;
  params.maxTiles = static_cast<int>(tiles.size());
  const unsigned tileBits = dtIlog2(dtNextPow2(static_cast<unsigned>(tiles.size())));
  params.maxPolys = 1 << std::min(16u, 22 - std::min(22u, tileBits));
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return "mesh init";
  }
  *out = mesh;
  for (TileResult& t : tiles) {
    if (!t.data) continue;
    unsigned char* data = std::exchange(t.data, nullptr);
    if (dtStatusFailed(mesh->addTile(data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(data);
      return "mesh tile";
    }
  }
  return nullptr;
}

// The geometry of every enabled surface, then every enabled obstacle; false if a box was bad.
bool GatherGeometry(Soup& soup) {
  bool bad = false;
  for (NavSurface* s : engine().FindAll<NavSurface>()) {
    if (!s->enabled()) continue;
    if (!AddBox(soup, s->object(), s->center, s->size)) bad = true;
  }
  soup.surfaceTris = static_cast<int>(soup.tris.size() / 3);
  for (NavObstacle* o : engine().FindAll<NavObstacle>()) {
    if (!o->enabled()) continue;
    if (!AddBox(soup, o->object(), o->center, o->size)) bad = true;
  }
  const int nt = static_cast<int>(soup.tris.size() / 3);
  soup.areas.assign(static_cast<size_t>(nt), RC_NULL_AREA);
  rcContext ctx(false);
  rcMarkWalkableTriangles(&ctx, kMaxSlope, soup.verts.data(),
                          static_cast<int>(soup.verts.size() / 3), soup.tris.data(),
                          soup.surfaceTris, soup.areas.data());
  return !bad;
}

// Placing tests points against the copies; made with the mesh, not by the first agents placed.
void CopyEveryShape(const dtNavMesh& mesh, PolygonShapes& shapes) {
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    if (!tile->header) continue;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    for (int ip = 0; ip < tile->header->polyCount; ++ip)
      shapes.Find(base | static_cast<dtPolyRef>(ip));
  }
}

}  // namespace

bool NavSystem::EnsureMesh() {
  if (!dirty_) return impl_->mesh != nullptr;
  dirty_ = false;
  auto start = std::chrono::steady_clock::now();
  Impl& m = *impl_;

  // The old crowd and its agents go with the old mesh; agents re-place themselves when next used.
  for (auto& r : m.agents)
    if (NavAgent* a = r.get()) a->crowdIndex_ = -1;
  m.Free();
  ++m.version;
  ++m.meshBuilds;
  stats_ = {};

  Soup soup;
  if (!GatherGeometry(soup))
    log::EngineError("navigation: a box whose place or size is not a number was left out");
  if (soup.surfaceTris == 0) return false;

  // The mesh is shaped for the largest agent present (default 0.5 x 2 units).
  float agentRadius = 0, agentHeight = 0;
  for (auto& r : m.agents)
    if (NavAgent* a = r.get()) {
      agentRadius = std::max(agentRadius, a->radius);
      agentHeight = std::max(agentHeight, a->height);
    }
  auto fail = [&](const char* step) {
    log::EngineError(std::string("navigation: mesh build failed (") + step + "); no mesh");
    return false;
  };
  MeshPlan plan;
  if (!PlanMesh(soup, agentRadius > 0 ? agentRadius : kDefaultRadius,
                agentHeight > 0 ? agentHeight : kDefaultHeight, plan))
    return fail("bounds");
  stats_.cellsX = plan.cfg.width;
  stats_.cellsZ = plan.cfg.height;
  stats_.cellSize = plan.cfg.cs;

  std::vector<TileResult> tiles = BuildTiles(soup, plan);
  int polygons = 0;
  const char* failed = nullptr;
  for (const TileResult& t : tiles) {
    polygons += t.polygons;
    if (t.failed && !failed) failed = t.failed;
  }
  if (!failed && polygons > 0) failed = AssembleMesh(tiles, plan, &m.mesh);
  for (TileResult& t : tiles) dtFree(t.data);
  if (failed) {
    m.Free();
    return fail(failed);
  }
  if (polygons == 0) return false;  // nothing wide or tall enough to walk
  m.query = dtAllocNavMeshQuery();
  if (!m.query || dtStatusFailed(m.query->init(m.mesh, kQueryNodes))) {
    m.Free();
    return fail("query");
  }
  m.shared.Reset(m.mesh, &m.filter);
  m.shapes.Reset(m.mesh);
  CopyEveryShape(*m.mesh, m.shapes);
  m.columns.Reset(m.mesh, &m.filter);
  m.shared.Links();  // made with the mesh, not by the first frame that shares a search
  stats_.ok = true;
  stats_.polygons = polygons;
  stats_.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

bool NavSystem::Placed(const NavAgent& a) const {
  return impl_->crowd && a.crowdIndex_ >= 0 && a.meshVersion_ == impl_->version;
}

// A crowd sized for `capacity` agents; the old one goes with its agents, who re-place themselves,
// and hands on what it learnt of the mesh. It goes first, so that the new one reuses its memory
// (made beside the old one, a crowd for 1,000 agents took a millisecond more to make).
bool NavSystem::MakeCrowd(int capacity) {
  Impl& m = *impl_;
  detail::WallSearch learnt = m.crowd ? m.crowd->TakeLearnt() : detail::WallSearch{};
  m.crowd.reset();
  ++m.version;
  for (auto& r : m.agents)
    if (NavAgent* a = r.get()) a->crowdIndex_ = -1;
  auto crowd = std::make_unique<detail::Crowd>();
  if (!crowd->Init(capacity, m.mesh, &m.filter, std::move(learnt), &m.shapes)) {
    log::EngineError("navigation: the agent crowd could not be created");
    return false;
  }
  crowd->UseWorkers(m.CrowdWorkers(), m.crowdMinThreaded);
  m.crowd = std::move(crowd);
  m.crowdCapacity = capacity;
  return true;
}

namespace {

// Where placement searches for an agent standing at pos: round its feet, within these extents.
void PlacementSearch(const NavAgent& a, Vec3 pos, float* feet, float* extents) {
  ToF(pos - Vec3{0, a.footOffset, 0}, feet);
  extents[0] = extents[2] = std::max(2.0f, 2 * a.radius);
  extents[1] = std::max(a.height, 2.0f);
}

bool SameSearch(const float* feet, const float* extents, const float* otherFeet,
                const float* otherExtents) {
  return std::memcmp(feet, otherFeet, 3 * sizeof(float)) == 0 &&
         std::memcmp(extents, otherExtents, 3 * sizeof(float)) == 0;
}

}  // namespace

bool NavAgent::FoundNothingBefore(uint64_t mesh, const float* feet, const float* extents) const {
  return unplacedMesh_ == mesh && SameSearch(feet, extents, unplacedFeet_, unplacedExtents_);
}

// The agent's nearest polygon and point, as NearestPolygon finds them: worked out ahead when its
// search is the one it was worked out for, else now. The first search of a frame looks for the
// other agents waiting to be placed: after a spawn, their searches run at once on the workers.
dtStatus NavSystem::FindPlace(NavAgent& a, const float* feet, const float* ext, uint64_t* polygon,
                              float* point) {
  Impl& m = *impl_;
  auto aheadFits = [&] {
    return a.ahead_.mesh == m.meshBuilds && SameSearch(feet, ext, a.ahead_.feet, a.ahead_.extents);
  };
  if (!aheadFits()) PlaceWaitingAhead();
  if (aheadFits()) {
    a.ahead_.mesh = 0;
    *polygon = a.ahead_.polygon;
    dtVcopy(point, a.ahead_.point);
    return a.ahead_.status;
  }
  dtPolyRef ref = 0;
  const dtStatus status =
      NearestPolygon(*m.query, m.filter, feet, ext, &ref, point, &m.shapes, &m.columns);
  *polygon = ref;
  return status;
}

// Once a frame: when as many agents wait to be placed as make the crowd step threaded, their
// searches are made together on the crowd's workers. The searches only read the mesh, its
// polygon copies and its column index, all made with the mesh.
void NavSystem::PlaceWaitingAhead() {
  Impl& m = *impl_;
  const uint64_t frame = engine().frameCount() + 1;
  if (m.placedAheadFrame == frame) return;
  m.placedAheadFrame = frame;
  WorkerPool* pool = m.CrowdWorkers();
  if (!pool->helpers()) return;
  m.waiting.clear();
  for (auto& r : m.agents) {
    NavAgent* b = r.get();
    if (!b || Placed(*b)) continue;
    NavAgent::PlaceAhead& ahead = b->ahead_;
    ahead.mesh = 0;  // its feet change: no answer until the search below
    PlacementSearch(*b, b->object().position(), ahead.feet, ahead.extents);
    if (!b->FoundNothingBefore(m.meshBuilds, ahead.feet, ahead.extents)) m.waiting.push_back(b);
  }
  if (static_cast<int>(m.waiting.size()) < std::max(m.crowdMinThreaded, 2)) return;
  // Each search writes only its own agent's answer.
  pool->Run(static_cast<int>(m.waiting.size()), 16, [&m](int begin, int end, int) {
    for (int i = begin; i < end; ++i) {
      NavAgent::PlaceAhead& ahead = m.waiting[static_cast<size_t>(i)]->ahead_;
      dtPolyRef ref = 0;
      ahead.status = NearestPolygon(*m.query, m.filter, ahead.feet, ahead.extents, &ref,
                                    ahead.point, &m.shapes, &m.columns);
      ahead.polygon = ref;
      ahead.mesh = m.meshBuilds;
    }
  });
}

bool NavSystem::Sync(NavAgent& a) {
  Impl& m = *impl_;
  if (!m.mesh) return false;
  SceneObject& o = a.object();
  Vec3 pos = o.position();
  if (Placed(a)) {
    if (Distance(pos, a.lastPosition_) <= kTeleportTolerance) {
      if (a.speed != a.appliedSpeed_ || a.acceleration != a.appliedAcceleration_ ||
          a.radius != a.appliedRadius_ || a.height != a.appliedHeight_) {
        m.crowd->SetParams(a.crowdIndex_, ParamsOf(a));
        a.appliedSpeed_ = a.speed;
        a.appliedAcceleration_ = a.acceleration;
        a.appliedRadius_ = a.radius;
        a.appliedHeight_ = a.height;
      }
      return true;
    }
    m.crowd->Remove(a.crowdIndex_);  // moved from outside: start again from there
    a.crowdIndex_ = -1;
  }

  float feet[3], ext[3], nearest[3];
  PlacementSearch(a, pos, feet, ext);
  if (a.FoundNothingBefore(m.meshBuilds, feet, ext)) return false;
  uint64_t polygon = 0;
  const dtStatus found = FindPlace(a, feet, ext, &polygon, nearest);
  const auto ref = static_cast<dtPolyRef>(polygon);
  if (dtStatusFailed(found) || !ref) {
    // Off the mesh here (a spawn point away from it): not searched again until it moves.
    a.unplacedMesh_ = m.meshBuilds;
    std::memcpy(a.unplacedFeet_, feet, sizeof feet);
    std::memcpy(a.unplacedExtents_, ext, sizeof ext);
    return false;
  }

  // Room for every registered agent at once, made before the first of them is placed: each new
  // crowd drops the placed agents, and each of those plans its path again when placed anew (a
  // thousand spawns would otherwise fill the old crowd first, then all be placed again).
  if (!m.crowd) {
    if (!MakeCrowd(std::max({64, m.crowdCapacity, m.registeredAgents}))) return false;
  } else if (m.registeredAgents > m.crowdCapacity &&
             !MakeCrowd(std::max(m.crowdCapacity * 2, m.registeredAgents))) {
    return false;
  }
  const dtCrowdAgentParams p = ParamsOf(a);
  int idx = m.crowd->Add(nearest, ref, p);
  if (idx < 0) {
    if (!MakeCrowd(std::max(m.crowdCapacity * 2, m.registeredAgents))) return false;
    idx = m.crowd->Add(nearest, ref, p);
    if (idx < 0) return false;
  }
  a.crowdIndex_ = idx;
  a.meshVersion_ = m.version;
  a.lastPosition_ = pos;
  a.appliedSpeed_ = a.speed;
  a.appliedAcceleration_ = a.acceleration;
  a.appliedRadius_ = a.radius;
  a.appliedHeight_ = a.height;
  // The destination outlives a teleport or a rebuild: the path is found again from here (and
  // walked unless the agent is stopped).
  if (a.hasPath_) ApplyPath(a, a.destination_);
  return true;
}

int NavSystem::PlacementsUnlikeDetours(const std::vector<Vec3>& points, Vec3 halfExtents,
                                       float rounding) {
  if (!EnsureMesh()) return 0;
  Impl& m = *impl_;
  float ext[3];
  ToF(halfExtents, ext);
  int unlike = 0;
  for (const Vec3& at : points) {
    float p[3], placed[3] = {}, detours[3] = {};
    ToF(at, p);
    dtPolyRef a = 0, b = 0;
    const dtStatus sa =
        NearestPolygon(*m.query, m.filter, p, ext, &a, placed, &m.shapes, &m.columns);
    const dtStatus sb = m.query->findNearestPoly(p, ext, &m.filter, &b, detours);
    const bool samePoint = rounding > 0 ? dtVdistSqr(placed, detours) <= rounding * rounding
                                        : std::memcmp(placed, detours, sizeof placed) == 0;
    if (sa != sb || a != b || (a && !samePoint)) ++unlike;
  }
  return unlike;
}

void NavSystem::StepNavigation(float dt) {
  EnsureMesh();
  Impl& m = *impl_;
  if (!m.waysToPrepare.empty()) PrepareWays();
  auto& v = m.agents;
  size_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i)
    if (NavAgent* a = v[i].get()) {
      a->registryIndex_ = kept;
      v[kept++] = v[i];
    }
  v.resize(kept);
  if (dt <= 0 || !m.mesh) return;
  // Copy: placing an agent may replace the crowd, which walks the list.
  std::vector<NavAgent*> live;
  live.reserve(v.size());
  for (auto& r : v)
    if (NavAgent* a = r.get(); a && a->IsEnabledInTree()) live.push_back(a);
  // A crowd replaced for room drops everyone placed before; place them again.
  for (int pass = 0; pass < 3; ++pass) {
    uint64_t before = m.version;
    for (NavAgent* a : live) Sync(*a);
    if (m.version == before) break;
  }
  if (!m.crowd) return;
  m.crowd->Update(dt);
  for (NavAgent* a : live)
    if (Placed(*a)) AfterUpdate(*a, dt);
}

void NavSystem::AfterUpdate(NavAgent& a, float dt) {
  Impl& m = *impl_;
  CrowdAgent* ag = m.crowd->Agent(a.crowdIndex_);
  SceneObject& o = a.object();
  o.SetPosition(FromF(ag->npos) + Vec3{0, a.footOffset, 0});
  a.lastPosition_ = o.position();
  a.velocity_ = FromF(ag->vel);

  float hs = std::sqrt(a.velocity_.x * a.velocity_.x + a.velocity_.z * a.velocity_.z);
  if (hs > 0.01f && a.turnSpeed > 0) {
    Vec3 f = o.forward();
    const Vec3 v = a.velocity_;
    // The signed angle from the facing to the velocity about up, in (-180, 180]: one atan2 of
    // the two directions' cross and dot products.
    float turn = std::atan2(v.x * f.z - v.z * f.x, v.x * f.x + v.z * f.z) * kRadToDeg;
    if (f.x == 0 && f.z == 0)
      turn = std::atan2(v.x, v.z) * kRadToDeg;  // facing straight up or down
    float most = a.turnSpeed * dt;
    turn = std::clamp(turn, -most, most);
    o.SetRotation(Quat::AxisAngle({0, 1, 0}, turn) * o.rotation());
  }

  if (!a.moving_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
  // The corners are the next few turns of the path; when they reach its end their sum is exact.
  float sum = 0;
  const float* prev = ag->npos;
  for (int i = 0; i < ag->ncorners; ++i) {
    sum += dtVdist(prev, &ag->cornerVerts[i * 3]);
    prev = &ag->cornerVerts[i * 3];
  }
  bool exact = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
  if (ag->ncorners == 0) sum = dtVdist(ag->npos, ag->corridor.getTarget());
  a.remaining_ = sum;
  a.remainingExact_ = exact;
  if (sum > ArriveDistance(a)) return;
  if (!exact && RemainingDistance(a) > ArriveDistance(a)) return;
  a.arrived_ = true;
  a.moving_ = false;
  a.velocity_ = {};
  m.crowd->ClearTarget(a.crowdIndex_);
  Halt(ag);
}

static SystemInstaller installer([](Engine& e) { e.AddSystem(std::make_unique<NavSystem>()); });
static AutoRegister<NavSurface> surfaceRegistered("NavSurface");
static AutoRegister<NavObstacle> obstacleRegistered("NavObstacle");
static AutoRegister<NavAgent> agentRegistered("NavAgent");

}  // namespace plat::nav
