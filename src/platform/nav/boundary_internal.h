// The walls an agent steers by: the nearest wall segments of the polygons round it, found as
// Detour's local boundary finds them (the same polygons in the same order, the same segments,
// the same nearest 8), from what the static mesh says of each polygon, looked up once per crowd.
// Searches that only read what is already learnt may run on several threads at once, each with
// its own scratch. Private to src/platform/nav.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cstdint>
#include <vector>

namespace plat::nav::detail {

// A ground polygon's crossing through one of its links: the link's edge, cut to the link's part
// of it at a tile seam (as Detour's portal points and path search take it).
void EdgeCrossing(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left,
                  float* right);

// The crossing between two linked polygons, as Detour's portal points: the shared edge of the
// first link between them (a connection's end point), cut to the link's part of it at a tile
// seam. False when not linked.
bool LinkCrossing(const dtMeshTile* fromTile, const dtPoly* fromPoly, const dtMeshTile* toTile,
                  const dtPoly* toPoly, dtPolyRef from, dtPolyRef to, float* left, float* right);

// As Detour's dtDistancePtSegSqr2D (the same operations in the same order), inline.
inline float DistanceToSegmentSquared(const float* pt, const float* p, const float* q, float& t) {
  const float pqx = q[0] - p[0], pqz = q[2] - p[2];
  float dx = pt[0] - p[0], dz = pt[2] - p[2];
  const float d = pqx * pqx + pqz * pqz;
  t = pqx * dx + pqz * dz;
  if (d > 0) t /= d;
  if (t < 0)
    t = 0;
  else if (t > 1)
    t = 1;
  dx = p[0] + t * pqx - pt[0];
  dz = p[2] + t * pqz - pt[2];
  return dx * dx + dz * dz;
}

// One agent's walls: nearest first, as seen from `center`.
struct NearWalls {
  static constexpr int kMaxSegments = 8;
  float center[3] = {FLT_MAX, FLT_MAX, FLT_MAX};  // FLT_MAX: to be searched
  int count = 0;
  float segments[kMaxSegments][6];  // start and end points
  float distSqr[kMaxSegments];      // from center, 2D

  void Reset() {
    center[0] = center[1] = center[2] = FLT_MAX;
    count = 0;
  }
};

class WallSearch {
 public:
  static constexpr int kMaxPolygons = 16;  // polygons whose walls count
  static constexpr int kMaxNodes = 64;     // polygons a search may look at

  // One search's marks of a polygon: looked at, closed, taken when equal to the search's mark.
  struct Marks {
    uint32_t seen = 0, closed = 0, taken = 0;
  };
  // What a search marks as it goes, and its last answer (kept for agents that stand where the
  // last one stood): one per thread searching at once.
  struct Scratch {
    std::vector<Marks> marks;
    uint32_t mark = 0;
    int order[kMaxPolygons];  // the taken polygons in order
    dtPolyRef lastStart = 0;
    float lastPos[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float lastRange = -1;
    NearWalls last;
  };

  // Forgets what it knew (a new mesh). The filter outlives the search.
  void Reset(const dtNavMeshQuery* query, const dtQueryFilter* filter);
  // Takes what `old` knew when it searched the same mesh with the same filter, else resets.
  void Adopt(WallSearch&& old, const dtNavMeshQuery* query, const dtQueryFilter* filter);
  // As dtLocalBoundary::update: the walls within `range` of pos, searched from polygon start
  // through the edges within range; polygons that overlap one already taken (seen from above,
  // another storey) are left out. Start 0: no walls and nothing searched.
  void Find(dtPolyRef start, const float* pos, float range, NearWalls& out) {
    Search(start, pos, range, out, own_, true);
  }
  // Learns every polygon of the mesh (once), so that FindLearnt always finds.
  void LearnAll();
  // As Find, learning nothing: false (and out unchanged) when the search meets a polygon not
  // learnt yet. Threads may call it at once, each with its own scratch, while no one calls Find.
  bool FindLearnt(dtPolyRef start, const float* pos, float range, NearWalls& out,
                  Scratch& scratch) {
    return Search(start, pos, range, out, scratch, false);
  }

 private:
  struct Link {
    int to;         // the neighbour's index
    bool open;      // walkable, no off-mesh connection, with portal points
    float ends[4];  // the crossing's ends seen from above: x, z of one, x, z of the other
  };
  struct Polygon {
    bool known = false;
    bool partnersKnown = false;
    int firstLink = 0, links = 0;
    int firstWall = 0, walls = 0;
    int firstPartner = 0, partners = 0;
  };
  struct Box {
    float minX, minZ, maxX, maxZ;
  };

  int IndexOf(dtPolyRef ref) const;
  Polygon& Learn(int index);
  // The polygon learnt; nullptr when it is not and `learn` is off.
  const Polygon* Known(int index, bool learn) {
    Polygon& p = polygons_[static_cast<size_t>(index)];
    return p.known ? &p : learn ? &Learn(index) : nullptr;
  }
  const Polygon& LearnPartners(int index);
  void BuildBoxes();
  void Cells(const Box& b, int& x0, int& z0, int& x1, int& z1) const;
  // 1 when it does, 0 when not, -1 when its partners are not learnt and `learn` is off.
  int OverlapsTaken(int index, const Polygon& from, const Scratch& s, bool learn);
  // How many polygons were taken (in s.order); -1 when one not learnt was met and `learn` is off.
  int Walk(int start, const float* pos, float range, Scratch& s, bool learn);
  void GatherWalls(int taken, const float* pos, float range, const Scratch& s, NearWalls& out);
  bool Search(dtPolyRef start, const float* pos, float range, NearWalls& out, Scratch& s,
              bool learn);

  const dtNavMeshQuery* query_ = nullptr;
  const dtNavMesh* mesh_ = nullptr;
  const dtQueryFilter* filter_ = nullptr;
  std::vector<int> tileBase_;  // index of each tile's first polygon
  std::vector<dtPolyRef> refs_;
  std::vector<Polygon> polygons_;
  std::vector<Link> links_;
  std::vector<float> walls_;   // 6 floats a segment
  std::vector<int> partners_;  // polygons that overlap one seen from above
  // Overlap candidates: a grid of the polygons' boxes seen from above.
  std::vector<Box> boxes_;
  std::vector<int> cellStart_, cellItems_;
  float gridMinX_ = 0, gridMinZ_ = 0, invCell_ = 1;
  int gridW_ = 0, gridH_ = 0;
  std::vector<uint32_t> probed_;  // candidates already looked at for the polygon of probe_
  uint32_t probe_ = 0;
  Scratch own_;  // for Find
  bool allLearnt_ = false;
};

}  // namespace plat::nav::detail
