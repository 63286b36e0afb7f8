/*
 * Copies polygons' corners and surface triangles out of the navmesh on first request, then answers
 * inside and height queries from those copies. Reset numbers the mesh's polygons, and Find turns a
 * reference into that number, looks in the base store if there is one, and copies only what
 * neither store has. HandOn later makes the base hold the copies collected here.
 */
#include <DetourCommon.h>

#include <cmath>

#include "platform/nav/shapes_internal.h"

namespace plat::nav::detail {

namespace {

// As Detour's dtClosestHeightPointTriangle.
bool HeightInTriangle(const float* p, const float* a, const float* b, const float* c, float& h) {
  constexpr float kEpsilon = 1e-6f;
  float v0[3], v1[3], v2[3];
  dtVsub(v0, c, a);
  dtVsub(v1, b, a);
  dtVsub(v2, p, a);
  float denom = v0[0] * v1[2] - v0[2] * v1[0];
  // Twice the triangle's signed area in the xz plane; near zero there is no height to interpolate,
  // and h stays untouched.
  if (std::fabs(denom) < kEpsilon) return false;
  float u = v1[2] * v2[0] - v1[0] * v2[2];
  float v = v0[0] * v2[2] - v0[2] * v2[0];
  // Flipping all three signs lets either winding pass the same test. With a=(0,0,0), b=(1,2,0),
  // c=(0,4,1) and p at x=0.25, z=0.5, denom -1, u -0.5 and v -0.25 become 1, 0.5 and 0.25, so h =
  // 4*0.5 + 2*0.25 = 2.5.
  if (denom < 0) {
    denom = -denom;
    u = -u;
    v = -v;
  }
  if (u >= 0.0f && v >= 0.0f && (u + v) <= denom) {
    h = a[1] + (v0[1] * u + v1[1] * v) / denom;
    return true;
  }
  return false;
}

}  // namespace

// A base must be laid out for the same mesh, because Find uses this store's index in the base's
// place_ as well.
void PolygonShapes::Reset(const dtNavMesh* mesh, const PolygonShapes* base) {
  mesh_ = mesh;
  base_ = base;
  tiles_.clear();
  shapes_.clear();
  tris_.clear();
  copied_.clear();
  size_t polys = 0;
  for (int i = 0; mesh && i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    Tile t;
    // Tiles of 3 and 5 polygons start at 0 and 3, so polygon 2 of the second has index 5.
    t.first = polys;
    if (tile && tile->header) {
      t.salt = tile->salt;
      t.polys = static_cast<unsigned>(tile->header->polyCount);
    }
    polys += t.polys;
    tiles_.push_back(t);
  }
  place_.assign(polys, -1);
}

long PolygonShapes::Index(dtPolyRef ref) const {
  if (!mesh_) return -1;
  unsigned salt = 0, it = 0, ip = 0;
  mesh_->decodePolyId(ref, salt, it, ip);
  // The salt noted at Reset turns away references to a tile that has since been replaced.
  if (it >= tiles_.size() || ip >= tiles_[it].polys || salt != tiles_[it].salt) return -1;
  return static_cast<long>(tiles_[it].first + ip);
}

const PolygonShapes::Shape* PolygonShapes::Find(dtPolyRef ref) {
  const long index = Index(ref);
  if (index < 0) return nullptr;
  if (base_) {
    const int known = base_->place_[static_cast<size_t>(index)];
    if (known >= 0) {
      const Shape& s = base_->shapes_[static_cast<size_t>(known)];
      return s.count ? &s : nullptr;
    }
  }
  int& place = place_[static_cast<size_t>(index)];
  if (place < 0) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return nullptr;
    Shape s;
    // firstTri counts into the owner's tris_, so Height must read there even when the shape came
    // from the base.
    s.owner = this;
    if (poly->getType() == DT_POLYTYPE_GROUND) {
      s.count = poly->vertCount;
      for (int i = 0; i < s.count; ++i) dtVcopy(&s.verts[i * 3], &tile->verts[poly->verts[i] * 3]);
      // The surface triangles in Detour's order, their corners resolved.
      const dtPolyDetail& pd = tile->detailMeshes[static_cast<size_t>(poly - tile->polys)];
      s.firstTri = tris_.size();
      s.tris = pd.triCount;
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = t[k] < poly->vertCount
                               ? &tile->verts[poly->verts[t[k]] * 3]
                               : &tile->detailVerts[(pd.vertBase + (t[k] - poly->vertCount)) * 3];
          tris_.insert(tris_.end(), v, v + 3);
        }
      }
    }
    // Polygons other than ground ones are stored too, with count 0, so later calls return null
    // without asking the mesh again.
    place = static_cast<int>(shapes_.size());
    shapes_.push_back(s);
    if (base_) copied_.push_back(ref);
  }
  const Shape& s = shapes_[static_cast<size_t>(place)];
  return s.count ? &s : nullptr;
}

void PolygonShapes::HandOn(PolygonShapes& base) {
  if (copied_.empty()) return;
  // The base copies them from the mesh itself: the same copies.
  for (dtPolyRef ref : copied_) {
    base.Find(ref);
    // Back to -1 before shapes_ is cleared, or the slot would point at a shape that is gone.
    place_[static_cast<size_t>(Index(ref))] = -1;
  }
  copied_.clear();
  shapes_.clear();
  tris_.clear();
}

bool PolygonShapes::Inside(const Shape& shape, const float* pos) {
  bool inside = false;
  for (int i = 0, j = shape.count - 1; i < shape.count; j = i++) {
    const float* vi = &shape.verts[i * 3];
    const float* vj = &shape.verts[j * 3];
    // An edge level with pos in z fails the first test, so the division never meets a zero.
    if (((vi[2] > pos[2]) != (vj[2] > pos[2])) &&
        (pos[0] < (vj[0] - vi[0]) * (pos[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
      inside = !inside;
  }
  return inside;
}

bool PolygonShapes::Height(const Shape& shape, const float* pos, float& height) const {
  const float* t = shape.owner->tris_.data() + shape.firstTri;
  for (int j = 0; j < shape.tris; ++j, t += 9)
    if (HeightInTriangle(pos, t, t + 3, t + 6, height)) return true;
  return false;
}

dtStatus PolygonShapes::ClosestOnBoundary(const dtNavMeshQuery& query, dtPolyRef ref,
                                          const float* pos, float* closest) {
  const Shape* shape = Find(ref);
  if (shape && dtVisfinite(pos) && Inside(*shape, pos)) {
    // The point is returned with its own y, not moved onto the surface.
    dtVcopy(closest, pos);
    return DT_SUCCESS;
  }
  return query.closestPointOnPolyBoundary(ref, pos, closest);
}

}  // namespace plat::nav::detail
