// The polygons a thin upright column through a point can stand on, looked up in a grid of each
// tile's polygon bounds made once for a static mesh, instead of walking Detour's bounding-volume
// trees for every agent placed. Private to src/platform/nav.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace plat::nav::detail {

class ColumnIndex {
 public:
  // Forgets the old mesh; with a mesh, indexes the polygons that pass `filter`.
  void Reset(const dtNavMesh* mesh, const dtQueryFilter* filter);
  // Hands `query` what q.queryPolygons(p, halfExtents, filter, query) would of the polygons whose
  // bounds hold p (x and z within a fiftieth of a unit, y within a unit): tile by tile in the same
  // order, each tile's in its tree's order; a few others near p may come along. So it answers
  // for a query that only looks for polygons p stands over or touches. False, with nothing
  // handed over, when it cannot: no mesh, another filter, a column wider than a hundredth of a
  // unit or shorter than a unit each way, p not a number.
  bool Query(const float* p, const float* halfExtents, const dtQueryFilter* filter,
             dtPolyQuery& query) const;

 private:
  struct Entry {
    int poly;  // in its tile
    float lo[3], hi[3];
  };
  struct TileGrid {
    const dtMeshTile* tile = nullptr;
    dtPolyRef base = 0;
    float x0 = 0, z0 = 0, cell = 1;
    int nx = 0, nz = 0;
    std::vector<int> cellStart;  // per cell its first entry; one more at the end
    std::vector<Entry> entries;
  };
  void Index(const dtMeshTile& tile);

  const dtNavMesh* mesh_ = nullptr;
  const dtQueryFilter* filter_ = nullptr;
  bool usable_ = false;
  // The tiles' places: tile (x, y) covers x from orig + x * width on, z likewise.
  float orig_[2] = {}, width_ = 1, height_ = 1;
  int minX_ = 0, minY_ = 0, spanX_ = 0, spanY_ = 0;
  std::vector<int> gridAt_;  // per place, its tile's grid in grids_; -1 without
  std::vector<TileGrid> grids_;
};

}  // namespace plat::nav::detail
