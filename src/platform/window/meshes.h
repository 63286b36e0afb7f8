// GPU meshes for the renderer: the built-in primitives, model files under the asset folder, and the
// sprite quad, each uploaded once and kept for the life of the GL context.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/render/model.h"

namespace plat::window {

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ebo = 0;  // GL names
  int count = 0;                       // indices to draw
  Vec3 boundsCenter;                   // a sphere around its vertices, in its own space
  float boundsRadius = 0;
  bool closed = true;  // a solid seen only from outside: its back faces need not be drawn
};

// A model file on the GPU: one mesh per primitive of the file, one texture per image (0 for one
// that cannot be decoded). Every object showing the file shares it.
struct GpuModel {
  render::Model data;
  std::vector<GpuMesh> primitives;
  std::vector<unsigned> textures;
};

class MeshCache {
 public:
  ~MeshCache();
  // A primitive by name (an unknown name is a cube). Needs a current GL context.
  const GpuMesh& Get(const std::string& kind);
  // A ".glb" model file, read and uploaded once; nullptr for one that cannot be read (reported
  // once by the reader), which the caller draws as a cube.
  const GpuModel* Model(const std::string& path);
  // A unit quad facing -z, centred on the origin, for sprites.
  const GpuMesh& Quad();

 private:
  std::map<std::string, GpuMesh> meshes_;
  std::map<std::string, GpuModel> models_;
};

}  // namespace plat::window
