// GPU meshes for the renderer: the built-in primitives, model files under the asset folder, and the
// sprite quad, each uploaded once and kept for the life of the GL context.
#pragma once

#include <map>
#include <string>

namespace plat::window {

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ebo = 0;  // GL names
  int count = 0;                       // indices to draw
};

class MeshCache {
 public:
  // A primitive by name, or a ".obj" model file (read once; a bad one is reported and drawn as a
  // cube). Needs a current GL context.
  const GpuMesh& Get(const std::string& kind);
  // A unit quad facing -z, centred on the origin, for sprites.
  const GpuMesh& Quad();

 private:
  std::map<std::string, GpuMesh> meshes_;
};

}  // namespace plat::window
