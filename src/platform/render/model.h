// Model files: glTF 2.0 binary (.glb) with meshes, materials, embedded textures, one skin and its
// animation clips, read into our own types (no GL: headless runs pose models too).
//
// Space: glTF is right-handed (+y up, a model's front along +z, its right along -x); the engine is
// left-handed with +x right. The reader mirrors x once at load (positions, normals, node
// transforms, inverse bind matrices, clip keys), so a model's front faces the object's forward
// (+z) and its left and right stay as modelled.
// Colours: glTF factors and vertex colours are linear; they are kept in the renderer's sRGB-like
// space (square root), textures are sRGB already.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace plat::render {

// Column-major 4 x 4 matrix, as GL takes it.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  static Mat4 FromTrs(Vec3 t, Quat r, Vec3 s);
  Vec3 Point(Vec3 p) const;
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

constexpr int kMaxJoints = 48;  // the skinning shader's joint uniforms

struct ModelVertex {
  float px, py, pz, nx, ny, nz, u, v;
  std::array<uint8_t, 4> color{255, 255, 255, 255};  // sRGB-like, times the material's colour
  std::array<uint8_t, 4> joints{0, 0, 0, 0};         // skin joint indices
  std::array<float, 4> weights{0, 0, 0, 0};          // sum 1 on skinned primitives
};

struct ModelMaterial {
  Color base{1, 1, 1, 1};  // sRGB-like
  int texture = -1;        // image index of the base colour texture; -1: none
  Vec3 emissive;           // linear, added to the lit colour
};

struct ModelImage {
  std::vector<unsigned char> encoded;  // PNG or JPEG bytes; the renderer decodes them
};

struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  int material = -1;              // -1: white
  int node = 0;                   // placed by this node (unskinned primitives)
  bool skinned = false;           // placed by the skin's joints instead
  // A closed, single-sided surface: only its outside can show, so its back faces need not be drawn.
  bool cullBackFaces = false;
};

struct ModelNode {
  int parent = -1;  // nodes are ordered parents first
  Vec3 translation;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

struct ClipChannel {
  enum class Path { Translation, Rotation, Scale };
  enum class Interpolation { Step, Linear, CubicSpline };
  int node = 0;
  Path path = Path::Translation;
  Interpolation interpolation = Interpolation::Linear;
  int timeline = 0;   // the clip's key times this channel uses; -1: one constant key
  size_t offset = 0;  // of its values in the clip's: 3 or 4 floats a key; cubic: in-tangent,
                      // value, out-tangent
};

struct ModelClip {
  std::string name;
  float duration = 0;  // the latest key time
  // Key times in seconds, increasing; channels keyed at the same times share one (Blender keys
  // every joint at every frame), so a pose looks each time up once.
  std::vector<std::vector<float>> timelines;
  std::vector<ClipChannel> channels;
  std::vector<float> values;  // every channel's keys
};

struct ModelData {
  std::vector<ModelPrimitive> primitives;
  std::vector<ModelMaterial> materials;
  std::vector<ModelImage> images;
  std::vector<ModelNode> nodes;
  std::vector<int> joints;        // node index of each skin joint; empty: no skin
  std::vector<Mat4> inverseBind;  // one per joint
  std::vector<ModelClip> clips;
  std::vector<Mat4> restWorld;  // each node's model-space matrix in the rest pose
  std::vector<Mat4> restSkin;   // joint matrices of the rest pose
  // A sphere around every vertex in the rest pose, in model space.
  Vec3 boundsCenter;
  float boundsRadius = 0;

  // -1 when there is no clip of that name.
  int FindClip(const std::string& name) const;
  // No skin and no clips: every draw shows the rest pose, inside the bounds.
  bool KeepsRestShape() const { return joints.empty() && clips.empty(); }
};

// True when every edge of the triangles is shared by an even number of them, vertices at the same
// place taken as one (flat-shaded faces have their own copies): a surface with no open rim.
bool IsClosedSurface(const std::vector<ModelVertex>& vertices,
                     const std::vector<uint32_t>& indices);

// Reads a .glb held in memory. False with a one-line reason when the file is not a glTF 2.0
// binary this engine can draw (external buffers or images, more than one skin, too many joints,
// indices out of range...); `out` is then left empty.
bool ReadGlb(const unsigned char* data, size_t size, ModelData& out, std::string& error);

using Model = std::shared_ptr<const ModelData>;

// The model file at `path` under the asset folder, read once and shared by every user. A file
// that cannot be read is reported once ("model PATH: reason; drawn as a cube") and gives nullptr
// from then on.
Model LoadModel(const std::string& path);

// Frees a loaded model's vertices, indices and encoded images once the renderer holds them on the
// GPU; nodes, skin, clips, materials and each primitive's placement stay for posing and drawing.
void ReleaseGeometry(const Model& model);

// Scene data names model files by this ending.
bool IsModelPath(const std::string& mesh);

}  // namespace plat::render
