/*
 * Turns shape names and model files into GL buffers and keeps them in two maps, so each is built
 * at its first request and looked up after that. A shape goes from BuildMesh, which fills vertices
 * and indices in memory, through Upload, which also measures its bounds. A model file goes through
 * the loader, then has its primitives and images uploaded one by one. GL is called at first use
 * and in the destructor, so the context must be current at both times. What is handed out stays
 * valid while the cache lives, because map nodes do not move.
 */
#include "platform/window/meshes.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/log/log.h"

namespace plat::window {
namespace {

// The header keeps GL out of its includers; the names must still be GL's own types.
static_assert(std::is_same_v<GLuint, unsigned> && std::is_same_v<GLsizei, int>);

// Eight packed floats, 32 bytes. Upload's byte offsets (12 for the normal, 24 for the uv) rely on
// this order, so a field moved here must be moved there too.
struct Vertex {
  float px, py, pz, nx, ny, nz, u, v;
};

// c is the centre, a and b are half edges, so {0.5, 0, 0} gives a side of length 1. The corners
// turn counterclockwise seen from the side a x b points to; n is only stored for lighting, so the
// caller must order a and b to agree with it.
void AddQuad(std::vector<Vertex>& v, std::vector<uint32_t>& idx, Vec3 c, Vec3 a, Vec3 b, Vec3 n) {
  // Indices count from the vertices already in v, so several quads can share one pair of arrays:
  // the second quad starts at 4.
  uint32_t base = static_cast<uint32_t>(v.size());
  Vec3 p[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
  float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    v.push_back({p[i].x, p[i].y, p[i].z, n.x, n.y, n.z, uv[i][0], uv[i][1]});
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
}

void BuildMesh(const std::string& kind, std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  if (kind == "plane") {
    AddQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
    return;
  }
  if (kind == "sphere" || kind == "capsule" || kind == "cylinder") {
    // A grid of 17 by 25 vertices. The last column repeats the first one's positions with u = 1
    // instead of 0; sharing them would squeeze the whole texture backwards into the last segment.
    const int rings = 16, segs = 24;
    bool capsule = kind == "capsule", cylinder = kind == "cylinder";
    for (int r = 0; r <= rings; ++r) {
      float phi = 3.14159265f * static_cast<float>(r) / rings;
      for (int s = 0; s <= segs; ++s) {
        float th = 2 * 3.14159265f * static_cast<float>(s) / segs;
        Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
        Vec3 p = n * 0.5f;
        // The halves of a sphere of radius 0.5 are pushed apart by 0.5 each, so the capsule runs
        // from y = -1 to y = 1. The triangles between the two middle rings stretch to become its
        // side.
        if (capsule) p.y += n.y > 0 ? 0.5f : -0.5f;
        if (cylinder) {
          // The max keeps the division finite at the poles, where sin(phi) is about 0.
          p = {n.x * 0.5f / std::max(std::sin(phi), 1e-3f) * std::sin(phi), n.y > 0 ? 1.0f : -1.0f,
               n.z * 0.5f / std::max(std::sin(phi), 1e-3f) * std::sin(phi)};
          n = {n.x, 0, n.z};
          if (r == 0 || r == rings) n = {0, p.y, 0};
        }
        v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, static_cast<float>(s) / segs,
                     static_cast<float>(r) / rings});
      }
    }
    // The grid folds at the poles, and a cylinder's rings meet at its rims: triangles without
    // area there draw nothing and are left out.
    auto flat = [&](uint32_t i, uint32_t j, uint32_t k) {
      Vec3 p0{v[i].px, v[i].py, v[i].pz}, p1{v[j].px, v[j].py, v[j].pz},
          p2{v[k].px, v[k].py, v[k].pz};
      // The cross product's length is twice the area, so the limit of 1e-12 on its square stands
      // for an area of 5e-7. At the top a and a + 1 coincide and the first triangle goes; at the
      // bottom b and b + 1 do, and the second goes.
      return Cross(p1 - p0, p2 - p0).LengthSquared() < 1e-12f;
    };
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segs; ++s) {
        // b lies one ring below a: for r = 1, s = 2, a is 27 and b is 52.
        uint32_t a = static_cast<uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
        // Wound as the cube's faces are, so one cull setting keeps every outside.
        if (!flat(a, b, a + 1)) idx.insert(idx.end(), {a, a + 1, b});
        if (!flat(a + 1, b, b + 1)) idx.insert(idx.end(), {a + 1, b + 1, b});
      }
    return;
  }
  // Cube (also the fallback for an unknown name).
  Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Six faces with four vertices each, not eight shared corners, because each face needs its own
  // normal and uv.
  for (int i = 0; i < 3; ++i)
    for (float sgn : {1.0f, -1.0f}) {
      Vec3 n = axes[i] * sgn;
      Vec3 a = axes[(i + 1) % 3] * 0.5f, b = axes[(i + 2) % 3] * 0.5f;
      // Swapping the half edges reverses the turn, so a x b still points along n: for -x they
      // become z and y, and z x y is -x.
      if (sgn < 0) std::swap(a, b);
      AddQuad(v, idx, n * 0.5f, a, b, n);
    }
}

// The sphere around the box that holds the vertices.
void Bound(const std::vector<Vertex>& v, GpuMesh& m) {
  // An empty mesh keeps the default centre and a radius of 0.
  if (v.empty()) return;
  Vec3 lo{v[0].px, v[0].py, v[0].pz}, hi = lo;
  for (const Vertex& x : v) {
    lo = {std::min(lo.x, x.px), std::min(lo.y, x.py), std::min(lo.z, x.pz)};
    hi = {std::max(hi.x, x.px), std::max(hi.y, x.py), std::max(hi.z, x.pz)};
  }
  // The box's middle is not always the tightest centre, but the sphere still holds every vertex.
  // The cube gets a radius of about 0.866, half its diagonal.
  m.boundsCenter = (lo + hi) * 0.5f;
  for (const Vertex& x : v)
    m.boundsRadius = std::max(m.boundsRadius, Distance(Vec3{x.px, x.py, x.pz}, m.boundsCenter));
}

GpuMesh Upload(const std::vector<Vertex>& v, const std::vector<uint32_t>& idx) {
  GpuMesh m;
  Bound(v, m);
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  // The vertex array remembers this binding, so it must be made while m.vao is bound; drawing then
  // needs only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
  // Unbound so that a later element buffer binding cannot replace the one recorded in this mesh.
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

void Release(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
  glDeleteVertexArrays(1, &m.vao);
}

// Model vertices: position, normal, uv as for the primitives; colour (3), joints (4) and
// weights (5) for the skinning shader.
GpuMesh UploadModel(const render::ModelPrimitive& p) {
  using V = render::ModelVertex;
  // Bound is not called here, so boundsCenter and boundsRadius keep their defaults.
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(V)),
               p.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.indices.size() * 4),
               p.indices.data(), GL_STATIC_DRAW);
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  for (GLuint a : {0u, 1u, 2u, 3u, 4u, 5u}) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, px)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, nx)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, u)));
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), at(offsetof(V, color)));
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, sizeof(V), at(offsetof(V, joints)));
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(V), at(offsetof(V, weights)));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(p.indices.size());
  return m;
}

// glTF's first image row is its top, and its texture coordinates start there too, so the rows
// go up as they are (no flip, unlike the pictures).
GLuint UploadImage(const render::ModelImage& image, const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 asks for RGBA whatever the file holds, which matches the GL_RGBA upload below; n
  // receives the file's own channel count.
  unsigned char* px = stbi_load_from_memory(image.encoded.data(),
                                            static_cast<int>(image.encoded.size()), &w, &h, &n, 4);
  if (!px) {
    log::EngineError("model " + path + ": a texture cannot be decoded; drawn without it");
    // 0 is never a real texture name. The caller stores it all the same, so textures keeps the
    // same indices as the file's images.
    return 0;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The mipmap filter set next needs the full chain of levels; without it the texture would be
  // incomplete and sample as black.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  stbi_image_free(px);
  return tex;
}

}  // namespace

const GpuMesh& MeshCache::Get(const std::string& kind) {
  auto it = meshes_.find(kind);
  if (it != meshes_.end()) return it->second;
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  BuildMesh(kind, v, idx);
  // Stored under the name asked for, so two unknown names get a cube each.
  GpuMesh& m = meshes_[kind] = Upload(v, idx);
  m.closed = kind != "plane";  // a plane shows from both sides
  return m;
}

const GpuModel* MeshCache::Model(const std::string& path) {
  auto it = models_.find(path);
  if (it == models_.end()) {
    GpuModel gpu;
    gpu.data = render::LoadModel(path);
    if (gpu.data) {
      for (const render::ModelPrimitive& p : gpu.data->primitives)
        gpu.primitives.push_back(UploadModel(p));
      for (const render::ModelImage& image : gpu.data->images)
        gpu.textures.push_back(UploadImage(image, path));
      // The GPU holds them now: one copy, not two.
      render::ReleaseGeometry(gpu.data);
    }
    // A failed load is stored too, with null data, so the file is not read again at every call.
    it = models_.emplace(path, std::move(gpu)).first;
  }
  return it->second.data ? &it->second : nullptr;
}

// Textures stored as 0 need no check, since glDeleteTextures ignores that name.
MeshCache::~MeshCache() {
  for (auto& [path, model] : models_) {
    for (GpuMesh& m : model.primitives) Release(m);
    if (!model.textures.empty())
      glDeleteTextures(static_cast<GLsizei>(model.textures.size()), model.textures.data());
  }
  for (auto& [kind, m] : meshes_) Release(m);
}

const GpuMesh& MeshCache::Quad() {
  // Shares the cache key "quad" with the primitives, as it always has.
  static const std::string kQuad = "quad";
  auto it = meshes_.find(kQuad);
  if (it != meshes_.end()) return it->second;
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  AddQuad(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  GpuMesh& m = meshes_[kQuad] = Upload(v, idx);
  // Here a x b is +z while the normal is -z, the reverse of a cube face, so culling it like a
  // solid would drop the side its normal faces.
  m.closed = false;
  return m;
}

}  // namespace plat::window
