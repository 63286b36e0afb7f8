// The next corners of an agent's path: Detour's string pulling (the funnel through the portals
// between the corridor's polygons), with the portals of the static mesh remembered once found and
// each agent's clamped end point kept while its end stays. Private to src/platform/nav.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::nav::detail {

// The outlines of a static mesh's polygons, each copied out the first time it is asked for: every
// agent tests points against its own polygon each step, and Detour's queries look each polygon up
// and copy it out every time.
class PolygonShapes {
 public:
  struct Shape {
    int count = 0;  // vertices
    float verts[DT_VERTS_PER_POLYGON * 3];
  };

  void Reset(const dtNavMesh* mesh);
  // nullptr when ref is no ground polygon of the mesh (an off-mesh connection, a stale ref).
  const Shape* Find(dtPolyRef ref);
  // As dtNavMeshQuery::closestPointOnPolyBoundary: pos itself when inside the polygon, else the
  // nearest point of its edges (Detour's query answers that case).
  dtStatus ClosestOnBoundary(const dtNavMeshQuery& query, dtPolyRef ref, const float* pos,
                             float* closest);
  // Detour's inside test (dtPointInPolygon), x and z.
  static bool Inside(const Shape& shape, const float* pos);

 private:
  const dtNavMesh* mesh_ = nullptr;
  struct Tile {
    unsigned salt = 0;
    unsigned polys = 0;
    size_t first = 0;  // its first polygon's place in place_
  };
  std::vector<Tile> tiles_;
  std::vector<int> place_;  // per polygon: its shape in shapes_, -1 before it is asked for
  std::vector<Shape> shapes_;
};

class CornerFinder {
 public:
  // An agent's end point clamped to its last polygon, while that polygon and the target stay.
  struct End {
    dtPolyRef ref = 0;
    float target[3] = {};
    float clamped[3] = {};
  };

  // Forgets the portals (a new mesh).
  void Reset(const dtNavMeshQuery* query);
  // As dtPathCorridor::findCorners: up to maxCorners - 1 corners from the corridor's position,
  // the path's end among them when near enough; points too close to the position are left out.
  int Find(const dtPathCorridor& corridor, End& end, float* verts, unsigned char* flags,
           dtPolyRef* polys, int maxCorners);

 private:
  struct Portal {
    uint64_t key = 0;  // from << 32 | to; 0: an empty slot
    float left[3], right[3];
    unsigned char toType;
    bool ok;  // the polygons are linked
  };
  const Portal& PortalOf(dtPolyRef from, dtPolyRef to);
  void Grow();
  int StraightPath(const float* start, const float* end, const dtPolyRef* path, int pathSize,
                   float* verts, unsigned char* flags, dtPolyRef* polys, int maxCount);

  const dtNavMeshQuery* query_ = nullptr;
  PolygonShapes shapes_;
  std::vector<Portal> portals_;
  size_t portalCount_ = 0;
};

}  // namespace plat::nav::detail
