/*
 * Turns a corridor's polygon path into the few corners an agent steers by. Find clamps the target
 * to the last polygon, has StraightPath pull the string, then drops the corners the agent already
 * stands on. StraightPath takes its crossings from PortalOf, which looks in the base's table, then
 * its own, and asks the mesh last. At the first corner TakeRest tries to copy the remainder from
 * an earlier identical walk; failing that, the walk goes on and Keep records it. Reset must come
 * before Find, and HandOn writes to the base, so no thread may be reading the base then.
 */
#include <DetourCommon.h>

#include <algorithm>
#include <cstring>

#include "platform/nav/boundary_internal.h"
#include "platform/nav/corners_internal.h"

namespace plat::nav::detail {

namespace {

constexpr float kMinCornerDistance = 0.01f;  // corners nearer the position than this are passed

// Adds a point to the straight path (or retags the last one when it is the same point); false
// once the path is full or has its end.
bool Append(const float* pos, unsigned char flag, dtPolyRef ref, float* verts, unsigned char* flags,
            dtPolyRef* polys, int& count, int maxCount) {
  // dtVequal allows a tiny tolerance, so a merged point keeps the position stored first and only
  // its flag and polygon change. No slot is used, which is why this succeeds without looking at
  // maxCount.
  if (count > 0 && dtVequal(&verts[(count - 1) * 3], pos)) {
    flags[count - 1] = flag;
    polys[count - 1] = ref;
    return true;
  }
  dtVcopy(&verts[count * 3], pos);
  flags[count] = flag;
  polys[count] = ref;
  ++count;
  // After false the caller must not add a new point: with maxCount 1 the start alone fills the
  // list.
  return count < maxCount && flag != DT_STRAIGHTPATH_END;
}

// A zero ref marks the path's end, because StraightPath passes 0 as the next polygon once there is
// none.
unsigned char CornerFlag(dtPolyRef ref, unsigned char type) {
  if (!ref) return DT_STRAIGHTPATH_END;
  return type == DT_POLYTYPE_OFFMESH_CONNECTION ? DT_STRAIGHTPATH_OFFMESH_CONNECTION : 0;
}

// Needs count of at least 1. The last corner is recorded beside the apex because Append may have
// merged the two and kept the older position.
CornerFinder::Turn MakeTurn(const float* apex, int at, const float* verts,
                            const unsigned char* flags, const dtPolyRef* polys, int count) {
  const float* last = &verts[(count - 1) * 3];
  return {{apex[0], apex[1], apex[2]},
          at,
          count,
          {last[0], last[1], last[2]},
          flags[count - 1],
          polys[count - 1]};
}

// Slots are picked from the low bits, while a portal's key holds `from` in the high half; the
// shifts bring the high bits down so that both polygons affect the slot.
uint64_t Mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

// The crossing between two linked polygons, as Detour's portal points: the shared edge (a
// connection's end point), cut to the link's part of it at a tile seam. False when not linked.
bool PortalPoints(const dtNavMesh& mesh, dtPolyRef from, dtPolyRef to, float* left, float* right,
                  unsigned char& toType) {
  const dtMeshTile *fromTile = nullptr, *toTile = nullptr;
  const dtPoly *fromPoly = nullptr, *toPoly = nullptr;
  // The checked lookup refuses a stale or out-of-range reference, so such a pair counts as not
  // linked.
  if (dtStatusFailed(mesh.getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
      dtStatusFailed(mesh.getTileAndPolyByRef(to, &toTile, &toPoly)))
    return false;
  toType = toPoly->getType();
  if (!LinkCrossing(fromTile, fromPoly, toTile, toPoly, from, to, left, right)) return false;
  return true;
}

}  // namespace

// The kept walks go along with the portals, since both hold polygon references and points of the
// old mesh. The portal table stays without slots until the first AddPortal.
void CornerFinder::Reset(const dtNavMeshQuery* query, PolygonShapes* shapes,
                         const CornerFinder* base) {
  query_ = query;
  shapes_ = shapes;
  base_ = base;
  portals_.clear();
  portalCount_ = 0;
  shared_.clear();
}

// Only picks a slot by hashing the turn, the end and the next polygon; nothing is compared here,
// so Resume must check what the slot holds. The table size must be a power of two for the mask.
CornerFinder::Rest* CornerFinder::Shared(const Turn& turn, const float* end, const dtPolyRef* path,
                                         int pathSize) {
  constexpr size_t kSharedWalks = 512;
  if (shared_.empty()) shared_.resize(kSharedWalks);
  uint32_t bits[7];
  std::memcpy(bits, turn.apex, sizeof(float) * 3);
  std::memcpy(bits + 3, end, sizeof(float) * 3);
  bits[6] = turn.at + 1 < pathSize ? path[turn.at + 1] : 0;
  uint64_t key = static_cast<uint64_t>(turn.count);
  for (uint32_t b : bits) key = Mix(key ^ b) + b;
  return &shared_[key & (kSharedWalks - 1)];
}

// Sizes go 1024, 2048, 4096 and so on, always powers of two as the masks need. The mask changes
// with the size, so each entry is placed anew, and references to portals handed out earlier no
// longer hold.
void CornerFinder::Grow() {
  std::vector<Portal> old = std::move(portals_);
  portals_.assign(old.empty() ? 1024 : old.size() * 2, Portal{});
  const size_t mask = portals_.size() - 1;
  for (const Portal& p : old) {
    if (!p.key) continue;
    size_t h = Mix(p.key) & mask;
    while (portals_[h].key) h = (h + 1) & mask;
    portals_[h] = p;
  }
}

inline const CornerFinder::Portal* CornerFinder::Known(uint64_t key) const {
  // On an empty table this wraps to the largest size_t; the loop tests for empty before it reads a
  // slot. Otherwise the probe ends at a free slot, as the table is at most half full.
  const size_t mask = portals_.size() - 1;
  for (size_t h = Mix(key) & mask; !portals_.empty() && portals_[h].key; h = (h + 1) & mask)
    if (portals_[h].key == key) return &portals_[h];
  return nullptr;
}

// The portal between two polygons of a path, looked up once for the mesh. The lookup of a known
// one is small enough to sit in the funnel's loop.
inline const CornerFinder::Portal& CornerFinder::PortalOf(dtPolyRef from, dtPolyRef to) {
  // The two directions have separate entries, as left and right depend on which way the edge is
  // crossed. The packing relies on 32-bit polygon references.
  const uint64_t key = (static_cast<uint64_t>(from) << 32) | to;
  if (base_)
    if (const Portal* p = base_->Known(key)) return *p;
  if (const Portal* p = Known(key)) return *p;
  return AddPortal(key, from, to);
}

// Copies only what the base lacks, so no key gets a second slot there.
void CornerFinder::HandOn(CornerFinder& base) {
  if (!portalCount_) return;
  for (const Portal& p : portals_) {
    if (!p.key || base.Known(p.key)) continue;
    if ((base.portalCount_ + 1) * 2 > base.portals_.size()) base.Grow();
    const size_t mask = base.portals_.size() - 1;
    size_t h = Mix(p.key) & mask;
    while (base.portals_[h].key) h = (h + 1) & mask;
    base.portals_[h] = p;
    ++base.portalCount_;
  }
  // Emptied in place: the table keeps its size, so the next round need not grow it again.
  std::fill(portals_.begin(), portals_.end(), Portal{});
  portalCount_ = 0;
}

const CornerFinder::Portal& CornerFinder::AddPortal(uint64_t key, dtPolyRef from, dtPolyRef to) {
  // Keeps the table at most half full: in 1024 slots the 512th portal still fits (1024 > 1024 is
  // false), the 513th doubles the table first. Grow must come before the mask is taken.
  if ((portalCount_ + 1) * 2 > portals_.size()) Grow();
  const size_t mask = portals_.size() - 1;
  size_t h = Mix(key) & mask;
  while (portals_[h].key) h = (h + 1) & mask;
  Portal& p = portals_[h];
  p.key = key;
  p.toType = DT_POLYTYPE_GROUND;
  // A failed lookup is stored too, with ok false, so an unlinked pair is not looked up again
  // before the next Reset.
  p.ok = PortalPoints(*query_->getAttachedNavMesh(), from, to, p.left, p.right, p.toType);
  ++portalCount_;
  return p;
}

// As dtNavMeshQuery::findStraightPath without crossings, for the end point already clamped: the
// funnel from the start through each portal, a corner wherever one side crosses the other.
int CornerFinder::StraightPath(const float* start, bool startInside, const float* end,
                               const dtPolyRef* path, int pathSize, float* verts,
                               unsigned char* flags, dtPolyRef* polys, int maxCount, Rest& rest) {
  int count = 0;
  float apex[3];
  if (startInside)
    dtVcopy(apex, start);  // what Detour's nearest-boundary query gives for a point inside
  else if (dtStatusFailed(shapes_->ClosestOnBoundary(*query_, path[0], start, apex)))
    return 0;
  if (!Append(apex, DT_STRAIGHTPATH_START, path[0], verts, flags, polys, count, maxCount))
    return count;
  // One edge of the funnel: its point, the polygon entered there with its type, and the path index
  // of the portal the point came from, where the walk restarts if the point becomes a corner.
  struct Side {
    float point[3];
    dtPolyRef ref;
    unsigned char type = 0;
    int index = 0;
  };
  Side left{{apex[0], apex[1], apex[2]}, path[0]}, right = left;
  int apexIndex = 0;
  enum Outcome { kKept, kNarrowed, kRestart, kFull };
  // The funnel's `near` side (sign 1: the right, -1: the left) meets the next portal point: the
  // funnel narrows, or the point crosses the far side, whose point becomes the next corner.
  auto meet = [&](Side& near, Side& far, const float* point, float sign, dtPolyRef next,
                  unsigned char type, int i) {
    // The point would widen this side, so the side stays. In (x, z) with the apex at (0, 0) and
    // the right side at (2, 10), a right point (1, 10) gives 1*10 - 2*10 = -10 and goes on; (3,
    // 10) gives 10 and is left out.
    if (!(sign * dtTriArea2D(apex, near.point, point) <= 0.0f)) return kKept;
    // A side still at the apex has no direction yet and takes any point. Otherwise the far side
    // decides: with the left at (-2, 10), right point (1, 10) gives 30 and narrows, while (-3, 10)
    // gives -10, has crossed, and makes (-2, 10) the corner.
    if (dtVequal(apex, near.point) || sign * dtTriArea2D(apex, far.point, point) > 0.0f) {
      near = {{point[0], point[1], point[2]}, next, type, i};
      return kNarrowed;
    }
    dtVcopy(apex, far.point);
    apexIndex = far.index;
    if (!Append(apex, CornerFlag(far.ref, far.type), far.ref, verts, flags, polys, count, maxCount))
      return kFull;
    // Both sides collapse onto the new apex, so the next portal sets them afresh.
    dtVcopy(near.point, apex);
    dtVcopy(far.point, apex);
    near.index = far.index = apexIndex;
    return kRestart;
  };
  Turn turn;      // count 0 until the first corner is found
  int reach = 0;  // the farthest the walk on from it has gone
  int i = 0;
  for (; pathSize > 1 && i < pathSize; ++i) {
    // A restart moves i back, so the maximum is kept: Keep must cover each polygon the walk has
    // looked at.
    reach = std::max(reach, i);
    // In the last polygon both sides meet the end itself, a portal of no width, which brings out
    // any corner still hidden before it.
    const float *leftPoint = end, *rightPoint = end;
    unsigned char toType = DT_POLYTYPE_GROUND;
    if (i + 1 < pathSize) {
      const Portal& p = PortalOf(path[i], path[i + 1]);
      if (!p.ok) {
        // Not linked: the path so far, ending where it can in polygon i.
        float last[3];
        if (dtStatusSucceed(shapes_->ClosestOnBoundary(*query_, path[i], end, last)))
          Append(last, 0, path[i], verts, flags, polys, count, maxCount);
        break;
      }
      // These point into the portal table and hold only until the next PortalOf, which may grow
      // it; Side copies the points it keeps.
      leftPoint = p.left;
      rightPoint = p.right;
      toType = p.toType;
      float t;
      // A start lying on the first portal would see its two ends in opposite directions, which
      // makes no usable funnel, so the walk begins with the next portal.
      if (i == 0 && DistanceToSegmentSquared(apex, leftPoint, rightPoint, t) < dtSqr(0.001f))
        continue;
    }
    const dtPolyRef next = (i + 1 < pathSize) ? path[i + 1] : 0;
    Outcome o = meet(right, left, rightPoint, 1.0f, next, toType, i);
    if (o == kKept || o == kNarrowed) o = meet(left, right, leftPoint, -1.0f, next, toType, i);
    if (o == kFull) break;
    // Only the first corner is a turn. What was read before it no longer matters, as the walk on
    // reads everything after the corner again; hence reach starts over below.
    if (o == kRestart && !turn.count) {
      turn = MakeTurn(apex, apexIndex, verts, flags, polys, count);
      if (TakeRest(rest, turn, end, path, pathSize, verts, flags, polys, count, maxCount))
        return count;
      reach = apexIndex;
    }
    // The loop's increment then goes on with the portal after the corner's own.
    if (o == kRestart) i = apexIndex;
  }
  // A full list or a missing link breaks out with i still below pathSize, so the end is not
  // written past maxCount or after a broken path.
  if (pathSize <= 1 || i >= pathSize)  // not stopped short
    Append(end, DT_STRAIGHTPATH_END, 0, verts, flags, polys, count, maxCount);
  if (turn.count)
    Keep(rest, turn, end, path, pathSize, reach, verts, flags, polys, count, maxCount);
  return count;
}

// The agent's own walk is tried first; a hit in the shared table is copied to the agent, since
// another turn may take that slot later.
bool CornerFinder::TakeRest(Rest& rest, const Turn& turn, const float* end, const dtPolyRef* path,
                            int pathSize, float* verts, unsigned char* flags, dtPolyRef* polys,
                            int& count, int maxCount) {
  if (Resume(rest, turn, end, path, pathSize, verts, flags, polys, count, maxCount)) return true;
  const Rest& shared = *Shared(turn, end, path, pathSize);
  if (!Resume(shared, turn, end, path, pathSize, verts, flags, polys, count, maxCount))
    return false;
  rest = shared;
  return true;
}

bool CornerFinder::Resume(const Rest& rest, const Turn& turn, const float* end,
                          const dtPolyRef* path, int pathSize, float* verts, unsigned char* flags,
                          dtPolyRef* polys, int& count, int maxCount) {
  const Turn& was = rest.turn;
  // Floats are compared bit by bit, so a hit gives exactly what the walk would. turn.at may
  // differ: polygons already passed drop off the front of the path, and a corner once at 5 may now
  // be at 4.
  if (!was.count || was.count != turn.count || rest.maxCount != maxCount ||
      std::memcmp(was.apex, turn.apex, sizeof was.apex) != 0 ||
      std::memcmp(was.last, turn.last, sizeof was.last) != 0 || was.lastFlag != turn.lastFlag ||
      was.lastPoly != turn.lastPoly || std::memcmp(rest.end, end, sizeof rest.end) != 0)
    return false;
  const int last = turn.at + rest.polygons;
  // A walk that reached the end fits only a path ending at the same polygon; one that stopped
  // earlier allows further polygons behind those it read.
  if (last > pathSize - 1 || (rest.toEnd && last != pathSize - 1) ||
      std::memcmp(rest.path, path + turn.at + 1, sizeof(dtPolyRef) * rest.polygons) != 0)
    return false;
  // The turn's last corner is copied too, as the walk may have retagged it: with turn.count 2 and
  // finalCount 4, from is 1 and slots 1 to 3 are written.
  const size_t from = static_cast<size_t>(turn.count - 1);
  const size_t n = static_cast<size_t>(rest.finalCount) - from;
  std::memcpy(verts + from * 3, rest.verts, sizeof(float) * 3 * n);
  std::memcpy(flags + from, rest.flags, n);
  std::memcpy(polys + from, rest.polys, sizeof(dtPolyRef) * n);
  count = rest.finalCount;
  return true;
}

void CornerFinder::Keep(Rest& rest, const Turn& turn, const float* end, const dtPolyRef* path,
                        int pathSize, int reach, const float* verts, const unsigned char* flags,
                        const dtPolyRef* polys, int count, int maxCount) {
  const int from = turn.count - 1;
  // The portal out of path[reach] also reads the polygon after it: with 10 polygons, reach 6 gives
  // 7, and reach 9 stays at 9.
  const int last = std::min(reach + 1, pathSize - 1);  // the last polygon read
  // Cleared first, so a walk too long to keep leaves an empty record, both here and in the shared
  // slot it is copied to.
  rest.turn.count = 0;
  if (last - turn.at <= Rest::kMaxPolygons && count - from <= Rest::kMaxCorners) {
    rest.turn = turn;
    dtVcopy(rest.end, end);
    rest.maxCount = maxCount;
    rest.finalCount = count;
    rest.polygons = last - turn.at;
    rest.toEnd = reach == pathSize - 1;
    std::copy_n(path + turn.at + 1, rest.polygons, rest.path);
    const auto n = static_cast<size_t>(count - from);
    std::memcpy(rest.verts, verts + from * 3, sizeof(float) * 3 * n);
    std::memcpy(rest.flags, flags + from, n);
    std::memcpy(rest.polys, polys + from, sizeof(dtPolyRef) * n);
  }
  *Shared(turn, end, path, pathSize) = rest;
}

int CornerFinder::Find(const Corridor& corridor, End& end, float* verts, unsigned char* flags,
                       dtPolyRef* polys, int maxCorners) {
  const dtPolyRef* path = corridor.getPath();
  const int n = corridor.getPathCount();
  const float* pos = corridor.getPos();
  const float* target = corridor.getTarget();
  if (n <= 0 || !path[0] || !dtVisfinite(pos) || !dtVisfinite(target) || maxCorners <= 0) return 0;
  // The clamped end is worked out again only when the last polygon or the target's bits change.
  if (end.ref != path[n - 1] || std::memcmp(end.target, target, sizeof end.target) != 0) {
    if (dtStatusFailed(shapes_->ClosestOnBoundary(*query_, path[n - 1], target, end.clamped))) {
      // Forgets the polygon so that the next call tries the clamp again.
      end.ref = 0;
      return 0;
    }
    end.ref = path[n - 1];
    dtVcopy(end.target, target);
  }
  int count = StraightPath(pos, corridor.posInsideFirst(), end.clamped, path, n, verts, flags,
                           polys, maxCorners, end.rest);
  // Corners at the position itself are passed already.
  while (count && !(flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
         dtVdist2DSqr(&verts[0], pos) <= dtSqr(kMinCornerDistance)) {
    // Shifts the three lists together. The start is normally dropped here, which is why at most
    // maxCorners - 1 corners remain; a connection's corner stays however near, so the caller still
    // sees its flag.
    --count;
    std::memmove(flags, flags + 1, sizeof(unsigned char) * static_cast<size_t>(count));
    std::memmove(polys, polys + 1, sizeof(dtPolyRef) * static_cast<size_t>(count));
    std::memmove(verts, verts + 3, sizeof(float) * 3 * static_cast<size_t>(count));
  }
  // Corners behind a connection are of no use until it is crossed, so the list ends with the
  // connection.
  for (int i = 0; i < count; ++i)
    if (flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) return i + 1;
  return count;
}

}  // namespace plat::nav::detail
