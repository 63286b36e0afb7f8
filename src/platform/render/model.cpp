/*
 * Reads .glb models into ModelData and caches them by full path. LoadModel hands the file's bytes
 * to ReadGlb, which parses and checks them with cgltf and then runs a Reader over the result. The
 * Reader takes nodes, materials, skin, meshes and clips in turn, because later steps use the node
 * indices and joints of earlier ones, and mirrors x as it goes. A failed read leaves the output
 * empty; when there is an error text, LoadModel logs it and caches a null model.
 */
#include "platform/render/model.h"

#include <cgltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/assets.h"
#include "platform/log/log.h"
#include "platform/render/model_pose.h"

namespace plat::render {

// Scales first, then rotates, then moves: with no rotation, scale (2, 1, 1) and translation (5, 0,
// 0), the point (1, 0, 0) lands on (7, 0, 0). Storage is by column, so the translation sits in
// m[12] to m[14]. A quaternion that is not of unit length would distort the result.
Mat4 Mat4::FromTrs(Vec3 t, Quat r, Vec3 s) {
  // The rotation matrix of a unit quaternion, its columns scaled.
  float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
  float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z, wx = r.w * r.x, wy = r.w * r.y,
        wz = r.w * r.z;
  Mat4 out;
  out.m = {(1 - 2 * (yy + zz)) * s.x,
           2 * (xy + wz) * s.x,
           2 * (xz - wy) * s.x,
           0,
           2 * (xy - wz) * s.y,
           (1 - 2 * (xx + zz)) * s.y,
           2 * (yz + wx) * s.y,
           0,
           2 * (xz + wy) * s.z,
           2 * (yz - wx) * s.z,
           (1 - 2 * (xx + yy)) * s.z,
           0,
           t.x,
           t.y,
           t.z,
           1};
  return out;
}

// Treats p as a position, so the translation column is added; the bottom row is taken to be 0, 0,
// 0, 1 and not read.
Vec3 Mat4::Point(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// The right-hand matrix acts first: for matrices like those of FromTrs, (a * b).Point(p) equals
// a.Point(b.Point(p)).
Mat4 operator*(const Mat4& a, const Mat4& b) {
  // Each column of the product is a sum of a's columns: four-wide arithmetic the compiler
  // vectorises.
  Mat4 r;
  for (size_t c = 0; c < 4; ++c) {
    const float* bc = &b.m[c * 4];
    float* rc = &r.m[c * 4];
    for (size_t row = 0; row < 4; ++row)
      rc[row] =
          a.m[row] * bc[0] + a.m[4 + row] * bc[1] + a.m[8 + row] * bc[2] + a.m[12 + row] * bc[3];
  }
  return r;
}

// The first clip wins when names repeat; -1 means there is none.
int ModelData::FindClip(const std::string& name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

// Counts how many triangle sides lie on each edge and calls the surface closed when every count is
// even. A cube's edges each have two, while a lone triangle has three edges with one each. Indices
// must be within the vertices; an empty mesh counts as closed.
bool IsClosedSurface(const std::vector<ModelVertex>& vertices,
                     const std::vector<uint32_t>& indices) {
  std::map<std::array<float, 3>, uint32_t> places;
  std::vector<uint32_t> place(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const ModelVertex& v = vertices[i];
    // Vertices split by differing normals or texture coordinates share one place, or every such
    // seam would look like an open edge. The match is exact, with 0 and -0 equal. A new position
    // gets the next free number. Coordinates that are not numbers would break the map's order;
    // Floats refuses them beforehand.
    place[i] =
        places.try_emplace({v.px, v.py, v.pz}, static_cast<uint32_t>(places.size())).first->second;
  }
  std::unordered_map<uint64_t, int> uses;  // by edge, its two places in order
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    for (size_t k = 0; k < 3; ++k) {
      uint32_t a = place[indices[t + k]], b = place[indices[t + (k + 1) % 3]];
      // A side whose ends share a place has no length and is skipped. The smaller place goes in
      // the high half of the key, so 3 to 7 and 7 to 3 count as the same edge.
      if (a != b) ++uses[uint64_t{std::min(a, b)} << 32 | std::max(a, b)];
    }
  return std::all_of(uses.begin(), uses.end(), [](const auto& e) { return e.second % 2 == 0; });
}

bool IsModelPath(const std::string& mesh) {
  // The match is case-sensitive, and a bare ".glb" without a name does not count.
  return mesh.size() > 4 && mesh.compare(mesh.size() - 4, 4, ".glb") == 0;
}

namespace {

// glTF's right-handed space to ours: x mirrored.
Vec3 Mirror(Vec3 v) {
  return {-v.x, v.y, v.z};
}
Quat Mirror(Quat q) {
  // A turn about x looks the same in this mirror, while turns about y and z run the other way: (0,
  // 0.707, 0, 0.707) becomes (0, -0.707, 0, 0.707).
  return {q.x, -q.y, -q.z, q.w};
}
Mat4 Mirror(const Mat4& a) {
  // Mirrors both the input and the output space: an entry in row 0 or column 0 changes sign, and
  // the one in both keeps its sign because the two flips cancel.
  Mat4 r = a;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      if ((row == 0) != (col == 0)) r.at(row, col) = -a.at(row, col);
  return r;
}

// sRGB-like, as the renderer takes colours (it squares them back to linear).
float FromLinear(float c) {
  // 0.25 becomes 0.5; the clamp also keeps negative input away from the square root.
  return std::sqrt(std::clamp(c, 0.0f, 1.0f));
}

// Where a vertex is in the rest pose: its node's place, or its joints' weighted places.
Vec3 RestPlace(const ModelData& m, const ModelPrimitive& p, const ModelVertex& v) {
  Vec3 at{v.px, v.py, v.pz};
  // Skinned vertices are placed by their joints alone, without the node's matrix. Needs restWorld
  // and restSkin, so Run fills them before calling Bound.
  if (!p.skinned || m.restSkin.empty()) return m.restWorld[static_cast<size_t>(p.node)].Point(at);
  Vec3 sum;
  for (size_t k = 0; k < 4; ++k) sum += m.restSkin[v.joints[k]].Point(at) * v.weights[k];
  return sum;
}

// The sphere around the box that holds every vertex in the rest pose.
void Bound(ModelData& m) {
  constexpr float kBig = std::numeric_limits<float>::max();
  // Starts inside out, so the first vertex sets both corners. Run has already refused a model
  // without primitives, so there is at least one vertex.
  Vec3 lo{kBig, kBig, kBig}, hi{-kBig, -kBig, -kBig};
  for (const ModelPrimitive& p : m.primitives)
    for (const ModelVertex& v : p.vertices) {
      Vec3 at = RestPlace(m, p, v);
      lo = {std::min(lo.x, at.x), std::min(lo.y, at.y), std::min(lo.z, at.z)};
      hi = {std::max(hi.x, at.x), std::max(hi.y, at.y), std::max(hi.z, at.z)};
    }
  m.boundsCenter = (lo + hi) * 0.5f;
  // The radius reaches the farthest vertex and not the box's corner, which can lie farther out;
  // this takes a second pass, as the centre must be known first.
  m.boundsRadius = 0;
  for (const ModelPrimitive& p : m.primitives)
    for (const ModelVertex& v : p.vertices)
      m.boundsRadius = std::max(m.boundsRadius, Distance(RestPlace(m, p, v), m.boundsCenter));
}

// Holds references, so the parsed file, the output and the error text must outlive it. It is meant
// for one Run on an empty ModelData.
struct Reader {
  const cgltf_data& gltf;
  ModelData& out;
  std::string& error;
  // The two orders can differ, since nodes are stored depth-first; every glTF node reference has
  // to go through this table.
  std::vector<int> nodeIndex;  // ours, by glTF node index

  // Returns false so that a caller can record the reason and leave in one statement.
  bool Fail(std::string reason) {
    error = std::move(reason);
    return false;
  }

  // Unpacks a whole accessor into v, perElement floats for each element. Refusing infinities and
  // NaN here lets later code compare, sort and take bounds without checks of its own.
  bool Floats(const cgltf_accessor* a, size_t perElement, std::vector<float>& v) {
    if (!a || cgltf_num_components(a->type) != perElement)
      return Fail("an accessor has the wrong type");
    v.resize(a->count * perElement);
    if (cgltf_accessor_unpack_floats(a, v.data(), v.size()) != v.size())
      return Fail("an accessor cannot be read");
    for (float f : v)
      if (!std::isfinite(f)) return Fail("an accessor holds a value that is not finite");
    return true;
  }

  bool Run();
  bool ReadNodes();
  void ReadNode(const cgltf_node& n, int parent);
  bool ReadMaterials();
  bool ReadMeshes();
  bool ReadPrimitive(const cgltf_primitive& p, int node, bool skinned);
  bool ReadVertices(const cgltf_primitive& p, std::vector<ModelVertex>& v, bool skinned);
  bool ReadSkinAttributes(const cgltf_primitive& p, std::vector<ModelVertex>& v);
  bool ReadIndices(const cgltf_primitive& p, ModelPrimitive& prim);
  bool ReadSkin();
  bool ReadClips();
  bool ReadChannel(const cgltf_animation_channel& c, ModelClip& clip, ClipChannel& ch);
};

bool Reader::Run() {
  // A required extension means the file cannot be shown properly without it, so any one is
  // refused, and the first is named. Extensions that are merely used do not stop the read.
  if (gltf.extensions_required_count > 0)
    return Fail(std::string("needs the extension ") + gltf.extensions_required[0]);
  if (gltf.skins_count > 1) return Fail("more than one skin");
  // The order matters: the skin needs nodeIndex, vertices are checked against the skin's joints,
  // and clips are compared with the nodes' rest values. The first failure stops the rest.
  if (!ReadNodes() || !ReadMaterials() || !ReadSkin() || !ReadMeshes() || !ReadClips())
    return false;
  if (out.primitives.empty()) return Fail("no triangles to draw");
  Pose rest;
  RestPose(out, rest);
  PoseMatrices(out, rest, out.restWorld, out.restSkin);
  Bound(out);
  return true;
}

void Reader::ReadNode(const cgltf_node& n, int parent) {
  ModelNode node;
  node.parent = parent;
  if (n.has_matrix) {
    // Taken apart into translation, rotation and scale (no shear in our models).
    const float* m = n.matrix;
    // glTF matrices are stored by column, so the last four floats hold the translation.
    node.translation = {m[12], m[13], m[14]};
    Vec3 cols[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    node.scale = {cols[0].Length(), cols[1].Length(), cols[2].Length()};
    // The lower limit avoids dividing by zero when an axis is scaled to nothing.
    for (int i = 0; i < 3; ++i) cols[i] = cols[i] / std::max((&node.scale.x)[i], 1e-8f);
    // The z column serves as the forward direction and the y column as up; x follows from them.
    node.rotation = Quat::LookRotation(cols[2], cols[1]);
  } else {
    if (n.has_translation)
      node.translation = {n.translation[0], n.translation[1], n.translation[2]};
    if (n.has_rotation)
      node.rotation = Quat{n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]}.Normalized();
    if (n.has_scale) node.scale = {n.scale[0], n.scale[1], n.scale[2]};
  }
  // Done for both branches alike. Scale needs no change, because the mirror's two sign flips
  // cancel on the x axis.
  node.translation = Mirror(node.translation);
  node.rotation = Mirror(node.rotation);
  // Taken before the push, so it is the position the node is about to get.
  nodeIndex[cgltf_node_index(&gltf, &n)] = static_cast<int>(out.nodes.size());
  out.nodes.push_back(node);
}

// Depth-first from the roots with a stack of our own, so a deep hierarchy cannot exhaust the
// call stack. cgltf has refused a node with two parents and validation a parent loop.
bool Reader::ReadNodes() {
  nodeIndex.assign(gltf.nodes_count, -1);
  std::vector<std::pair<const cgltf_node*, int>> stack;
  // Pushed last to first, so the stack hands the roots out in file order; children are pushed the
  // same way below.
  for (size_t i = gltf.nodes_count; i-- > 0;)
    if (!gltf.nodes[i].parent) stack.emplace_back(&gltf.nodes[i], -1);
  while (!stack.empty()) {
    auto [n, parent] = stack.back();
    stack.pop_back();
    // Remembered before ReadNode appends the node. Children are stored after it, so a parent's
    // index is always smaller than its child's.
    int self = static_cast<int>(out.nodes.size());
    ReadNode(*n, parent);
    for (size_t c = n->children_count; c-- > 0;) stack.emplace_back(n->children[c], self);
  }
  // Nodes on a loop all have a parent and hang from no root, so the walk never reaches them and
  // their entries stay -1.
  if (std::find(nodeIndex.begin(), nodeIndex.end(), -1) != nodeIndex.end())
    return Fail("the node hierarchy has a loop");
  return true;
}

bool Reader::ReadMaterials() {
  for (size_t i = 0; i < gltf.images_count; ++i) {
    const cgltf_buffer_view* view = gltf.images[i].buffer_view;
    if (!view || !view->buffer->data) return Fail("an image is not inside the file");
    // Copied while still encoded, because the model outlives the file's bytes.
    const auto* bytes = static_cast<const unsigned char*>(view->buffer->data) + view->offset;
    out.images.push_back({std::vector<unsigned char>(bytes, bytes + view->size)});
  }
  for (size_t i = 0; i < gltf.materials_count; ++i) {
    const cgltf_material& m = gltf.materials[i];
    ModelMaterial mat;
    if (m.has_pbr_metallic_roughness) {
      const cgltf_pbr_metallic_roughness& pbr = m.pbr_metallic_roughness;
      const float* c = pbr.base_color_factor;
      mat.base = {FromLinear(c[0]), FromLinear(c[1]), FromLinear(c[2]), std::clamp(c[3], 0.f, 1.f)};
      const cgltf_texture* tex = pbr.base_color_texture.texture;
      // Images were appended in file order, so the glTF image index also fits out.images.
      if (tex && tex->image) mat.texture = static_cast<int>(cgltf_image_index(&gltf, tex->image));
    }
    // Without the extension the factor counts as it stands. A strength of 250 is cut to 100, and a
    // negative one to 0.
    float strength = m.has_emissive_strength ? m.emissive_strength.emissive_strength : 1.0f;
    mat.emissive = Vec3{m.emissive_factor[0], m.emissive_factor[1], m.emissive_factor[2]} *
                   std::clamp(strength, 0.0f, 100.0f);
    out.materials.push_back(mat);
  }
  return true;
}

bool Reader::ReadSkin() {
  if (gltf.skins_count == 0) return true;
  const cgltf_skin& skin = gltf.skins[0];
  if (skin.joints_count == 0) return Fail("the skin has no joints");
  // Vertices store joint numbers in a uint8_t, so kMaxJoints must not exceed 256.
  if (skin.joints_count > static_cast<size_t>(kMaxJoints))
    return Fail("the skin has " + std::to_string(skin.joints_count) + " joints, at most " +
                std::to_string(kMaxJoints));
  // Keeps the skin's order, because vertices name joints by their position in this list and not by
  // node.
  for (size_t i = 0; i < skin.joints_count; ++i)
    out.joints.push_back(nodeIndex[cgltf_node_index(&gltf, skin.joints[i])]);
  out.inverseBind.assign(skin.joints_count, Mat4{});
  if (skin.inverse_bind_matrices) {
    std::vector<float> m;
    if (!Floats(skin.inverse_bind_matrices, 16, m)) return false;
    if (m.size() < 16 * skin.joints_count) return Fail("too few inverse bind matrices");
    for (size_t j = 0; j < skin.joints_count; ++j) {
      std::copy_n(m.begin() + static_cast<std::ptrdiff_t>(16 * j), 16,
                  out.inverseBind[j].m.begin());
      // The nodes were mirrored, so the bind matrices must be too; otherwise the two would not
      // cancel in the bind pose.
      out.inverseBind[j] = Mirror(out.inverseBind[j]);
    }
  }
  return true;
}

bool Reader::ReadMeshes() {
  // Goes by nodes and not by meshes: a mesh used by two nodes is read twice, each copy tied to its
  // own node, and one used by no node is left out.
  for (size_t i = 0; i < gltf.nodes_count; ++i) {
    const cgltf_node& n = gltf.nodes[i];
    if (!n.mesh) continue;
    for (size_t p = 0; p < n.mesh->primitives_count; ++p)
      if (!ReadPrimitive(n.mesh->primitives[p], nodeIndex[i], n.skin != nullptr)) return false;
  }
  return true;
}

bool Reader::ReadPrimitive(const cgltf_primitive& p, int node, bool skinned) {
  // Loose edges and points (Blender exports them) are not drawn.
  if (p.type != cgltf_primitive_type_triangles) return true;
  ModelPrimitive prim;
  prim.node = node;
  prim.skinned = skinned;
  // -1 stands for no material.
  prim.material = p.material ? static_cast<int>(cgltf_material_index(&gltf, p.material)) : -1;
  // Vertices come first, because ReadIndices checks each index against their number, and the
  // closed-surface test below relies on that check.
  if (!ReadVertices(p, prim.vertices, skinned) || !ReadIndices(p, prim)) return false;
  // glTF draws single-sided unless asked; an open surface (a lamp shade's rim) shows its inside.
  prim.cullBackFaces =
      !(p.material && p.material->double_sided) && IsClosedSurface(prim.vertices, prim.indices);
  if (!prim.indices.empty()) out.primitives.push_back(std::move(prim));
  return true;
}

// Looks at set 0 alone, such as the first texture coordinates or the first four joints; null when
// the mesh lacks the attribute.
const cgltf_accessor* Find(const cgltf_primitive& p, cgltf_attribute_type type) {
  for (size_t i = 0; i < p.attributes_count; ++i)
    if (p.attributes[i].type == type && p.attributes[i].index == 0) return p.attributes[i].data;
  return nullptr;
}

bool Reader::ReadVertices(const cgltf_primitive& p, std::vector<ModelVertex>& v, bool skinned) {
  std::vector<float> pos, nrm, uv, col;
  const cgltf_accessor* position = Find(p, cgltf_attribute_type_position);
  if (!position) return Fail("a mesh has no positions");
  if (!Floats(position, 3, pos)) return false;
  const cgltf_accessor* normal = Find(p, cgltf_attribute_type_normal);
  const cgltf_accessor* texcoord = Find(p, cgltf_attribute_type_texcoord);
  const cgltf_accessor* color = Find(p, cgltf_attribute_type_color);
  size_t n = position->count;
  // One loop index runs through all the arrays, so they must match the positions in length.
  for (const cgltf_accessor* a : {normal, texcoord, color})
    if (a && a->count != n) return Fail("a mesh's attributes differ in length");
  if (normal && !Floats(normal, 3, nrm)) return false;
  if (texcoord && !Floats(texcoord, 2, uv)) return false;
  size_t colorSize = color ? cgltf_num_components(color->type) : 0;
  if (color && (colorSize < 3 || !Floats(color, colorSize, col))) return false;
  v.resize(n);
  for (size_t i = 0; i < n; ++i) {
    ModelVertex& x = v[i];
    // The x sign flips here and for normals, in step with Mirror for the nodes.
    x.px = -pos[i * 3], x.py = pos[i * 3 + 1], x.pz = pos[i * 3 + 2];
    if (normal)
      x.nx = -nrm[i * 3], x.ny = nrm[i * 3 + 1], x.nz = nrm[i * 3 + 2];
    else
      x.nx = 0, x.ny = 1, x.nz = 0;
    x.u = texcoord ? uv[i * 2] : 0, x.v = texcoord ? uv[i * 2 + 1] : 0;
    // Runs three or four times when the mesh has colours and not at all otherwise, so missing
    // components keep the vertex's default. A linear 0.25 becomes 0.5, then 127.5, stored as 128.
    for (size_t k = 0; k < colorSize; ++k) {
      float c =
          k < 3 ? FromLinear(col[i * colorSize + k]) : std::clamp(col[i * colorSize + k], 0.f, 1.f);
      x.color[k] = static_cast<uint8_t>(std::lround(c * 255));
    }
  }
  return !skinned || ReadSkinAttributes(p, v);
}

bool Reader::ReadSkinAttributes(const cgltf_primitive& p, std::vector<ModelVertex>& v) {
  const cgltf_accessor* joints = Find(p, cgltf_attribute_type_joints);
  const cgltf_accessor* weights = Find(p, cgltf_attribute_type_weights);
  if (!joints || !weights) return Fail("a skinned mesh has no joints or weights");
  if (joints->count != v.size() || weights->count != v.size() || joints->type != cgltf_type_vec4)
    return Fail("a skinned mesh's joints or weights differ in length");
  std::vector<float> w;
  if (!Floats(weights, 4, w)) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    cgltf_uint j[4] = {0, 0, 0, 0};
    if (!cgltf_accessor_read_uint(joints, i, j, 4)) return Fail("joint indices cannot be read");
    float sum = 0;
    for (int k = 0; k < 4; ++k) {
      // Checked before narrowing to a byte. With 20 joints, 19 is the highest number accepted;
      // later lookups in restSkin use it unchecked.
      if (j[k] >= out.joints.size()) return Fail("a vertex names a joint the skin lacks");
      v[i].joints[static_cast<size_t>(k)] = static_cast<uint8_t>(j[k]);
      // Negative weights count as zero, both in the vertex and in the sum.
      sum += v[i].weights[static_cast<size_t>(k)] =
          std::max(w[i * 4 + static_cast<size_t>(k)], 0.f);
    }
    // Weights are normalised here, so the shader need not; an unweighted vertex follows joint 0.
    if (sum > 1e-6f) {
      // Weights of 2, 1, 1 and 0 become 0.5, 0.25, 0.25 and 0.
      for (float& x : v[i].weights) x /= sum;
    } else {
      v[i].weights = {1, 0, 0, 0};
      v[i].joints[0] = 0;
    }
  }
  return true;
}

bool Reader::ReadIndices(const cgltf_primitive& p, ModelPrimitive& prim) {
  size_t n = prim.vertices.size();
  if (p.indices) {
    prim.indices.resize(p.indices->count);
    for (size_t i = 0; i < p.indices->count; ++i) {
      size_t k = cgltf_accessor_read_index(p.indices, i);
      // RestPlace and IsClosedSurface depend on valid vertices and indices, so a bad index fails
      // the whole model and not just its triangle.
      if (k >= n) return Fail("an index is out of range");
      prim.indices[i] = static_cast<uint32_t>(k);
    }
  } else {
    // Without an index list the vertices form triangles in the order they come: six of them give 0
    // to 5, two triangles.
    prim.indices.resize(n);
    for (size_t i = 0; i < n; ++i) prim.indices[i] = static_cast<uint32_t>(i);
  }
  if (prim.indices.size() % 3 != 0) return Fail("a mesh's index count is not a multiple of 3");
  // The mirror turns the winding; swapping two corners turns it back.
  for (size_t i = 0; i + 2 < prim.indices.size(); i += 3)
    std::swap(prim.indices[i + 1], prim.indices[i + 2]);
  return true;
}

// v holds four floats for a rotation and three otherwise, already mirrored like the node's own
// values.
bool AtRest(const ModelNode& n, ClipChannel::Path path, const float* v) {
  auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-6f; };
  switch (path) {
    case ClipChannel::Path::Translation:
      return near(v[0], n.translation.x) && near(v[1], n.translation.y) &&
             near(v[2], n.translation.z);
    case ClipChannel::Path::Scale:
      return near(v[0], n.scale.x) && near(v[1], n.scale.y) && near(v[2], n.scale.z);
    case ClipChannel::Path::Rotation: {
      // q and -q are the same turn.
      const Quat& q = n.rotation;
      // A negative dot product means the two lie on opposite signs: (0, 0, 0, -1) against the rest
      // (0, 0, 0, 1) gives -1, and flipping v makes them match.
      float s = v[0] * q.x + v[1] * q.y + v[2] * q.z + v[3] * q.w < 0 ? -1.0f : 1.0f;
      return near(s * v[0], q.x) && near(s * v[1], q.y) && near(s * v[2], q.z) &&
             near(s * v[3], q.w);
    }
  }
  return false;
}

// Adds the channel to the clip unless it can be left out.
bool Reader::ReadChannel(const cgltf_animation_channel& c, ModelClip& clip, ClipChannel& ch) {
  const cgltf_animation_sampler& s = *c.sampler;
  ch.node = nodeIndex[cgltf_node_index(&gltf, c.target_node)];
  // ReadClips has already skipped morph weights and invalid paths, so what remains here is
  // translation.
  ch.path = c.target_path == cgltf_animation_path_type_rotation ? ClipChannel::Path::Rotation
            : c.target_path == cgltf_animation_path_type_scale  ? ClipChannel::Path::Scale
                                                                : ClipChannel::Path::Translation;
  ch.interpolation = s.interpolation == cgltf_interpolation_type_step
                         ? ClipChannel::Interpolation::Step
                     : s.interpolation == cgltf_interpolation_type_cubic_spline
                         ? ClipChannel::Interpolation::CubicSpline
                         : ClipChannel::Interpolation::Linear;
  size_t width = ch.path == ClipChannel::Path::Rotation ? 4 : 3;
  // A cubic spline key carries an incoming tangent, the value and an outgoing tangent.
  size_t perKey = ch.interpolation == ClipChannel::Interpolation::CubicSpline ? 3 : 1;
  std::vector<float> times, values;
  if (!Floats(s.input, 1, times) || !Floats(s.output, width, values)) return false;
  // Ten linear rotation keys need 40 floats, ten cubic translation keys 10 * 3 * 3 = 90.
  if (times.empty() || values.size() != times.size() * width * perKey)
    return Fail("a clip's keys and values differ in number");
  // Two keys at the same time pass this test; only a step backwards or a negative start is
  // refused.
  if (!std::is_sorted(times.begin(), times.end()) || times.front() < 0)
    return Fail("a clip's key times are not increasing");
  // Applies the same sign changes as Mirror does to the nodes. Spline tangents are covered too, as
  // each is one more group of the same width; scales stay as they are.
  for (size_t i = 0; i < values.size(); i += width) {
    if (width == 4)
      values[i + 1] = -values[i + 1], values[i + 2] = -values[i + 2];
    else if (ch.path == ClipChannel::Path::Translation)
      values[i] = -values[i];
  }
  // Done before a channel can be dropped, so a clip that only holds still keeps its full length.
  clip.duration = std::max(clip.duration, times.back());
  // A channel that never changes (Blender keys unmoved bones every frame too) keeps one key and
  // no timeline, so a pose copies it instead of looking it up.
  if (ch.interpolation != ClipChannel::Interpolation::CubicSpline &&
      std::equal(values.begin() + static_cast<std::ptrdiff_t>(width), values.end(),
                 values.begin())) {
    // The test compares the values with themselves shifted by one key, so it passes only when all
    // keys are exactly equal, or there is just one. Splines are excluded, since their tangents can
    // move the value between equal keys.
    values.resize(width);
    ch.timeline = -1;
    // One that holds the node's rest value is left out: the rest pose under every clip has it.
    if (AtRest(out.nodes[static_cast<size_t>(ch.node)], ch.path, values.data())) return true;
  } else {
    // Channels keyed at exactly the same times share one timeline.
    auto same = std::find(clip.timelines.begin(), clip.timelines.end(), times);
    // Worked out before the push, which may invalidate the iterator. With no match the distance
    // equals the list's size, which is the index the new timeline gets.
    ch.timeline = static_cast<int>(same - clip.timelines.begin());
    if (same == clip.timelines.end()) clip.timelines.push_back(std::move(times));
  }
  // One array a clip: a pose walks its keys without hopping between allocations.
  ch.offset = clip.values.size();
  // The offset above is taken before this insertion, so it points at the channel's first float; it
  // counts floats, not keys.
  clip.values.insert(clip.values.end(), values.begin(), values.end());
  clip.channels.push_back(ch);
  return true;
}

bool Reader::ReadClips() {
  for (size_t a = 0; a < gltf.animations_count; ++a) {
    const cgltf_animation& anim = gltf.animations[a];
    ModelClip clip;
    clip.name = anim.name ? anim.name : "";
    for (size_t c = 0; c < anim.channels_count; ++c) {
      const cgltf_animation_channel& channel = anim.channels[c];
      // Morph weights are not drawn.
      if (!channel.target_node || channel.target_path == cgltf_animation_path_type_weights ||
          channel.target_path == cgltf_animation_path_type_invalid)
        continue;
      ClipChannel ch;
      if (!ReadChannel(channel, clip, ch)) return false;
    }
    // Kept even when every channel was left out, so clip numbers match the file's animation
    // numbers.
    out.clips.push_back(std::move(clip));
  }
  return true;
}

const char* ResultText(cgltf_result r) {
  switch (r) {
    case cgltf_result_data_too_short:
      return "the file is cut short";
    case cgltf_result_unknown_format:
      return "not a glTF binary file";
    case cgltf_result_invalid_json:
      return "its JSON is malformed";
    case cgltf_result_invalid_gltf:
      return "not valid glTF 2.0";
    case cgltf_result_out_of_memory:
      return "out of memory";
    case cgltf_result_legacy_gltf:
      return "glTF 1.0, not 2.0";
    default:
      return "it cannot be read";
  }
}

// cgltf reads indices and components in place, so each accessor must start on a multiple of its
// component size (glTF requires it) or those reads are misaligned.
bool Aligned(const cgltf_buffer_view* view, size_t offset, size_t component) {
  // Without data behind the view there is no address to test, so buffers must be filled in before
  // this check means anything.
  if (!view || !view->buffer || !view->buffer->data || component == 0) return true;
  // Tests the real address, so the place of the bytes in memory counts as well as the offsets in
  // the file.
  auto at = reinterpret_cast<uintptr_t>(view->buffer->data) + view->offset + offset;
  // The stride matters too: with 4-byte components, a stride of 14 would put the second element
  // off the grid even if the first is on it. A stride of 0 passes.
  return at % component == 0 && view->stride % component == 0;
}

bool AccessorsAligned(const cgltf_data& gltf) {
  for (size_t i = 0; i < gltf.accessors_count; ++i) {
    const cgltf_accessor& a = gltf.accessors[i];
    const size_t component = cgltf_component_size(a.component_type);
    if (!Aligned(a.buffer_view, a.offset, component)) return false;
    // A sparse accessor reads from two more views: its indices, which have a component size of
    // their own, and its replacement values.
    if (a.is_sparse &&
        (!Aligned(a.sparse.indices_buffer_view, a.sparse.indices_byte_offset,
                  cgltf_component_size(a.sparse.indices_component_type)) ||
         !Aligned(a.sparse.values_buffer_view, a.sparse.values_byte_offset, component)))
      return false;
  }
  return true;
}

}  // namespace

bool ReadGlb(const unsigned char* data, size_t size, ModelData& out, std::string& error) {
  out = ModelData{};
  cgltf_options options{};
  options.type = cgltf_file_type_glb;
  cgltf_data* raw = nullptr;
  cgltf_result r = cgltf_parse(&options, data, size, &raw);
  // Owns the parsed data from here on, so every return below frees it.
  std::unique_ptr<cgltf_data, void (*)(cgltf_data*)> gltf(raw, cgltf_free);
  if (r != cgltf_result_success) return error = ResultText(r), false;
  // Only the file's own binary chunk is used (cgltf does not free it): no path in a file reaches
  // the disk.
  for (size_t i = 0; i < gltf->buffers_count; ++i) {
    cgltf_buffer& b = gltf->buffers[i];
    // Only buffer 0 can be the binary chunk, and it has no URI; anything else would have to come
    // from outside.
    if (i > 0 || b.uri || !gltf->bin) return error = "a buffer is not inside the file", false;
    // The chunk may be longer than the buffer, as it is padded, but not shorter.
    if (gltf->bin_size < b.size) return error = ResultText(cgltf_result_data_too_short), false;
    // Points into the caller's bytes, which must stay in place until the Reader is done. The cast
    // only satisfies cgltf's field type; the data is read, not written.
    b.data = const_cast<void*>(gltf->bin);
  }
  // Comes after the buffers have their data, which the test needs, and before validation, which
  // itself reads indices in place.
  if (!AccessorsAligned(*gltf))
    return error = "an accessor does not start on a multiple of its component size", false;
  if (cgltf_validate(gltf.get()) != cgltf_result_success)
    return error = "its contents do not hold together (a count, index or reference is wrong)",
           false;
  Reader reader{*gltf, out, error, {}};
  if (reader.Run()) return true;
  // Drops whatever was read before the failure, so callers never see half a model.
  out = ModelData{};
  return false;
}

namespace {
// By full path; failures too, so they report once.
std::map<std::string, std::shared_ptr<ModelData>>& Cache() {
  static std::map<std::string, std::shared_ptr<ModelData>> cache;
  return cache;
}
}  // namespace

// Each path is read from disk once, and all callers share the result. A null result means the
// model failed to load.
Model LoadModel(const std::string& path) {
  const std::string full = AssetRoot() + "/" + path;
  auto it = Cache().find(full);
  // A hit may be null, for a model that failed earlier; it is neither read nor logged again.
  if (it != Cache().end()) return it->second;
  std::string error;
  auto model = std::make_shared<ModelData>();
  std::ifstream file(full, std::ios::binary);
  std::vector<unsigned char> bytes;
  if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // An empty file that did open goes on to ReadGlb, which refuses it with its own reason.
  if (!file && bytes.empty())
    error = "cannot read the file";
  else
    ReadGlb(bytes.data(), bytes.size(), *model, error);
  if (!error.empty()) {
    log::EngineError("model " + path + ": " + error + "; drawn as a cube");
    model.reset();
  }
  // Stored even when null, which is what makes a failure stick.
  return Cache()[full] = model;
}

// Frees the vertices, indices and encoded images, while nodes, materials, skin, clips and bounds
// stay. The model is looked up in the cache, so one that is not there is left alone. Later
// LoadModel calls return the same emptied model, so anything that needs the geometry must take it
// first.
void ReleaseGeometry(const Model& model) {
  for (auto& [path, m] : Cache()) {
    if (!m || m != model) continue;
    for (ModelPrimitive& p : m->primitives) {
      // Swapping with an empty temporary gives the memory back, which clear() alone would not do.
      std::vector<ModelVertex>().swap(p.vertices);
      std::vector<uint32_t>().swap(p.indices);
    }
    for (ModelImage& image : m->images) std::vector<unsigned char>().swap(image.encoded);
  }
}

}  // namespace plat::render
