// Path searches shared by the agents that head for the same destination (a thousand creatures
// spawned at once walk to a handful of waypoints, chasers to the player). A destination asked for
// again while the mesh stands gets one search outward from it, grown as far as the requests need;
// the corridor from any polygon is then a walk up that tree. The tree walks the points Detour's own
// search walks (the middles of the edges between polygons, costs weighted by the polygons' area
// costs), so it gives the corridor that search gives, ties aside.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

namespace plat::nav::detail {

class ColumnIndex;
class PolygonShapes;

// The mesh's links between polygons, each taken as a place on the way to a destination: link s of
// polygon P to its neighbour Q stands at the middle of their shared edge, reached from Q, with the
// way on leading through P.
class MeshLinks {
 public:
  // False when the mesh has what the trees leave out (off-mesh connections, or area costs below
  // zero, which the trees' ordering does not allow): searches are then not shared.
  bool Build(const dtNavMesh& mesh, const dtQueryFilter& filter);
  const dtNavMesh* mesh() const { return mesh_; }
  // The first link of polygon ref; -1 when it has none or ref is not on the mesh.
  int First(dtPolyRef ref) const;

  struct Link {
    dtPolyRef poly = 0;  // P: the way on leads through it
    dtPolyRef from = 0;  // Q: where the way comes from
    int fromFirst = -1;  // Q's first link
    int next = -1;       // P's next link
    int back = -1;       // Q's link to P
    float cost = 1;      // P's area cost per unit of length
    bool open = false;   // P may be walked into from Q (it passes the filter, and Q links back)
    float mid[3] = {};   // the middle of the edge, as the search sees it crossing from Q into P
  };
  std::vector<Link> links;

  // The ways on from an open link s toward where its way comes from: the other open links of the
  // polygon it is reached from, each with the cost of the step between the two edge middles.
  struct Step {
    int to;
    float cost;
  };
  const Step* StepsBegin(int s) const { return &steps_[static_cast<size_t>(stepStart_[s])]; }
  const Step* StepsEnd(int s) const { return &steps_[static_cast<size_t>(stepStart_[s + 1])]; }

 private:
  void BuildSteps();

  const dtNavMesh* mesh_ = nullptr;
  std::vector<int> tileBase_;   // index of each tile's first link
  std::vector<int> stepStart_;  // per link, its first step; one more at the end
  std::vector<Step> steps_;
};

// What Detour's path search counts for a corridor from start to end: the lengths between the
// middles of the edges crossed, each weighted by the area cost of the polygon it runs in; -1 when
// two neighbours in it are not linked.
float SearchCost(const MeshLinks& links, const dtPolyRef* path, int count, const float* start,
                 const float* end);

// The least key first. A binary heap whose sifting picks the lesser child by arithmetic rather
// than a branch: which child is less is a coin toss the processor cannot learn.
class KeyHeap {
 public:
  void Clear(size_t room) {
    keys_.clear();
    keys_.reserve(room);
  }
  bool Empty() const { return keys_.empty(); }
  uint64_t Top() const { return keys_[0]; }
  void Push(uint64_t key) {
    size_t i = keys_.size();
    keys_.push_back(key);
    while (i > 0 && keys_[(i - 1) / 2] > key) {
      keys_[i] = keys_[(i - 1) / 2];
      i = (i - 1) / 2;
    }
    keys_[i] = key;
  }
  uint64_t Pop() {
    const uint64_t top = keys_[0];
    const uint64_t last = keys_.back();
    keys_.pop_back();
    const size_t n = keys_.size();
    if (n == 0) return top;
    // Down to the bottom along the lesser children, then back up to where `last` belongs.
    size_t i = 0;
    for (size_t c = 1; c < n; c = 2 * i + 1) {
      c += static_cast<size_t>(c + 1 < n) & static_cast<size_t>(keys_[c + (c + 1 < n)] < keys_[c]);
      keys_[i] = keys_[c];
      i = c;
    }
    while (i > 0 && keys_[(i - 1) / 2] > last) {
      keys_[i] = keys_[(i - 1) / 2];
      i = (i - 1) / 2;
    }
    keys_[i] = last;
    return top;
  }

 private:
  std::vector<uint64_t> keys_;
};

// Every way to one destination, found outward from it in order of cost as far as the routes asked
// for so far need.
class PathTree {
 public:
  void Plant(const MeshLinks& links, dtPolyRef endRef, const float* end);
  // The corridor from startRef (the agent at start) to the destination, start first, as Detour's
  // path search writes it (cut at maxPath); 0 when the destination cannot be reached from there.
  // The same as the whole tree gives.
  int Route(const MeshLinks& links, dtPolyRef startRef, const float* start, dtPolyRef* path,
            int maxPath);
  // Grows the tree over everything that reaches the destination.
  void GrowWhole(const MeshLinks& links) { GrowFor(links, 0, -1, nullptr); }

 private:
  void Push(float cost, int s);
  float LeastOpen() const;
  // The cheapest way out of a start polygon (its links from firstLink on) into the tree as grown
  // so far, and its cost; -1 for none.
  int WayOut(const MeshLinks& links, int firstLink, const float* start, float& best) const;
  // Grows the tree as far as the way out of startRef needs to be final; that way out.
  int GrowFor(const MeshLinks& links, dtPolyRef startRef, int firstLink, const float* start);

  dtPolyRef endRef_ = 0;
  std::vector<float> cost_;  // from each link's middle to the destination
  std::vector<int> on_;      // the next link toward the destination; -1 past the last
  KeyHeap open_;
};

class SharedSearches {
 public:
  // Forgets every destination (a new mesh or none).
  void Reset(const dtNavMesh* mesh, const dtQueryFilter* filter);
  // As q.findPath from startRef at start to endRef at end; the second request for the same
  // destination grows its tree, and every request for it after that walks the tree.
  dtStatus FindPath(const dtNavMeshQuery& q, dtPolyRef startRef, dtPolyRef endRef,
                    const float* start, const float* end, dtPolyRef* path, int* count, int maxPath);
  // As q.findNearestPoly, remembering the answers for the last few points asked for. Given the
  // mesh's shapes and column index, searched as NearestPolygon does.
  dtStatus FindNearest(const dtNavMeshQuery& q, const float* p, const float* extents,
                       dtPolyRef* ref, float* nearest, PolygonShapes* shapes = nullptr,
                       const ColumnIndex* columns = nullptr);
  // Grows the whole tree of a destination ahead of its requests (many agents will head there):
  // from its second request on, paths to it are a walk up a finished tree. The first request
  // still searches alone, as without, so the paths are the same.
  void Prepare(dtPolyRef endRef, const float* end);
  int treesGrown() const { return treesGrown_; }
  int treesPrepared() const { return treesPrepared_; }
  // The mesh's links (built at the first shared search or at this call); null without a mesh or
  // where searches are not shared.
  const MeshLinks* Links();

 private:
  struct Destination {
    dtPolyRef endRef = 0;
    float end[3] = {};
    int requests = 0;
    uint64_t lastUse = 0;
    bool planted = false;  // the tree has started (at the second request, or prepared)
    PathTree tree;
  };
  struct Nearest {
    float p[3], extents[3], nearest[3];
    dtPolyRef ref;
    uint64_t lastUse;
  };
  Destination& Find(dtPolyRef endRef, const float* end);

  const dtNavMesh* mesh_ = nullptr;
  const dtQueryFilter* filter_ = nullptr;
  MeshLinks links_;
  bool linksBuilt_ = false, linksUsable_ = false;
  std::vector<Destination> destinations_;
  std::vector<Nearest> nearest_;
  uint64_t clock_ = 0;
  int treesGrown_ = 0;
  int treesPrepared_ = 0;
};

}  // namespace plat::nav::detail
