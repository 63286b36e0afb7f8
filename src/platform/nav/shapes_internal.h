// The outlines and surface triangles of a static mesh's polygons, each copied out the first time
// it is asked for: every agent tests points against its own polygon each step, and Detour's
// queries look each polygon up and copy it out every time. An overlay answers from another copy
// (its base) and copies for itself only what that one lacks, so that several threads can step
// agents at once, each with its own overlay, while the base stays as it is; what they copied is
// handed on to the base afterwards. Private to src/platform/nav.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <vector>

namespace plat::nav::detail {

class PolygonShapes {
 public:
  struct Shape {
    int count = 0;  // vertices
    float verts[DT_VERTS_PER_POLYGON * 3];
    size_t firstTri = 0;  // its surface triangles in owner's tris_, 9 floats each
    int tris = 0;
    const PolygonShapes* owner = nullptr;
  };

  // Forgets every copy; `base` (of the same mesh, or nullptr) is read, never written, until this
  // one is reset again.
  void Reset(const dtNavMesh* mesh, const PolygonShapes* base = nullptr);
  // Has the base copy what this overlay copied, and forgets it.
  void HandOn(PolygonShapes& base);
  // nullptr when ref is no ground polygon of the mesh (an off-mesh connection, a stale ref).
  const Shape* Find(dtPolyRef ref);
  // As dtNavMeshQuery::closestPointOnPolyBoundary: pos itself when inside the polygon, else the
  // nearest point of its edges (Detour's query answers that case).
  dtStatus ClosestOnBoundary(const dtNavMeshQuery& query, dtPolyRef ref, const float* pos,
                             float* closest);
  // Detour's inside test (dtPointInPolygon), x and z.
  static bool Inside(const Shape& shape, const float* pos);
  // The surface height under pos, a point inside the shape, from the first of its triangles
  // that holds it (as Detour's getPolyHeight); false when none does (pos on an edge).
  bool Height(const Shape& shape, const float* pos, float& height) const;

 private:
  const dtNavMesh* mesh_ = nullptr;
  struct Tile {
    unsigned salt = 0;
    unsigned polys = 0;
    size_t first = 0;  // its first polygon's place in place_
  };
  // The polygon's place in place_; -1 when ref is no polygon of the mesh.
  long Index(dtPolyRef ref) const;

  const PolygonShapes* base_ = nullptr;
  std::vector<Tile> tiles_;
  std::vector<int> place_;  // per polygon: its shape in shapes_, -1 before it is asked for
  std::vector<Shape> shapes_;
  std::vector<float> tris_;
  std::vector<dtPolyRef> copied_;  // an overlay's copies, in order
};

}  // namespace plat::nav::detail
