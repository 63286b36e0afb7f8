#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/columns_internal.h"

namespace plat::nav::detail {

namespace {

constexpr float kReach = 0.02f;  // x and z: a column is at most a hundredth of a unit across
constexpr float kRise = 1;       // y: far above a step's height
constexpr float kCell = 2;       // grid cell side, units; larger for very large tiles
constexpr int kMaxCellsASide = 256;
constexpr int kBatch = 32;

// Counted from the grid's origin, clamped to the grid (truncation rounds down where it matters).
// The place of the tile holding v, counted from the first, clamped to the tiles.
int TileOf(float v, float origin, float width, int first, int count) {
  const float t = std::floor((v - origin) / width) - static_cast<float>(first);
  if (!(t > 0)) return 0;
  return t >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(t);
}

int CellOf(float v, float origin, float cell, int count) {
  const float c = (v - origin) / cell;
  if (!(c > 0)) return 0;
  return c >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(c);
}

// The bounds of a polygon's outline and surface points, widened by kReach and kRise.
void WidenedBounds(const dtMeshTile& tile, int ip, float* lo, float* hi) {
  const dtPoly& poly = tile.polys[ip];
  dtVcopy(lo, &tile.verts[poly.verts[0] * 3]);
  dtVcopy(hi, lo);
  for (int k = 1; k < poly.vertCount; ++k) {
    dtVmin(lo, &tile.verts[poly.verts[k] * 3]);
    dtVmax(hi, &tile.verts[poly.verts[k] * 3]);
  }
  if (tile.detailMeshes) {
    const dtPolyDetail& d = tile.detailMeshes[ip];
    for (unsigned k = 0; k < d.vertCount; ++k) {
      dtVmin(lo, &tile.detailVerts[(d.vertBase + k) * 3]);
      dtVmax(hi, &tile.detailVerts[(d.vertBase + k) * 3]);
    }
  }
  lo[0] -= kReach;
  lo[1] -= kRise;
  lo[2] -= kReach;
  hi[0] += kReach;
  hi[1] += kRise;
  hi[2] += kReach;
}

}  // namespace

void ColumnIndex::Reset(const dtNavMesh* mesh, const dtQueryFilter* filter) {
  mesh_ = mesh;
  filter_ = filter;
  usable_ = false;
  gridAt_.clear();
  grids_.clear();
  if (!mesh || !filter) return;
  int maxX = 0, maxY = 0;
  for (int t = 0; t < mesh->getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh->getTile(t);
    if (!tile->header) continue;
    // Without a tree Detour takes the polygons by another rule; such a mesh is not indexed.
    if (tile->header->bvNodeCount == 0 && tile->header->polyCount > 0) return;
    if (grids_.empty()) {
      minX_ = maxX = tile->header->x;
      minY_ = maxY = tile->header->y;
    }
    minX_ = std::min(minX_, tile->header->x);
    maxX = std::max(maxX, tile->header->x);
    minY_ = std::min(minY_, tile->header->y);
    maxY = std::max(maxY, tile->header->y);
    Index(*tile);
  }
  const dtNavMeshParams& params = *mesh->getParams();
  orig_[0] = params.orig[0];
  orig_[1] = params.orig[2];
  width_ = params.tileWidth;
  height_ = params.tileHeight;
  spanX_ = maxX - minX_ + 1;
  spanY_ = maxY - minY_ + 1;
  gridAt_.assign(grids_.empty() ? 0 : static_cast<size_t>(spanX_) * static_cast<size_t>(spanY_),
                 -1);
  for (size_t i = 0; i < grids_.size(); ++i) {
    const dtMeshHeader& h = *grids_[i].tile->header;
    int& at = gridAt_[static_cast<size_t>((h.y - minY_) * spanX_ + (h.x - minX_))];
    if (at >= 0) return;  // tiles stacked in layers: not indexed
    at = static_cast<int>(i);
  }
  usable_ = !grids_.empty();
}

void ColumnIndex::Index(const dtMeshTile& tile) {
  TileGrid& g = grids_.emplace_back();
  g.tile = &tile;
  g.base = mesh_->getPolyRefBase(&tile);
  const dtMeshHeader& h = *tile.header;
  g.x0 = h.bmin[0];
  g.z0 = h.bmin[2];
  const float span = std::max(h.bmax[0] - h.bmin[0], h.bmax[2] - h.bmin[2]);
  g.cell = std::max(kCell, span / kMaxCellsASide);
  g.nx =
      std::clamp(static_cast<int>(std::ceil((h.bmax[0] - h.bmin[0]) / g.cell)), 1, kMaxCellsASide);
  g.nz =
      std::clamp(static_cast<int>(std::ceil((h.bmax[2] - h.bmin[2]) / g.cell)), 1, kMaxCellsASide);
  // The polygons in the order Detour's query meets them: the tree's leaves in order.
  std::vector<Entry> polys;
  for (int n = 0; n < h.bvNodeCount; ++n) {
    const int ip = tile.bvTree[n].i;
    if (ip < 0) continue;
    const dtPoly& poly = tile.polys[ip];
    if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION ||
        (poly.flags & filter_->getIncludeFlags()) == 0 ||
        (poly.flags & filter_->getExcludeFlags()) != 0)
      continue;
    Entry& e = polys.emplace_back();
    e.poly = ip;
    WidenedBounds(tile, ip, e.lo, e.hi);
  }
  // Each polygon in every cell its widened bounds reach, cell by cell in that order.
  auto cells = [&](const Entry& e, auto&& each) {
    const int x1 = CellOf(e.hi[0], g.x0, g.cell, g.nx), z1 = CellOf(e.hi[2], g.z0, g.cell, g.nz);
    for (int z = CellOf(e.lo[2], g.z0, g.cell, g.nz); z <= z1; ++z)
      for (int x = CellOf(e.lo[0], g.x0, g.cell, g.nx); x <= x1; ++x) each(z * g.nx + x);
  };
  g.cellStart.assign(static_cast<size_t>(g.nx * g.nz + 1), 0);
  for (const Entry& e : polys) cells(e, [&](int c) { ++g.cellStart[static_cast<size_t>(c) + 1]; });
  for (size_t c = 1; c < g.cellStart.size(); ++c) g.cellStart[c] += g.cellStart[c - 1];
  g.entries.resize(static_cast<size_t>(g.cellStart.back()));
  std::vector<int> fill(g.cellStart.begin(), g.cellStart.end() - 1);
  for (const Entry& e : polys)
    cells(e, [&](int c) { g.entries[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = e; });
}

bool ColumnIndex::Query(const float* p, const float* halfExtents, const dtQueryFilter* filter,
                        dtPolyQuery& query) const {
  if (!usable_ || filter != filter_ || !dtVisfinite(p) || halfExtents[0] > kReach / 2 ||
      halfExtents[2] > kReach / 2 || halfExtents[1] < kRise)
    return false;
  // The tiles the column reaches, in the order Detour's query takes them (rows of x, z on z).
  const int minx = TileOf(p[0] - halfExtents[0], orig_[0], width_, minX_, spanX_);
  const int maxx = TileOf(p[0] + halfExtents[0], orig_[0], width_, minX_, spanX_);
  const int miny = TileOf(p[2] - halfExtents[2], orig_[1], height_, minY_, spanY_);
  const int maxy = TileOf(p[2] + halfExtents[2], orig_[1], height_, minY_, spanY_);
  dtPoly* polys[kBatch];
  dtPolyRef refs[kBatch];
  for (int y = miny; y <= maxy; ++y)
    for (int x = minx; x <= maxx; ++x) {
      const int gi = gridAt_[static_cast<size_t>(y * spanX_ + x)];
      if (gi < 0) continue;
      const TileGrid& g = grids_[static_cast<size_t>(gi)];
      const int c = CellOf(p[2], g.z0, g.cell, g.nz) * g.nx + CellOf(p[0], g.x0, g.cell, g.nx);
      int count = 0;
      for (int k = g.cellStart[static_cast<size_t>(c)]; k < g.cellStart[static_cast<size_t>(c) + 1];
           ++k) {
        const Entry& e = g.entries[static_cast<size_t>(k)];
        if (p[0] < e.lo[0] || p[0] > e.hi[0] || p[2] < e.lo[2] || p[2] > e.hi[2] ||
            p[1] < e.lo[1] || p[1] > e.hi[1])
          continue;
        // Detour hands its own polygons over the same way.
        polys[count] = const_cast<dtPoly*>(&g.tile->polys[e.poly]);
        refs[count] = g.base | static_cast<dtPolyRef>(e.poly);
        if (++count == kBatch) {
          query.process(g.tile, polys, refs, count);
          count = 0;
        }
      }
      if (count > 0) query.process(g.tile, polys, refs, count);
    }
  return true;
}

}  // namespace plat::nav::detail
