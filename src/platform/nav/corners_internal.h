// The next corners of an agent's path: Detour's string pulling (the funnel through the portals
// between the corridor's polygons), with the portals of the static mesh remembered once found and
// each agent's clamped end point kept while its end stays. As with the polygon shapes, an overlay
// answers from a base's portals and finds for itself only those the base lacks, so that threads
// stepping agents at once share the base unchanged. Private to src/platform/nav.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/nav/corridor_internal.h"
#include "platform/nav/shapes_internal.h"

namespace plat::nav::detail {

class CornerFinder {
 public:
  // Where the funnel's walk stands at its first corner: the walk on from there depends on this,
  // the polygons after the corner's and the end alone.
  struct Turn {
    float apex[3];
    int at = 0;     // the corner's place in the path
    int count = 0;  // corners so far, the first one found last
    float last[3];  // the last corner kept (the one found, or one it was too near to keep apart)
    unsigned char lastFlag = 0;
    dtPolyRef lastPoly = 0;
  };
  // The walk on from a first corner, as last found: from the same turn through the same polygons
  // to the same end, the walk finds the same corners again.
  struct Rest {
    static constexpr int kMaxPolygons = 24;
    static constexpr int kMaxCorners = 4;
    Turn turn;  // count 0: nothing kept
    float end[3];
    int maxCount = 0, finalCount = 0;
    int polygons = 0;    // read after the corner's own
    bool toEnd = false;  // the walk reached the path's end
    dtPolyRef path[kMaxPolygons];
    // The corners from the turn's last on (it may be retagged).
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
  };
  // An agent's end point clamped to its last polygon, while that polygon and the target stay,
  // and its funnel's walk on from the first corner.
  struct End {
    dtPolyRef ref = 0;
    float target[3] = {};
    float clamped[3] = {};
    Rest rest;
  };

  // Forgets the portals (a new mesh); the shapes are those of the query's mesh.
  // `base` (of the same mesh, or nullptr) is read, never written, until this one is reset again.
  void Reset(const dtNavMeshQuery* query, PolygonShapes* shapes,
             const CornerFinder* base = nullptr);
  // Has the base keep the portals this overlay found, and forgets them.
  void HandOn(CornerFinder& base);
  // As Detour's dtPathCorridor::findCorners: up to maxCorners - 1 corners from the corridor's
  // position, the path's end among them when near enough; points too close to the position are left
  // out.
  int Find(const Corridor& corridor, End& end, float* verts, unsigned char* flags, dtPolyRef* polys,
           int maxCorners);

 private:
  struct Portal {
    uint64_t key = 0;  // from << 32 | to; 0: an empty slot
    float left[3], right[3];
    unsigned char toType;
    bool ok;  // the polygons are linked
  };
  // The place in the finder's own table for walks from the turn (agents heading the same way
  // share walks; one kept there may be another turn's).
  Rest* Shared(const Turn& turn, const float* end, const dtPolyRef* path, int pathSize);
  const Portal& PortalOf(dtPolyRef from, dtPolyRef to);
  const Portal* Known(uint64_t key) const;
  const Portal& AddPortal(uint64_t key, dtPolyRef from, dtPolyRef to);
  void Grow();
  // startInside: start is known to lie inside path[0].
  int StraightPath(const float* start, bool startInside, const float* end, const dtPolyRef* path,
                   int pathSize, float* verts, unsigned char* flags, dtPolyRef* polys, int maxCount,
                   Rest& rest);
  // The walk on from the turn taken from the agent's own `rest`, else from the shared table (and
  // kept as the agent's), when it is the same walk; false when neither is.
  bool TakeRest(Rest& rest, const Turn& turn, const float* end, const dtPolyRef* path, int pathSize,
                float* verts, unsigned char* flags, dtPolyRef* polys, int& count, int maxCount);
  // The walk on from the turn taken from `rest` when it is the same walk; false when not.
  static bool Resume(const Rest& rest, const Turn& turn, const float* end, const dtPolyRef* path,
                     int pathSize, float* verts, unsigned char* flags, dtPolyRef* polys, int& count,
                     int maxCount);
  // Keeps the walk on from the turn, which went as far as path[reach], as the agent's and in the
  // shared table.
  void Keep(Rest& rest, const Turn& turn, const float* end, const dtPolyRef* path, int pathSize,
            int reach, const float* verts, const unsigned char* flags, const dtPolyRef* polys,
            int count, int maxCount);

  const dtNavMeshQuery* query_ = nullptr;
  PolygonShapes* shapes_ = nullptr;
  const CornerFinder* base_ = nullptr;
  std::vector<Portal> portals_;
  size_t portalCount_ = 0;
  std::vector<Rest> shared_;  // walks on from a turn, by the turn and the end
};

}  // namespace plat::nav::detail
