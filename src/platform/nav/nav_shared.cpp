#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/nav/boundary_internal.h"
#include "platform/nav/nav_internal.h"
#include "platform/nav/nav_shared_internal.h"

namespace plat::nav::detail {

namespace {

constexpr float kUnreached = std::numeric_limits<float>::infinity();
constexpr size_t kMaxDestinations = 16;  // trees kept; the least recently used goes first
constexpr size_t kMaxNearest = 16;

// The middle of the edge crossed from polygon `from` over its link `link`, as Detour's path
// search takes it: the whole edge, or at a tile's border the part of it the two tiles share.
void EdgeMiddle(const dtMeshTile& tile, const dtPoly& from, const dtLink& link, float* mid) {
  float left[3], right[3];
  EdgeCrossing(&tile, &from, link, left, right);
  mid[0] = (left[0] + right[0]) * 0.5f;
  mid[1] = (left[1] + right[1]) * 0.5f;
  mid[2] = (left[2] + right[2]) * 0.5f;
}

bool SamePoint(const float* a, const float* b) {
  return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

}  // namespace

int MeshLinks::First(dtPolyRef ref) const {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) ||
      poly->firstLink == DT_NULL_LINK)
    return -1;
  unsigned salt = 0, it = 0, ip = 0;
  mesh_->decodePolyId(ref, salt, it, ip);
  return tileBase_[it] + static_cast<int>(poly->firstLink);
}

bool MeshLinks::Build(const dtNavMesh& mesh, const dtQueryFilter& filter) {
  mesh_ = &mesh;
  links.clear();
  tileBase_.assign(static_cast<size_t>(mesh.getMaxTiles()), 0);
  int total = 0;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    tileBase_[static_cast<size_t>(t)] = total;
    if (const dtMeshTile* tile = mesh.getTile(t); tile->header) total += tile->header->maxLinkCount;
  }
  links.resize(static_cast<size_t>(total));
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    if (!tile->header) continue;
    const dtPolyRef base = mesh.getPolyRefBase(tile);
    for (int ip = 0; ip < tile->header->polyCount; ++ip) {
      const dtPoly& poly = tile->polys[ip];
      const float areaCost = filter.getAreaCost(poly.getArea());
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !(areaCost >= 0)) return false;
      const dtPolyRef ref = base | static_cast<dtPolyRef>(ip);
      // The filter's own test (not exported by the library build).
      const bool passes = (poly.flags & filter.getIncludeFlags()) != 0 &&
                          (poly.flags & filter.getExcludeFlags()) == 0;
      for (unsigned i = poly.firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
        Link& l = links[static_cast<size_t>(tileBase_[static_cast<size_t>(t)]) + i];
        l.poly = ref;
        l.from = tile->links[i].ref;
        l.next = tile->links[i].next == DT_NULL_LINK
                     ? -1
                     : tileBase_[static_cast<size_t>(t)] + static_cast<int>(tile->links[i].next);
        l.cost = areaCost;
        l.open = passes && l.from != 0;
      }
    }
  }
  // The way back, and each edge's middle as seen from the side it is crossed from.
  for (Link& l : links) {
    if (!l.open) continue;
    const dtMeshTile* tile = nullptr;
    const dtPoly* from = nullptr;
    l.open = false;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(l.from, &tile, &from))) continue;
    unsigned salt = 0, it = 0, ip = 0;
    mesh.decodePolyId(l.from, salt, it, ip);
    l.fromFirst = First(l.from);
    for (int b = l.fromFirst; b != -1; b = links[static_cast<size_t>(b)].next) {
      if (links[static_cast<size_t>(b)].from != l.poly) continue;
      l.back = b;
      EdgeMiddle(*tile, *from, tile->links[b - tileBase_[it]], l.mid);
      l.open = true;
      break;
    }
  }
  BuildSteps();
  return true;
}

void MeshLinks::BuildSteps() {
  stepStart_.assign(links.size() + 1, 0);
  steps_.clear();
  for (size_t s = 0; s < links.size(); ++s) {
    stepStart_[s] = static_cast<int>(steps_.size());
    const Link& l = links[s];
    if (!l.open) continue;
    // Back through the polygon it comes from, by any of that polygon's other edges.
    for (int s2 = l.fromFirst; s2 != -1; s2 = links[static_cast<size_t>(s2)].next) {
      const Link& l2 = links[static_cast<size_t>(s2)];
      if (l2.open && l2.from != l.poly) steps_.push_back({s2, dtVdist(l2.mid, l.mid) * l2.cost});
    }
  }
  stepStart_[links.size()] = static_cast<int>(steps_.size());
}

float SearchCost(const MeshLinks& m, const dtPolyRef* path, int count, const float* start,
                 const float* end) {
  if (count < 1) return -1;
  // A polygon's links all carry its area cost; one without links is on its own (count 1).
  const int first = m.First(path[0]);
  float areaCost = first >= 0 ? m.links[static_cast<size_t>(first)].cost : 1;
  const float* at = start;
  float cost = 0;
  for (int i = 0; i + 1 < count; ++i) {
    int crossed = -1;  // the link of path[i + 1] back to path[i]
    for (int s = m.First(path[i]); s != -1 && crossed < 0; s = m.links[static_cast<size_t>(s)].next)
      if (m.links[static_cast<size_t>(s)].from == path[i + 1])
        crossed = m.links[static_cast<size_t>(s)].back;
    if (crossed < 0) return -1;
    const auto& l = m.links[static_cast<size_t>(crossed)];
    cost += dtVdist(at, l.mid) * areaCost;
    at = l.mid;
    areaCost = l.cost;
  }
  return cost + dtVdist(at, end) * areaCost;
}

void PathTree::Plant(const MeshLinks& m, dtPolyRef endRef, const float* end) {
  const auto& links = m.links;
  endRef_ = endRef;
  cost_.assign(links.size(), kUnreached);
  on_.assign(links.size(), -1);
  open_.Clear(256);
  for (int s = m.First(endRef); s != -1; s = links[static_cast<size_t>(s)].next) {
    const auto& l = links[static_cast<size_t>(s)];
    if (!l.open) continue;
    cost_[static_cast<size_t>(s)] = dtVdist(l.mid, end) * l.cost;
    Push(cost_[static_cast<size_t>(s)], s);
  }
}

// Least cost first, ties by link index: a cost (never negative, so its bits order as it does)
// above the index in one integer.
void PathTree::Push(float cost, int s) {
  uint32_t bits;
  std::memcpy(&bits, &cost, sizeof bits);
  open_.Push(uint64_t{bits} << 32 | static_cast<uint32_t>(s));
}

float PathTree::LeastOpen() const {
  const auto bits = static_cast<uint32_t>(open_.Top() >> 32);
  float cost;
  std::memcpy(&cost, &bits, sizeof cost);
  return cost;
}

int PathTree::WayOut(const MeshLinks& m, int firstLink, const float* start, float& best) const {
  const auto& links = m.links;
  best = kUnreached;
  int way = -1;
  for (int s = firstLink; s != -1; s = links[static_cast<size_t>(s)].next) {
    const int b = links[static_cast<size_t>(s)].back;
    if (b < 0) continue;
    const float c =
        dtVdist(start, links[static_cast<size_t>(b)].mid) * links[static_cast<size_t>(s)].cost +
        cost_[static_cast<size_t>(b)];
    if (c < best) {
      best = c;
      way = b;
    }
  }
  return way;
}

// Every link still open costs at least the least open entry, and so does every way out through
// one; the cheapest way out found so far is final once it costs less (with room for rounding: the
// sums may be fused differently in places). Only a way out through a link just made final can
// undercut it. The entries come off in the same order however the growing is split, so the links
// made final are those of the whole tree.
int PathTree::GrowFor(const MeshLinks& m, dtPolyRef startRef, int firstLink, const float* start) {
  const auto& links = m.links;
  float best = kUnreached;
  int way = WayOut(m, firstLink, start, best);
  while (!open_.Empty() && !(LeastOpen() > best * (1 + 1e-5f))) {
    const uint64_t top = open_.Pop();
    const int s = static_cast<int>(top & 0xffffffffu);
    const float cost = cost_[static_cast<size_t>(s)];
    const auto bits = static_cast<uint32_t>(top >> 32);
    uint32_t current;
    std::memcpy(&current, &cost, sizeof current);
    if (bits != current) continue;  // a cheaper way to s was found after this entry
    for (const MeshLinks::Step* st = m.StepsBegin(s); st != m.StepsEnd(s); ++st) {
      const float c = cost + st->cost;
      if (c >= cost_[static_cast<size_t>(st->to)]) continue;
      cost_[static_cast<size_t>(st->to)] = c;
      on_[static_cast<size_t>(st->to)] = s;
      Push(c, st->to);
    }
    if (links[static_cast<size_t>(s)].from == startRef) way = WayOut(m, firstLink, start, best);
  }
  return way;
}

int PathTree::Route(const MeshLinks& m, dtPolyRef startRef, const float* start, dtPolyRef* path,
                    int maxPath) {
  if (maxPath < 1) return 0;
  if (startRef == endRef_) {
    path[0] = startRef;
    return 1;
  }
  const int way = GrowFor(m, startRef, m.First(startRef), start);
  if (way < 0) return 0;
  int n = 0;
  path[n++] = startRef;
  for (int s = way; s != -1 && n < maxPath; s = on_[static_cast<size_t>(s)])
    path[n++] = m.links[static_cast<size_t>(s)].poly;
  return n;
}

void SharedSearches::Reset(const dtNavMesh* mesh, const dtQueryFilter* filter) {
  mesh_ = mesh;
  filter_ = filter;
  linksBuilt_ = linksUsable_ = false;
  treesGrown_ = treesPrepared_ = 0;
  destinations_.clear();
  nearest_.clear();
}

SharedSearches::Destination& SharedSearches::Find(dtPolyRef endRef, const float* end) {
  for (Destination& d : destinations_)
    if (d.endRef == endRef && SamePoint(d.end, end)) return d;
  if (destinations_.size() < kMaxDestinations) {
    destinations_.emplace_back();
  } else {
    std::swap(*std::min_element(
                  destinations_.begin(), destinations_.end(),
                  [](const Destination& a, const Destination& b) { return a.lastUse < b.lastUse; }),
              destinations_.back());
  }
  Destination& d = destinations_.back();
  d.endRef = endRef;
  dtVcopy(d.end, end);
  d.requests = 0;
  d.planted = false;
  return d;
}

void SharedSearches::Prepare(dtPolyRef endRef, const float* end) {
  if (!mesh_ || !filter_ || !Links()) return;
  Destination& d = Find(endRef, end);
  d.lastUse = ++clock_;
  if (!d.planted) {
    d.tree.Plant(links_, endRef, end);
    d.planted = true;
  }
  d.tree.GrowWhole(links_);
  ++treesPrepared_;
}

const MeshLinks* SharedSearches::Links() {
  if (!mesh_ || !filter_) return nullptr;
  if (!linksBuilt_) {
    linksUsable_ = links_.Build(*mesh_, *filter_);
    linksBuilt_ = true;
  }
  return linksUsable_ ? &links_ : nullptr;
}

dtStatus SharedSearches::FindPath(const dtNavMeshQuery& q, dtPolyRef startRef, dtPolyRef endRef,
                                  const float* start, const float* end, dtPolyRef* path, int* count,
                                  int maxPath) {
  if (mesh_ && filter_) {
    Destination& d = Find(endRef, end);
    d.lastUse = ++clock_;
    if (++d.requests == 2 && Links()) {
      if (!d.planted) d.tree.Plant(links_, endRef, end);
      d.planted = true;
      ++treesGrown_;
    }
    if (d.requests >= 2 && linksUsable_) {
      if (const int n = d.tree.Route(links_, startRef, start, path, maxPath); n > 0) {
        *count = n;
        return path[n - 1] == endRef ? DT_SUCCESS : DT_SUCCESS | DT_BUFFER_TOO_SMALL;
      }
    }
  }
  // Asked for once so far, or not reachable from here: the search finds the nearest way.
  return q.findPath(startRef, endRef, start, end, filter_, path, count, maxPath);
}

dtStatus SharedSearches::FindNearest(const dtNavMeshQuery& q, const float* p, const float* extents,
                                     dtPolyRef* ref, float* nearest, PolygonShapes* shapes,
                                     const ColumnIndex* columns) {
  for (Nearest& n : nearest_)
    if (SamePoint(n.p, p) && SamePoint(n.extents, extents)) {
      n.lastUse = ++clock_;
      *ref = n.ref;
      dtVcopy(nearest, n.nearest);
      return DT_SUCCESS;
    }
  if (!filter_) return q.findNearestPoly(p, extents, filter_, ref, nearest);
  const dtStatus st = NearestPolygon(q, *filter_, p, extents, ref, nearest, shapes, columns);
  if (dtStatusFailed(st) || !mesh_) return st;
  if (nearest_.size() < kMaxNearest) {
    nearest_.emplace_back();
  } else {
    std::swap(
        *std::min_element(nearest_.begin(), nearest_.end(),
                          [](const Nearest& a, const Nearest& b) { return a.lastUse < b.lastUse; }),
        nearest_.back());
  }
  Nearest& n = nearest_.back();
  dtVcopy(n.p, p);
  dtVcopy(n.extents, extents);
  dtVcopy(n.nearest, nearest);
  n.ref = *ref;
  n.lastUse = ++clock_;
  return st;
}

}  // namespace plat::nav::detail
