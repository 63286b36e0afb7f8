#include <DetourCommon.h>
#include <DetourLocalBoundary.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/nav/boundary_internal.h"
#include "platform/nav/nav_internal.h"

namespace plat::nav::detail {

namespace {

constexpr int kMaxWallsPerPolygon = DT_VERTS_PER_POLYGON * 3;
// Polygons whose boxes seen from above lie farther apart than this are never tested for overlap:
// convex polygons that far apart are separated along one of their edges by far more than the
// overlap test's rounding.
constexpr float kOverlapMargin = 0.25f;
constexpr float kCellPolygons = 0.75f;  // overlap grid cells about this many polygons wide

int Vertices(const dtMeshTile* tile, const dtPoly* poly, float* out) {
  for (int k = 0; k < poly->vertCount; ++k) dtVcopy(&out[k * 3], &tile->verts[poly->verts[k] * 3]);
  return poly->vertCount;
}

// The filter's own test (the library keeps it to itself).
bool Passes(const dtQueryFilter& filter, const dtPoly& poly) {
  return (poly.flags & filter.getIncludeFlags()) != 0 &&
         (poly.flags & filter.getExcludeFlags()) == 0;
}

// One edge normal of a polygon with the polygon's extent along it, as Detour's overlap test
// projects polygons (the same operations).
struct Axis {
  float n[3];
  float min, max;
};

void Project(const float* n, const float* verts, int count, float& min, float& max) {
  min = max = dtVdot2D(n, verts);
  for (int k = 1; k < count; ++k) {
    const float d = dtVdot2D(n, &verts[k * 3]);
    min = std::min(min, d);
    max = std::max(max, d);
  }
}

// Whether one of a polygon's axes separates the other polygon from it by Detour's overlap test's
// own measure (ranges closer than its tolerance count as apart): then that test finds them apart.
bool SeparatedOnAxes(const Axis* axes, int count, const float* verts, int vertCount) {
  constexpr float kEps = 1e-4f;  // the overlap test's
  for (int k = 0; k < count; ++k) {
    float min, max;
    Project(axes[k].n, verts, vertCount, min, max);
    if (axes[k].min + kEps > max || axes[k].max - kEps < min) return true;
  }
  return false;
}

// Detour's local boundary's insertion: nearest first, a segment as near as one kept goes before
// it, and one beyond the last of a full set is dropped.
void AddWall(NearWalls& out, float distSqr, const float* s) {
  int at = out.count;
  if (out.count > 0 && distSqr >= out.distSqr[out.count - 1]) {
    if (out.count >= NearWalls::kMaxSegments) return;
  } else {
    at = 0;
    while (at < out.count && distSqr > out.distSqr[at]) ++at;
    // The ones after it move up a place (the last of a full set drops out).
    for (int j = std::min(out.count, NearWalls::kMaxSegments - 1); j > at; --j) {
      out.distSqr[j] = out.distSqr[j - 1];
      for (int c = 0; c < 6; ++c) out.segments[j][c] = out.segments[j - 1][c];
    }
  }
  out.distSqr[at] = distSqr;
  for (int c = 0; c < 6; ++c) out.segments[at][c] = s[c];
  if (out.count < NearWalls::kMaxSegments) ++out.count;
}

}  // namespace

void EdgeCrossing(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left,
                  float* right) {
  const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
  const float* v1 = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
  dtVcopy(left, v0);
  dtVcopy(right, v1);
  if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
    const float s = 1.0f / 255.0f;
    dtVlerp(left, v0, v1, link.bmin * s);
    dtVlerp(right, v0, v1, link.bmax * s);
  }
}

bool LinkCrossing(const dtMeshTile* fromTile, const dtPoly* fromPoly, const dtMeshTile* toTile,
                  const dtPoly* toPoly, dtPolyRef from, dtPolyRef to, float* left, float* right) {
  auto linkTo = [](const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref) -> const dtLink* {
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
      if (tile->links[i].ref == ref) return &tile->links[i];
    return nullptr;
  };
  const dtLink* link = linkTo(fromTile, fromPoly, to);
  if (!link) return false;
  auto point = [](const dtMeshTile* tile, const dtPoly* poly, const dtLink* l, float* a, float* b) {
    dtVcopy(a, &tile->verts[poly->verts[l->edge] * 3]);
    dtVcopy(b, a);
  };
  if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
    point(fromTile, fromPoly, link, left, right);
    return true;
  }
  if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
    const dtLink* back = linkTo(toTile, toPoly, from);
    if (!back) return false;
    point(toTile, toPoly, back, left, right);
    return true;
  }
  EdgeCrossing(fromTile, fromPoly, *link, left, right);
  return true;
}

void WallSearch::Reset(const dtNavMeshQuery* query, const dtQueryFilter* filter) {
  query_ = query;
  mesh_ = query ? query->getAttachedNavMesh() : nullptr;
  filter_ = filter;
  tileBase_.clear();
  refs_.clear();
  if (mesh_) {
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
      const dtMeshTile* tile = mesh_->getTile(i);
      tileBase_.push_back(static_cast<int>(refs_.size()));
      if (!tile || !tile->header) continue;
      const dtPolyRef base = mesh_->getPolyRefBase(tile);
      for (int p = 0; p < tile->header->polyCount; ++p)
        refs_.push_back(base | static_cast<dtPolyRef>(p));
    }
  }
  polygons_.assign(refs_.size(), Polygon{});
  links_.clear();
  walls_.clear();
  partners_.clear();
  boxes_.clear();
  probe_ = 0;
  own_ = Scratch{};
  allLearnt_ = false;
}

void WallSearch::LearnAll() {
  if (allLearnt_ || !mesh_) return;
  for (size_t i = 0; i < refs_.size(); ++i) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh_->getTileAndPolyByRefUnsafe(refs_[i], &tile, &poly);
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;  // never taken by a search
    Known(static_cast<int>(i), true);
    LearnPartners(static_cast<int>(i));
  }
  allLearnt_ = true;
}

void WallSearch::Adopt(WallSearch&& old, const dtNavMeshQuery* query, const dtQueryFilter* filter) {
  if (!query || !old.mesh_ || old.mesh_ != query->getAttachedNavMesh() || old.filter_ != filter) {
    Reset(query, filter);
    return;
  }
  *this = std::move(old);
  query_ = query;  // the old one goes with its crowd
}

int WallSearch::IndexOf(dtPolyRef ref) const {
  return tileBase_[mesh_->decodePolyIdTile(ref)] + static_cast<int>(mesh_->decodePolyIdPoly(ref));
}

// The polygon's links (those to a polygon) with their portals, and its wall segments, as Detour's
// neighbourhood search and wall query see them.
WallSearch::Polygon& WallSearch::Learn(int index) {
  Polygon& p = polygons_[static_cast<size_t>(index)];
  if (p.known) return p;
  p.known = true;
  const dtPolyRef ref = refs_[static_cast<size_t>(index)];
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  mesh_->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
  p.firstLink = static_cast<int>(links_.size());
  for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
    const dtPolyRef to = tile->links[k].ref;
    if (!to) continue;
    Link link{};
    link.to = IndexOf(to);
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    mesh_->getTileAndPolyByRefUnsafe(to, &toTile, &toPoly);
    link.open = toPoly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION && Passes(*filter_, *toPoly);
    // The crossing is that of the first link to the polygon, as Detour's portal lookup finds it.
    const Link* first = nullptr;
    for (size_t j = static_cast<size_t>(p.firstLink); j < links_.size() && !first; ++j)
      if (links_[j].to == link.to) first = &links_[j];
    float left[3] = {}, right[3] = {};
    if (first) {
      link = *first;
    } else if (link.open && poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
      link.open = LinkCrossing(tile, poly, toTile, toPoly, ref, to, left, right);
    } else if (link.open) {
      EdgeCrossing(tile, poly, tile->links[k], left, right);
    }
    if (!first) {
      link.ends[0] = left[0];
      link.ends[1] = left[2];
      link.ends[2] = right[0];
      link.ends[3] = right[2];
    }
    links_.push_back(link);
  }
  p.links = static_cast<int>(links_.size()) - p.firstLink;
  float segments[kMaxWallsPerPolygon * 6];
  int count = 0;
  query_->getPolyWallSegments(ref, filter_, segments, nullptr, &count, kMaxWallsPerPolygon);
  p.firstWall = static_cast<int>(walls_.size() / 6);
  p.walls = count;
  walls_.insert(walls_.end(), segments, segments + count * 6);
  return p;
}

// Every polygon's box seen from above, in a grid of cells about a polygon wide (big polygons fill
// many cells, but a search for candidates then looks at few).
void WallSearch::BuildBoxes() {
  if (refs_.empty()) return;
  boxes_.resize(refs_.size());
  float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
  float verts[DT_VERTS_PER_POLYGON * 3];
  for (size_t i = 0; i < refs_.size(); ++i) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh_->getTileAndPolyByRefUnsafe(refs_[i], &tile, &poly);
    Box b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    const int n = Vertices(tile, poly, verts);
    for (int k = 0; k < n; ++k) {
      b.minX = std::min(b.minX, verts[k * 3]);
      b.maxX = std::max(b.maxX, verts[k * 3]);
      b.minZ = std::min(b.minZ, verts[k * 3 + 2]);
      b.maxZ = std::max(b.maxZ, verts[k * 3 + 2]);
    }
    boxes_[i] = b;
    minX = std::min(minX, b.minX);
    minZ = std::min(minZ, b.minZ);
    maxX = std::max(maxX, b.maxX);
    maxZ = std::max(maxZ, b.maxZ);
  }
  const float area = std::max((maxX - minX) * (maxZ - minZ), 1.0f);
  const float cell =
      std::max(kCellPolygons * std::sqrt(area / static_cast<float>(refs_.size())), 1.0f);
  invCell_ = 1.0f / cell;
  gridMinX_ = minX;
  gridMinZ_ = minZ;
  gridW_ = static_cast<int>((maxX - minX) * invCell_) + 1;
  gridH_ = static_cast<int>((maxZ - minZ) * invCell_) + 1;
  cellStart_.assign(static_cast<size_t>(gridW_) * static_cast<size_t>(gridH_) + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < boxes_.size(); ++i) {
      int x0, z0, x1, z1;
      Cells(boxes_[i], x0, z0, x1, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          const size_t c = static_cast<size_t>(z) * static_cast<size_t>(gridW_) + x;
          if (pass == 0)
            ++cellStart_[c + 1];
          else
            cellItems_[static_cast<size_t>(cellStart_[c]++)] = static_cast<int>(i);
        }
    }
    if (pass == 0) {
      for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
      cellItems_.assign(static_cast<size_t>(cellStart_.back()), 0);
    } else {
      // Each cell's start moved to its end: shift back.
      for (size_t c = cellStart_.size() - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
      cellStart_[0] = 0;
    }
  }
  probed_.assign(refs_.size(), 0);
}

void WallSearch::Cells(const Box& b, int& x0, int& z0, int& x1, int& z1) const {
  x0 = std::clamp(static_cast<int>((b.minX - gridMinX_) * invCell_), 0, gridW_ - 1);
  x1 = std::clamp(static_cast<int>((b.maxX - gridMinX_) * invCell_), 0, gridW_ - 1);
  z0 = std::clamp(static_cast<int>((b.minZ - gridMinZ_) * invCell_), 0, gridH_ - 1);
  z1 = std::clamp(static_cast<int>((b.maxZ - gridMinZ_) * invCell_), 0, gridH_ - 1);
}

// The polygons that overlap this one seen from above, by Detour's own test with this one first
// (as the neighbourhood search calls it).
const WallSearch::Polygon& WallSearch::LearnPartners(int index) {
  Polygon& p = polygons_[static_cast<size_t>(index)];
  if (p.partnersKnown) return p;
  p.partnersKnown = true;
  if (boxes_.empty()) BuildBoxes();
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  mesh_->getTileAndPolyByRefUnsafe(refs_[static_cast<size_t>(index)], &tile, &poly);
  float pa[DT_VERTS_PER_POLYGON * 3], pb[DT_VERTS_PER_POLYGON * 3];
  const int na = Vertices(tile, poly, pa);
  Axis axes[DT_VERTS_PER_POLYGON];
  for (int i = 0, j = na - 1; i < na; j = i++) {
    const float* va = &pa[j * 3];
    const float* vb = &pa[i * 3];
    Axis& axis = axes[i];
    axis.n[0] = vb[2] - va[2];
    axis.n[1] = 0;
    axis.n[2] = -(vb[0] - va[0]);
    Project(axis.n, pa, na, axis.min, axis.max);
  }
  const Box& a = boxes_[static_cast<size_t>(index)];
  const Box near{a.minX - kOverlapMargin, a.minZ - kOverlapMargin, a.maxX + kOverlapMargin,
                 a.maxZ + kOverlapMargin};
  int x0, z0, x1, z1;
  Cells(near, x0, z0, x1, z1);
  probed_[static_cast<size_t>(index)] = ++probe_;
  p.firstPartner = static_cast<int>(partners_.size());
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      const size_t c = static_cast<size_t>(z) * static_cast<size_t>(gridW_) + x;
      for (int k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        const auto q = static_cast<size_t>(cellItems_[static_cast<size_t>(k)]);
        if (probed_[q] == probe_) continue;
        probed_[q] = probe_;
        const Box& b = boxes_[q];
        if (b.minX > near.maxX || b.maxX < near.minX || b.minZ > near.maxZ || b.maxZ < near.minZ)
          continue;
        const dtMeshTile* qTile = nullptr;
        const dtPoly* qPoly = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(refs_[q], &qTile, &qPoly);
        const int nb = Vertices(qTile, qPoly, pb);
        // Most neighbours lie apart along one of this polygon's edges; the rest get the full test.
        if (!SeparatedOnAxes(axes, na, pb, nb) && dtOverlapPolyPoly2D(pa, na, pb, nb))
          partners_.push_back(static_cast<int>(q));
      }
    }
  p.partners = static_cast<int>(partners_.size()) - p.firstPartner;
  return p;
}

// Whether the polygon overlaps one already taken that `from` has no link to.
int WallSearch::OverlapsTaken(int index, const Polygon& from, const Scratch& s, bool learn) {
  const Polygon& known = polygons_[static_cast<size_t>(index)];
  if (!known.partnersKnown && !learn) return -1;
  const Polygon& p = known.partnersKnown ? known : LearnPartners(index);
  for (int k = p.firstPartner; k < p.firstPartner + p.partners; ++k) {
    const int q = partners_[static_cast<size_t>(k)];
    if (s.marks[static_cast<size_t>(q)].taken != s.mark) continue;
    bool linked = false;
    for (int j = from.firstLink; j < from.firstLink + from.links && !linked; ++j)
      linked = links_[static_cast<size_t>(j)].to == q;
    if (!linked) return 1;
  }
  return 0;
}

// Detour's neighbourhood search: breadth first from the start through edges within range, each
// polygon closed when first reached within range, at most kMaxNodes polygons looked at; the first
// kMaxPolygons taken.
int WallSearch::Walk(int start, const float* pos, float range, Scratch& s, bool learn) {
  if (s.marks.size() != refs_.size()) {
    s.marks.assign(refs_.size(), Marks{});
    s.mark = 0;
  }
  if (++s.mark == 0) {
    std::fill(s.marks.begin(), s.marks.end(), Marks{});
    s.mark = 1;
  }
  const uint32_t mark = s.mark;
  const auto first = static_cast<size_t>(start);
  s.marks[first].seen = s.marks[first].closed = s.marks[first].taken = mark;
  s.order[0] = start;
  int taken = 1, nodes = 1;
  const float rangeSqr = dtSqr(range);
  for (int head = 0; head < taken; ++head) {
    const Polygon* cur = Known(s.order[head], learn);
    if (!cur) return -1;
    for (int k = cur->firstLink; k < cur->firstLink + cur->links; ++k) {
      const Link& link = links_[static_cast<size_t>(k)];
      const auto to = static_cast<size_t>(link.to);
      Marks& marks = s.marks[to];
      if (marks.seen != mark) {
        if (nodes >= kMaxNodes) continue;
        marks.seen = mark;
        ++nodes;
      }
      if (marks.closed == mark || !link.open) continue;
      float t;
      const float left[3] = {link.ends[0], 0, link.ends[1]},
                  right[3] = {link.ends[2], 0, link.ends[3]};
      if (DistanceToSegmentSquared(pos, left, right, t) > rangeSqr) continue;
      marks.closed = mark;
      const Polygon& next = polygons_[to];
      if (!next.partnersKnown || next.partners > 0) {
        const int overlaps = OverlapsTaken(link.to, *cur, s, learn);
        if (overlaps < 0) return -1;
        if (overlaps) continue;
      }
      marks.taken = mark;
      s.order[taken++] = link.to;
      if (taken == kMaxPolygons) break;
    }
    if (taken == kMaxPolygons) break;
  }
  // The walls come from every polygon taken.
  for (int j = 0; j < taken; ++j)
    if (!Known(s.order[j], learn)) return -1;
  return taken;
}

void WallSearch::GatherWalls(int taken, const float* pos, float range, const Scratch& s,
                             NearWalls& out) {
  const float rangeSqr = dtSqr(range);
  for (int j = 0; j < taken; ++j) {
    const Polygon& p = polygons_[static_cast<size_t>(s.order[j])];
    for (int k = p.firstWall; k < p.firstWall + p.walls; ++k) {
      const float* seg = &walls_[static_cast<size_t>(k) * 6];
      float t;
      const float d = DistanceToSegmentSquared(pos, seg, seg + 3, t);
      if (d <= rangeSqr) AddWall(out, d, seg);
    }
  }
}

bool WallSearch::Search(dtPolyRef start, const float* pos, float range, NearWalls& out, Scratch& s,
                        bool learn) {
  if (!start || !mesh_) {
    out.Reset();
    return true;
  }
  if (start == s.lastStart && range == s.lastRange &&
      std::memcmp(pos, s.lastPos, sizeof s.lastPos) == 0) {
    dtVcopy(out.center, pos);
    out.count = s.last.count;
    std::memcpy(out.segments, s.last.segments, sizeof out.segments[0] * s.last.count);
    std::memcpy(out.distSqr, s.last.distSqr, sizeof out.distSqr[0] * s.last.count);
    return true;
  }
  // What Detour's search refuses: no walls.
  if (!mesh_->isValidPolyRef(start) || !dtVisfinite(pos) || !(range >= 0) ||
      !std::isfinite(range)) {
    dtVcopy(out.center, pos);
    out.count = 0;
    return true;
  }
  const int taken = Walk(IndexOf(start), pos, range, s, learn);
  if (taken < 0) return false;
  dtVcopy(out.center, pos);
  out.count = 0;
  GatherWalls(taken, pos, range, s, out);
  s.lastStart = start;
  dtVcopy(s.lastPos, pos);
  s.lastRange = range;
  s.last = out;
  return true;
}

}  // namespace plat::nav::detail

namespace plat::nav {

std::vector<std::vector<float>> NavSystem::WallsNear(const std::vector<Vec3>& points, float range,
                                                     bool detours) {
  std::vector<std::vector<float>> walls(points.size());
  if (!EnsureMesh()) return walls;
  Impl& m = *impl_;
  detail::WallSearch search;
  search.Reset(m.query, &m.filter);
  dtLocalBoundary boundary;
  const float extents[3] = {2, 4, 2};
  for (size_t i = 0; i < points.size(); ++i) {
    float p[3], at[3];
    detail::ToF(points[i], p);
    dtPolyRef ref = 0;
    if (dtStatusFailed(detail::NearestPolygon(*m.query, m.filter, p, extents, &ref, at)) || !ref)
      continue;
    if (detours) {
      boundary.update(ref, at, range, m.query, &m.filter);
      for (int k = 0; k < boundary.getSegmentCount(); ++k)
        walls[i].insert(walls[i].end(), boundary.getSegment(k), boundary.getSegment(k) + 6);
    } else {
      detail::NearWalls near;
      search.Find(ref, at, range, near);
      for (int k = 0; k < near.count; ++k)
        walls[i].insert(walls[i].end(), near.segments[k], near.segments[k] + 6);
    }
  }
  return walls;
}

}  // namespace plat::nav
